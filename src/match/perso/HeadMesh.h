#pragma once
// The contract between the 3D head and its art: the point models (one clip per head type,
// one frame per face, markers as children), the textures (one clip per head type, one frame
// per face), the four marker classes and the triangle table shared by the three types.
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/MovieClip.h"

namespace match {

struct HeadMesh {
    static inline const std::string POINT_FRONT = "point_front";
    static inline const std::string POINT_BACK = "point_back";
    static inline const std::string UV_FRONT = "uv_front";
    static inline const std::string UV_BACK = "uv_back";

    // 86 triangles, three vertex positions each, counted from 1 in the vertex list.
    static const std::vector<int>& triangles();
    // The point model and the texture clip of a head type ("A", "B" or "C"); null for any
    // other letter.
    static std::shared_ptr<rt::MovieClip> pointModel(const std::string& pType);
    static std::shared_ptr<rt::MovieClip> texture(const std::string& pType);
    static bool validType(const std::string& pType) { return pType == "A" || pType == "B" || pType == "C"; }
};

// The point models and textures: clips that stand still on their first frame until the head
// sends them to a face.
class HeadClip : public rt::MovieClip {
public:
    explicit HeadClip(std::shared_ptr<const rt::SymbolDef> def);
};

}  // namespace match
