#pragma once
// The notice panel shown over the match (at most one): a GameInfobox at the top edge of the
// screen with a bold text, sliding in after half a second and out when removed.
#include <memory>
#include <string>

#include "runtime/events/Lifetime.h"

namespace rt {
class MovieClip;
}

namespace match {

class VRN_Main;

class InfoBox : public rt::Lifetime {
public:
    VRN_Main* vGame;
    std::shared_ptr<rt::MovieClip> vGraf;

    InfoBox(VRN_Main* game, const std::string& text);
    ~InfoBox() override;
    void remove();
    void destroy();
};

}  // namespace match
