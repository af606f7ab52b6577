// brobs: the game executable. Start-up names the program, defines the game's settings,
// parses them, then runs the game on the runtime with its window title and scene.
#include <cstdio>
#include <memory>

#include "backend/BackendSettings.h"
#include "match/CoreLinksToGlobal.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/ProgramInfo.h"
#include "runtime/settings/Settings.h"
#include "runtime/window/GameRunner.h"

namespace {

// The game's settings beyond the runtime's and the backend connection's; the layers that
// use them read them by these names.
void defineGameSettings(rt::Settings& settings) {
    backend::defineSettings(settings);
    settings.define({"social-app-id", "", "Application id of the social sign-in (empty: not supported)"});
    settings.define({"dev-accounts", "", "Comma-separated user ids with the developer options"});
    settings.define({"support-email", "", "Address the support mails go to"});
    settings.define({"support-url", "", "Web page of the support"});
    // Accepted (make play passes the backend's address) but not listed by --help while the
    // game does not connect yet: the layer that starts using a setting lists it again.
    for (const char* name : {"backend-host", "backend-port", "backend-url", "api-key", "app-secret", "ca-file",
                             "social-app-id", "dev-accounts", "support-email", "support-url"})
        settings.setListed(name, false);
}

// Until the game's shell takes over the stage: the pitch at the match zoom.
void pitch(rt::Stage& stage) {
    auto field = std::make_shared<rt::Sprite>();
    field->setX(stage.stageWidth() / 2);
    field->setY(stage.stageHeight() / 2);
    field->setScaleX(1.15);
    field->setScaleY(1.15);
    for (const char* name : {"Foot2_Under", "Foot2_Top_Black", "Foot2_Bot_Black", "Foot2_GoalTop", "Foot2_GoalBot"})
        if (auto part = rt::ArtLibrary::create(name)) field->addChild(part);
    if (auto ball = rt::ArtLibrary::create("GameBall")) {
        ball->setScaleX(0.6);
        ball->setScaleY(0.6);
        field->addChild(ball);
    }
    stage.addChild(field);
}

}  // namespace

int main(int argc, char** argv) {
    rt::setProgramInfo({"brobs", BROBS_VERSION});
    match::linkCoreToGlobal();
    rt::Settings settings;
    rt::GameRunner::defineSettings(settings);
    defineGameSettings(settings);
    auto outcome = settings.load(argc, argv);
    if (outcome.exit) {
        std::fputs(outcome.output.c_str(), stdout);
        std::fputs(outcome.error.c_str(), stderr);
        return outcome.exitCode;
    }
    return rt::GameRunner::run(settings, {"brobs", pitch});
}
