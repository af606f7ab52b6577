/*
 * Binds the art library's symbol names to the classes of the figure and its parts, once per
 * process however often it is called.
 */
#include "match/perso/PersoClasses.h"

#include <mutex>

#include "match/perso/HeadMesh.h"
#include "match/perso/MCAnimation.h"
#include "match/perso/PersoGrafMain.h"
#include "match/perso/TriangleFace.h"
#include "runtime/artlib/ArtLibrary.h"

namespace match {

void registerPersoClasses() {
    static std::once_flag once;
    // A second thread calling at the same time waits here until the names are bound, so they are
    // ready for each caller on return.
    std::call_once(once, [] {
        rt::ArtLibrary::registerClass<PersoGrafMain>("PersoGrafMain");
        rt::ArtLibrary::registerClass<PersoGrafSocle_1>("PersoGrafSocle_1");
        rt::ArtLibrary::registerClass<PersoGrafSocle_2>("PersoGrafSocle_2");
        rt::ArtLibrary::registerClass<persoHighlight>("persoHighlight");
        rt::ArtLibrary::registerClass<TriangleFace>("t1");
        rt::ArtLibrary::registerClass<TriangleFace>("t2");
        // HeadMesh builds its lookups from the same two prefixes and letters, so a change here
        // must be made there too.
        for (const char* type : {"A", "B", "C"}) {
            rt::ArtLibrary::registerClass<HeadClip>(std::string("head_points_") + type);
            rt::ArtLibrary::registerClass<HeadClip>(std::string("perso_head_texture_") + type);
        }
    });
}

}  // namespace match
