// Puppet conversion: the part tree and its per-frame tables, instances that leave and come
// back, a second scan of an instance that was scanned before, and shared parts.
#include <gtest/gtest.h>

#include "DisplayFixture.h"
#include "display/mcToBitmapQueue.h"

using displaytest::DisplayTest;
using torvik::mcToBitmapMk2;
using torvik::puppetObject;

namespace {

// Reads one x translation per slot of the node's matrix table. A slot without a matrix becomes
// nullopt instead of 0, so comparing the lists checks presence and position at once.
std::vector<std::optional<double>> xs(const puppetObject& node) {
    std::vector<std::optional<double>> out;
    for (const auto& m : node.vMatrixTab) out.push_back(m ? std::optional<double>(m->tx) : std::nullopt);
    return out;
}

TEST_F(DisplayTest, ThePartTreeAndItsTables) {
    // Puppet: mcA (a box, frames 1 to 3) and mcB (a holder of the disc mcC, moving right).
    auto c = convert("Puppet", 0, true);
    ASSERT_TRUE(c->vConversion);
    // The tree exists only for a conversion that ended as a puppet, so this must hold before the
    // pointer is dereferenced below.
    ASSERT_TRUE(c->vPuppet);
    const auto& root = *c->vPuppetObject;
    EXPECT_EQ(root.vID, 0);
    // The total includes the root: ids 0 to 3 for the root, mcA, mcB and mcC.
    EXPECT_EQ(root.vIDTotal, 4);
    EXPECT_EQ(root.vNBFrames, 5);
    ASSERT_EQ(root.vPuppetList.size(), 2u);
    const auto& a = *root.vPuppetList[0];
    const auto& b = *root.vPuppetList[1];
    EXPECT_EQ(a.vName, "mcA");
    EXPECT_EQ(a.vID, 1);
    EXPECT_TRUE(a.vBitmap);
    // Bitmap indexes count only nodes drawn as bitmaps, apart from the ids: mcA takes 0, the
    // holder mcB takes none and mcC takes 1, which gives two converters in the table.
    EXPECT_EQ(a.vBitmapIndex, 0);
    EXPECT_EQ(b.vName, "mcB");
    EXPECT_EQ(b.vID, 2);
    EXPECT_FALSE(b.vBitmap);
    ASSERT_EQ(b.vPuppetList.size(), 1u);
    const auto& cNode = *b.vPuppetList[0];
    EXPECT_EQ(cNode.vID, 3);
    EXPECT_EQ(cNode.vBitmapIndex, 1);
    ASSERT_EQ(c->vBitmapMk2Tab.size(), 2u);
    for (const auto& part : c->vBitmapMk2Tab) {
        ASSERT_TRUE(part);
        EXPECT_TRUE(part->vConversion);
    }

    using X = std::vector<std::optional<double>>;
    EXPECT_EQ(xs(a), (X{-20, -20, -20, std::nullopt, std::nullopt}));
    EXPECT_FALSE(a.vStayAllFrames);
    EXPECT_EQ(xs(b), (X{10, 12, 14, 16, 18}));
    EXPECT_TRUE(b.vStayAllFrames);
    // A nested part has a table of its own length, here one slot against the five of its parent.
    EXPECT_EQ(xs(cNode), (X{5}));
    // The index is the part's place among the children present on that frame, so mcB drops from 1
    // to 0 once mcA has gone.
    EXPECT_EQ(a.vIndexTab[0], 0);
    EXPECT_EQ(b.vIndexTab[0], 1);
    EXPECT_EQ(b.vIndexTab[4], 0);  // alone on the last frames
}

TEST_F(DisplayTest, ARangeThatStartsLaterRepeatsItsFirstFrame) {
    auto c = convert("Puppet", "3,5", true);
    using X = std::vector<std::optional<double>>;
    // Slots stay numbered from the clip's frame 1. Slots 0 and 1 lie before the range and repeat
    // frame 3, where mcB is at 10 + 2 * 2 = 14.
    EXPECT_EQ(xs(*c->vPuppetObject->vPuppetList[1]), (X{14, 14, 14, 16, 18}));
    EXPECT_EQ(xs(*c->vPuppetObject->vPuppetList[0]), (X{-20, -20, -20, std::nullopt, std::nullopt}));
}

// Nodes follow the instance, not its name. The first layer's factory hands back the same object
// for both spans and gets one node with a gap; the second creates a new object for each span and
// gets two nodes of the same name.
TEST_F(DisplayTest, AReturningInstanceKeepsItsNode) {
    auto same = clip("RedBox");
    auto def = std::make_shared<rt::SymbolDef>();
    def->className = "Returner";
    def->totalFrames = 5;
    rt::TimelineLayer kept, renewed;
    kept.spans = {{1, 2, "mcSame", [same] { return same; }, {}}, {4, 5, "mcSame", [same] { return same; }, {}}};
    auto fresh = [] { return rt::ArtLibrary::create("RedBox"); };
    renewed.spans = {{1, 1, "mcNew", fresh, {}}, {3, 3, "mcNew", fresh, {}}};
    def->layers = {kept, renewed};
    auto c = rt::make<mcToBitmapMk2>(rt::make<rt::MovieClip>(def), 0, 1, true, std::nullopt, 0,
                                     mcToBitmapMk2::CallBackArg{}, 0, true, "best", true, false);
    const auto& list = c->vPuppetObject->vPuppetList;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->vName, "mcSame");
    EXPECT_TRUE(list[0]->hasMatrix(0));
    // Slots count from 0, so slot 2 is frame 3, between the spans 1 to 2 and 4 to 5.
    EXPECT_FALSE(list[0]->hasMatrix(2));
    EXPECT_TRUE(list[0]->hasMatrix(3));
    EXPECT_EQ(list[1]->vName, "mcNew");
    EXPECT_EQ(list[2]->vName, "mcNew");
    EXPECT_TRUE(list[2]->hasMatrix(2));
    EXPECT_FALSE(list[2]->hasMatrix(0));
    // The scan leaves its marks on the instance itself, where a later scan of the same clip will
    // meet them.
    EXPECT_TRUE(same->getProperty("vAdded").toBool());
}

