#pragma once
// The common ground of the account screens' tests: a headless host with the game's art,
// sounds and English texts, a root with its four layers, the shell bound to the online
// session, and a session whose backend the test plays through a fake socket (answers,
// pushes, or the client's own time-out). Buttons are found by their instance names and
// pressed or tapped at their place on the stage.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Global.h"
#include "app/Main.h"
#include "online/OnlineTestKit.h"
#include "online/SocialSignIn.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/AnalyticsLog.h"

namespace accounttest {

using onlinetest::Json;

// Records what the analytics wrapper reports.
struct FakeAnalytics : rt::Analytics {
    std::vector<std::string> lines;
    void screenView(const std::string& name) override { lines.push_back("view " + name); }
    void event(const std::string& c, const std::string& a, const std::string& l, double v) override {
        lines.push_back("event " + c + "|" + a + "|" + l + "|" + std::to_string(static_cast<int>(v)));
    }
    void exception(const std::string& d, bool) override { lines.push_back("error " + d); }
    int count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line;
        return n;
    }
    // Lines that begin with the text.
    int countStarting(const std::string& start) const {
        int n = 0;
        for (const auto& l : lines) n += l.rfind(start, 0) == 0;
        return n;
    }
};

// A social provider that answers at once: a token, or an error text.
struct FakeSignIn : SocialSignIn {
    bool ok;
    std::string answer;
    FakeSignIn(bool o, std::string a) : ok(o), answer(std::move(a)) {}
    bool isSupported() const override { return true; }
    void requestToken(Done done) override { done(ok, answer); }
};

// Loads the game's art library, sounds and asset folder into the current host.
void loadGameAssets();
// Puts the registry and the screens' statics back to their start values.
void resetGlobals();

struct AccountTest : ::testing::Test {
    std::unique_ptr<onlinetest::Rig> rig;
    std::shared_ptr<rt::Stage> stage;
    std::shared_ptr<Main> root;
    std::shared_ptr<FakeAnalytics> analytics = std::make_shared<FakeAnalytics>();

    void SetUp() override;
    void TearDown() override;

    rt::HeadlessHost& host() { return rig->host; }
    Online& online() { return *rig->online; }
    void step(int frames = 1) { rig->host.step(frames); }
    void advance(double ms) { rig->host.advance(ms); }
    // Runs frames until `done` holds (at most `frames` of them); whether it does.
    template <class F>
    bool until(F done, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            step(1);
        }
        return done();
    }

    // Connects the session and signs in a guest whose account details the test gives.
    void connect();
    void signIn(const Json& details, const std::string& userId = "U1");

    // The last request of that class the session sent (null when none).
    Json lastOf(const std::string& cls) const {
        auto r = rig->requests();
        for (auto it = r.rbegin(); it != r.rend(); ++it)
            if (it->value("@class", "") == cls) return *it;
        return Json();
    }

    // The current screen, cast.
    template <class T>
    std::shared_ptr<T> screen() const {
        return std::dynamic_pointer_cast<T>(root->vMenu);
    }
    // The top popup of the popup layer, cast (null when it is not of that class).
    template <class T>
    std::shared_ptr<T> popup() const {
        if (!root->layerPopup) return nullptr;
        for (int i = root->layerPopup->numChildren() - 1; i >= 0; --i)
            if (auto p = std::dynamic_pointer_cast<T>(root->layerPopup->getChildAt(i))) return p;
        return nullptr;
    }
    // Opens a screen and runs frames until it is built (its images done and init run).
    void open(const std::string& screen);
    void openPopup(const std::string& popup);

    // The first object of that instance name under `from` (the stage when null), depth first.
    rt::DisplayObject* find(const std::string& name, rt::DisplayObject* from = nullptr) const;
    // The stage point at the centre of the object's bounds.
    rt::Point centreOf(const rt::DisplayObject& object) const;
    // A press (mouse down, as the desktop gives it) on the named object; false when absent.
    bool press(const std::string& name);
    // The same press on an object already found.
    void press(rt::DisplayObject& object);
    // A tap (down and up) on the named object.
    bool tap(const std::string& name);
    // Closes the top message box with its button (OK, or yes/no).
    bool answerBox(bool yes = true);
    // The text of the top message box ("" when none).
    std::string boxText() const;
    // The screen the root is about to launch ("" when none is pending).
    std::string pending() const { return root->vNextMenu; }
    // How often the root tried to open a screen that this program does not register.
    int launched(const std::string& screen) const { return traced("no screen " + screen); }
    // The traces that mention a text.
    int traced(const std::string& text) const;
};

}  // namespace accounttest
