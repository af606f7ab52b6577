// Package file loading: completion inside the frame cycle, and paths that would leave
// the assets folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/TempDir.h"
#include "runtime/files/AssetFiles.h"
#include "runtime/files/FileLoader.h"
#include "runtime/host/HeadlessHost.h"

namespace {

using rt::Event;

// Gives each test a package folder, a second folder beside it that must stay unreachable, and a
// host whose frames deliver the load results.
struct FilesTest : ::testing::Test {
    TempDir root, outside;
    rt::HeadlessHost host;
    void SetUp() override {
        root.write("lang/text_fr.xml", "<texts><a>b</a></texts>");
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end.
        root.write("bin.dat", std::string("\x00\x01\xff", 3));
        outside.write("secret.txt", "outside");
        // Two links lead out of the root and the third stays inside. Together they show that a
        // link is judged by where it leads, not refused for being a link.
        std::filesystem::create_symlink(outside.path / "secret.txt", root.path / "link.txt");
        std::filesystem::create_symlink(outside.path, root.path / "linkdir");
        std::filesystem::create_symlink(root.path / "lang/text_fr.xml", root.path / "inside.xml");
        rt::AssetFiles::setRoot(root.str());
    }
    void TearDown() override { rt::AssetFiles::setRoot(""); }

    // Loads and returns "complete:<data>" or "error:<text>"; nothing before the frame.
    std::string load(const std::string& path, rt::FileLoader::Format format = rt::FileLoader::Format::Text) {
        // Lives until the end of this function, past the step, because destroying a loader drops
        // its pending result.
        rt::FileLoader loader;
        loader.dataFormat = format;
        std::string result;
        loader.addEventListener(Event::COMPLETE, [&](Event&) {
            result = "complete:" +
                     (format == rt::FileLoader::Format::Text ? loader.data : std::to_string(loader.bytes.size()));
        });
        // The cast is unchecked and relies on IO_ERROR being dispatched as an ErrorEvent.
        loader.addEventListener(Event::IO_ERROR,
                                [&](Event& e) { result = "error:" + static_cast<rt::ErrorEvent&>(e).text; });
        // Refused paths go through here too, so even an error known at once has to wait for the
        // frame and leave result empty until then.
        loader.load(path);
        EXPECT_EQ(result, "");
        host.step(1);
        return result;
    }
};

TEST_F(FilesTest, LoadsTextAndBytesInTheNextFrame) {
    EXPECT_EQ(load("lang/text_fr.xml"), "complete:<texts><a>b</a></texts>");
    EXPECT_EQ(load("./lang/text_fr.xml"), "complete:<texts><a>b</a></texts>");
    EXPECT_EQ(load("inside.xml"), "complete:<texts><a>b</a></texts>");
    EXPECT_EQ(load("bin.dat", rt::FileLoader::Format::Binary), "complete:3");
    // rfind with position 0 matches only at the start, so this is a prefix test that leaves the
    // wording of the error open.
    EXPECT_EQ(load("lang/text_xx.xml").rfind("error:", 0), 0u);
}

TEST_F(FilesTest, PathsOutOfTheRootAreRefused) {
    // "lang/../bin.dat" would end at a file inside the root and is refused all the same, so a path
    // that climbs is not resolved first. The last entry names an existing folder, not a file.
    std::vector<std::string> paths = {"../secret.txt",
                                      "lang/../../secret.txt",
                                      "lang/../bin.dat",
                                      (outside.path / "secret.txt").string(),
                                      "/etc/passwd",
                                      "link.txt",
                                      "linkdir/secret.txt",
                                      "",
                                      "lang"};
    for (const auto& path : paths) {
        std::string r = load(path);
        EXPECT_EQ(r.rfind("error:", 0), 0u) << path << " -> " << r;
        // The outside file contains this word, so finding it would mean its content had leaked
        // into the result.
        EXPECT_EQ(r.find("outside"), std::string::npos);
    }
}

TEST_F(FilesTest, CallbackFormAndDestroyedOwners) {
    std::string got;
    // The empty braces mean no owner, so nothing can cancel this call before the frame.
    rt::FileLoader::loadText("lang/text_fr.xml", {}, [&](bool ok, const std::string& t) { got = ok ? t : "!"; });
    auto owner = std::make_unique<rt::Lifetime>();
    int late = 0;
    // Both ways of cancelling share the counter late: a callback whose owner ends and a loader
    // destroyed after load. Both happen before the step, so 0 covers the two.
    rt::FileLoader::loadText("lang/text_fr.xml", *owner, [&](bool, const std::string&) { ++late; });
    auto loader = std::make_unique<rt::FileLoader>();
    loader->addEventListener(Event::COMPLETE, [&](Event&) { ++late; });
    loader->load("lang/text_fr.xml");
    owner.reset();
    loader.reset();
    host.step(1);
    EXPECT_EQ(got, "<texts><a>b</a></texts>");
    EXPECT_EQ(late, 0);
}

}  // namespace
