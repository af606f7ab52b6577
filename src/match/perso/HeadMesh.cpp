/*
 * Supplies the 3D head with its triangle table and with clips from the art library: a point model
 * and a face texture for each head type. Both lookups check the type first, so an unknown letter
 * gives null without asking the library. Once registerPersoClasses has run, the clips come as
 * HeadClip and wait on their first frame for the caller to pick a face.
 */
#include "match/perso/HeadMesh.h"

#include "runtime/artlib/ArtLibrary.h"

namespace match {

const std::vector<int>& HeadMesh::triangles() {
    // Built on the first call and then shared by reference. Entries run from 1 to 47, so entry n
    // means point n - 1 of a zero-based list, and the order of the points must not change without
    // this table.
    static const std::vector<int> table = {
        1,  2,  13, 2,  3,  13, 13, 3,  14, 3,  4,  14, 4,  5,  14, 1,  20, 12, 1,  13, 20, 13, 21, 20,  // 1-8
        13, 14, 21, 21, 14, 15, 14, 5,  15, 15, 5,  6,  12, 19, 11, 12, 20, 19, 20, 24, 19, 20, 21, 24,  // 9-16
        21, 25, 24, 21, 22, 25, 21, 15, 22, 22, 15, 16, 15, 6,  16, 6,  7,  16, 24, 25, 23, 25, 22, 23,  // 17-24
        11, 19, 10, 10, 19, 18, 19, 24, 18, 24, 23, 18, 18, 23, 17, 23, 22, 17, 22, 16, 17, 17, 16, 8,   // 25-32
        16, 7,  8,  10, 18, 9,  18, 17, 9,  9,  17, 8,  29, 12, 11, 11, 28, 29, 7,  26, 27, 7,  6,  26,  // 33-40
        30, 8,  7,  30, 7,  27, 31, 11, 10, 28, 11, 31, 40, 29, 28, 40, 28, 31, 12, 29, 40, 41, 12, 40,  // 41-48
        1,  12, 41, 1,  41, 32, 2,  1,  32, 2,  32, 33, 2,  33, 3,  3,  33, 34, 3,  34, 4,  4,  34, 35,  // 49-56
        35, 5,  4,  5,  35, 36, 5,  36, 6,  6,  36, 37, 26, 6,  37, 26, 37, 27, 27, 37, 30, 31, 39, 40,  // 57-64
        39, 45, 40, 40, 45, 41, 45, 42, 41, 42, 32, 41, 42, 33, 32, 42, 43, 33, 33, 43, 34, 43, 35, 34,  // 65-72
        43, 36, 35, 43, 44, 36, 44, 37, 36, 44, 38, 37, 38, 30, 37, 45, 39, 46, 42, 45, 46, 43, 42, 46,  // 73-80
        44, 43, 46, 38, 44, 46, 39, 47, 46, 47, 38, 46, 31, 47, 39, 47, 30, 38,                          // 81-86
    };
    return table;
}

std::shared_ptr<rt::MovieClip> HeadMesh::pointModel(const std::string& pType) {
    if (!validType(pType)) return nullptr;
    return rt::ArtLibrary::createAs<rt::MovieClip>("head_points_" + pType);
}

std::shared_ptr<rt::MovieClip> HeadMesh::texture(const std::string& pType) {
    if (!validType(pType)) return nullptr;
    return rt::ArtLibrary::createAs<rt::MovieClip>("perso_head_texture_" + pType);
}

HeadClip::HeadClip(std::shared_ptr<const rt::SymbolDef> def) : rt::MovieClip(std::move(def)) {
    // Without this stop the clip would play on through the faces.
    addFrameScript(0, [this] { stop(); });
}

}  // namespace match
