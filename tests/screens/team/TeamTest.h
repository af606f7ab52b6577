#pragma once
// The common ground of the team screens' tests: a headless host with the game's art, sounds
// and English texts, a root with its layers (navigation, popups, message boxes), the shared
// card and icon images, and a real online session whose backend the test plays through a
// fake socket (it reads what the screens sent and answers it). Screens are driven by scripted
// touches on objects found by their instance names.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Main.h"
#include "app/MsgBox.h"
#include "app/OnlineLink.h"
#include "online/OnlineTestKit.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/AnalyticsLog.h"

class SlidePanel;

namespace teamtest {

using Json = nlohmann::json;

// The headless host's wall clock at its start: the start of a job that began just now.
constexpr double NOW = rt::HeadlessHost::DEFAULT_WALL_CLOCK_MS;

struct FakeAnalytics : rt::Analytics {
    std::vector<std::string> views;
    void screenView(const std::string& name) override { views.push_back(name); }
    void event(const std::string&, const std::string&, const std::string&, double) override {}
    void exception(const std::string&, bool) override {}
};

// The server configuration of the tests: 31 training prices (index = attribute sum), ten
// training times, the speed-up table and the card levels.
Json config();
Json piece(const std::string& name, int position, const std::string& categ = "B", int force = 2, int speed = 2,
           int vitality = 2, const std::string& status = "active", const Json& job = Json(), int upgrades = 0);
// An account with level, gold, cards, shirts and pieces (code → piece).
Json account(int level, int gold, const Json& cards, const Json& pieces, const Json& shirts = Json(),
             const std::string& activeShirt = "SA_001");
// A full squad of three (PA_001 to PA_003 at positions 1 to 3) plus the given bench.
Json squad(const Json& bench = Json::object());
// What the pictures of the screens show (these tests' and the fit test's): a bench of one free
// piece, one in training and one injured; the shop's goods (cards and packs) as Shop_GetVG
// answers them; the shirts on sale as Shirt_GetList answers them.
Json pictureBench();
Json shopGoods();
Json shirtsOnSale();

// Puts every field of the registry the screens use back to its start value.
void resetGlobal();
// A root on a stage with its layers, the sound table, the analytics wrapper, the English
// texts, the game's art and the shared images, and the team screens registered.
void buildShell(rt::HeadlessHost& host, std::shared_ptr<rt::Stage>& stage, std::shared_ptr<Main>& root,
                std::shared_ptr<rt::Analytics> analytics);
// The first object of that instance name below `node` (depth first), or null.
rt::DisplayObjectPtr findNamed(const rt::DisplayObject* node, const std::string& name);

struct BoxSeen {
    std::string html;
    int type = 0;
};

struct TeamTest : ::testing::Test {
    std::unique_ptr<onlinetest::Rig> rig;
    std::shared_ptr<rt::Stage> stage;
    std::shared_ptr<Main> root;
    std::shared_ptr<FakeAnalytics> analytics;
    std::vector<BoxSeen> boxes;

    void SetUp() override;
    void TearDown() override;

    // Signs in with the configuration and account details given (the Now of the details is
    // the host's wall clock).
    void signIn(const Json& details, const Json& serverConfig = config());
    void step(int frames = 1);
    void advance(double ms);
    // Opens a screen through the navigator and runs frames until it is built.
    std::shared_ptr<MenuXXX> open(const std::string& screen);

    // The object at a dotted path of instance names below `from` (the whole stage when null),
    // searched depth-first for the first name, or null.
    rt::DisplayObjectPtr find(const std::string& name, const rt::DisplayObject* from = nullptr) const;
    // A tap (press and release) on the centre of an object, as the desktop's mouse gives it.
    void tap(const rt::DisplayObjectPtr& object);
    void tapAt(rt::Point stagePoint);
    // Scrolls a sliding list so that the object stands in the middle of its window.
    void reveal(const std::shared_ptr<SlidePanel>& panel, const rt::DisplayObjectPtr& object);
    // A drag of the list by dy units.
    void drag(const rt::DisplayObjectPtr& object, double dy);
    // The message boxes open on the popup layer, latest last.
    std::vector<std::shared_ptr<MsgBox>> openBoxes() const;
    // Answers the latest yes/no box once it is ready.
    void answer(bool yes);
    // Closes the latest box with a touch.
    void closeBox();
    // The logged events the screens sent with that key.
    std::vector<Json> sent(const std::string& key) const;
    // Answers the last request of that event key with script data (or an error).
    void reply(const std::string& key, const Json& data);
    void replyError(const std::string& key, const Json& error);
    // Answers the account reload that follows an action with these details.
    void replyDetails(const Json& details);
    // Compares the stage with its stored reference (tests/reference/team/<name>.png) and
    // writes it to the build folder's screenshots/team/<name>.png.
    void shoot(const std::string& name);
};

}  // namespace teamtest