TEST_F(DisplayTest, ASecondScanIgnoresTheMarksOfTheFirst) {
    auto instance = clip("Puppet");
    auto first = rt::make<mcToBitmapMk2>(instance, 0, 1, true, std::nullopt, 0, mcToBitmapMk2::CallBackArg{}, 0, true,
                                         "best", true, false);
    // Stale marks, as another scan could have left them.
    instance->getChildByName("mcB")->setProperty("vIndex", 7);
    auto second = rt::make<mcToBitmapMk2>(instance, 0, 1, true, std::nullopt, 0, mcToBitmapMk2::CallBackArg{}, 0, true,
                                          "best", true, false);
    // The first tree was built before the mark was altered, so it serves as the reference for the
    // second.
    const auto& a = *first->vPuppetObject;
    const auto& b = *second->vPuppetObject;
    EXPECT_EQ(b.vIDTotal, a.vIDTotal);
    ASSERT_EQ(b.vPuppetList.size(), a.vPuppetList.size());
    for (size_t i = 0; i < a.vPuppetList.size(); ++i) {
        EXPECT_EQ(b.vPuppetList[i]->vName, a.vPuppetList[i]->vName);
        EXPECT_EQ(xs(*b.vPuppetList[i]), xs(*a.vPuppetList[i]));
    }
}

TEST_F(DisplayTest, IdenticalPartsShareOneConverterReleasedOnce) {
    auto c = convert("Twins", 0, true);
    ASSERT_EQ(c->vBitmapMk2Tab.size(), 2u);
    // This extra reference keeps the converter alive, so its state can still be read after the
    // table is emptied.
    auto shared = c->vBitmapMk2Tab[0];
    EXPECT_EQ(c->vBitmapMk2Tab[1], shared);
    // Both slots refer to slot 1, and only that slot is flagged as real, so two entries stand for
    // one converter.
    EXPECT_EQ(c->vSameID, (std::vector<int>{1, 1}));
    EXPECT_EQ(c->vRealBitmap, (std::vector<bool>{false, true}));
    c->destroyAll();
    EXPECT_TRUE(shared->destroyed());
    c->destroyAll();
    EXPECT_TRUE(c->vBitmapMk2Tab.empty());

    // Parts alike in pixels but not in offset keep their own converters.
    auto pair = convert("Pair", 0, true);
    ASSERT_EQ(pair->vBitmapMk2Tab.size(), 2u);
    EXPECT_NE(pair->vBitmapMk2Tab[0], pair->vBitmapMk2Tab[1]);
    // The offset is stored with the bitmap, so a shared converter would show the second part at
    // the first one's place.
    EXPECT_EQ(pair->vBitmapMk2Tab[1]->vBDTab[0]->vX, 5);
}

// Asking for a puppet is not enough: such a clip falls back to a plain conversion, here with one
// bitmap, and the tree pointer stays null.
TEST_F(DisplayTest, ARootWithContentOfItsOwnIsNoPuppet) {
    auto c = convert("RedBox", 0, true);
    EXPECT_TRUE(c->vConversion);
    EXPECT_FALSE(c->vPuppet);
    EXPECT_FALSE(c->vPuppetObject);
    EXPECT_EQ(c->vBitmapIndex, 1);
}

TEST_F(DisplayTest, APuppetHandsOnInItsQueue) {
    auto queue = std::make_shared<torvik::mcToBitmapQueue>();
    int called = 0;
    auto p = rt::make<mcToBitmapMk2>(clip("Body"), 0, 1, true, std::nullopt, 0, queue, 0, true);
    // A plain converter queued behind the puppet: it converts only if the puppet passes the turn
    // on when its parts are done.
    auto q = rt::make<mcToBitmapMk2>(clip("Mover"), 0, 1, true, std::nullopt, 0, queue);
    queue->startConversion([&] { ++called; });
    EXPECT_TRUE(p->vConversion);
    EXPECT_TRUE(q->vConversion);
    // The queue calls back on the display frame after the last conversion, so one step is needed
    // before counting.
    host.step();
    EXPECT_EQ(called, 1);
    // The once-command of the body's second frame is kept with its path.
    EXPECT_EQ(p->vPuppetObject->vAnimsOnceList[1], "mcLeg.nextFrame();");
    // A once-command is left out of the regular list, which would otherwise run it again on each
    // pass through the frame.
    EXPECT_EQ(p->vPuppetObject->vAnimsList[1], "");
}

}  // namespace
