// The local store and the secrets file: round trip, atomic replace, damaged files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "runtime/TempDir.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/platform/DataDirectory.h"
#include "runtime/platform/Trace.h"
#include "runtime/store/AtomicFile.h"
#include "runtime/store/SecretStore.h"
#include "runtime/store/SharedObject.h"

namespace {

using rt::SharedObject;

// Each test gets an empty folder as its data directory and a sink that gathers trace lines. The
// directory, the sink and the fault hook are set through free or static functions, so they outlive
// a test unless they are replaced.
struct StoreTest : ::testing::Test {
    rt::HeadlessHost host;
    TempDir dir;
    std::vector<std::string> traces;
    rt::TraceSink previous;
    void SetUp() override {
        rt::setDataDirectory(dir.str());
        // The sink captures this fixture, so TearDown has to put the previous sink back before the
        // fixture is destroyed; a later trace would otherwise write into a dead vector.
        previous = rt::setTraceSink([this](std::string_view t) { traces.emplace_back(t); });
    }
    void TearDown() override {
        rt::setTraceSink(previous);
        // Cleared here as well as in the test that sets it, so a test that ends early cannot make
        // the writes of later tests fail.
        rt::AtomicFile::setFaultHookForTests({});
    }
    // If stat fails, the zeroed struct gives mode 0, which fails a comparison with 0600.
    static mode_t mode(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        // Drops the file type bits: a private regular file has st_mode 0100600, and the mask
        // leaves 0600.
        return st.st_mode & 0777;
    }
};

TEST_F(StoreTest, RoundTrip) {
    {
        // The inner block lets go of the object at its end, so the next getLocal has to read the
        // file and reports Loaded instead of New.
        auto so = SharedObject::getLocal("VX_SO_1_0_0");
        EXPECT_EQ(so->status(), SharedObject::Status::New);
        EXPECT_EQ(SharedObject::getLocal("VX_SO_1_0_0"), so);  // one instance per name
        so->data["lang2"] = "fr";
        so->data["sound"] = 1;
        EXPECT_EQ(so->flush(), SharedObject::FlushStatus::Flushed);
        EXPECT_EQ(mode(so->path()), 0600u);
    }
    auto again = SharedObject::getLocal("VX_SO_1_0_0");
    EXPECT_EQ(again->status(), SharedObject::Status::Loaded);
    EXPECT_EQ(again->data["lang2"], "fr");
    EXPECT_EQ(again->data["sound"], 1);
    again->clear();
    EXPECT_FALSE(std::filesystem::exists(again->path()));

    // A name that climbs out of the store still yields an object, never null; the refusal shows in
    // its status and in each flush.
    auto bad = SharedObject::getLocal("../escape");
    EXPECT_EQ(bad->status(), SharedObject::Status::Unusable);
    EXPECT_EQ(bad->flush(), SharedObject::FlushStatus::Failed);
}

TEST_F(StoreTest, FailedWriteKeepsTheOldFile) {
    auto so = SharedObject::getLocal("settings");
    so->data["token"] = "old";
    ASSERT_EQ(so->flush(), SharedObject::FlushStatus::Flushed);
    std::string before = dir.read("store/settings.json");
    // The hook makes the write fail at the named step. Each round stores a different token, so a
    // file that was replaced in spite of the failure would differ from `before`.
    for (const char* step : {"open", "write", "sync", "rename"}) {
        rt::AtomicFile::setFaultHookForTests([step](std::string_view s, const std::string&) { return s == step; });
        so->data["token"] = std::string("new-") + step;
        EXPECT_EQ(so->flush(), SharedObject::FlushStatus::Failed) << step;
        EXPECT_FALSE(so->lastError().empty());
        EXPECT_EQ(dir.read("store/settings.json"), before) << step;
    }
    rt::AtomicFile::setFaultHookForTests({});
    // No temporary file is left behind.
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path / "store")) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
    EXPECT_EQ(so->flush(), SharedObject::FlushStatus::Flushed);
    // The failed flushes left the data in memory untouched, so the first flush without a fault
    // writes the value of the last round.
    EXPECT_NE(dir.read("store/settings.json").find("new-rename"), std::string::npos);
}

TEST_F(StoreTest, DamagedFileIsKeptAsideAndReported) {
    // The first text is cut off before its closing brace; the second is valid JSON but an array,
    // where the store needs an object.
    for (const char* content : {"{\"lang2\": \"fr\"", "[1, 2]"}) {
        dir.write("store/broken.json", content);
        // Emptied each round so that the count of one below covers this load alone.
        traces.clear();
        auto so = SharedObject::getLocal("broken");
        EXPECT_EQ(so->status(), SharedObject::Status::Damaged);
        EXPECT_TRUE(so->data.empty());
        ASSERT_FALSE(so->damagedPath().empty());
        std::ifstream kept(so->damagedPath());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), content);
        ASSERT_EQ(traces.size(), 1u);
        EXPECT_NE(traces[0].find("damaged"), std::string::npos);
        // Setting the damaged file aside leaves the name usable: a new broken.json can be written
        // at once.
        so->data["x"] = 1;
        EXPECT_EQ(so->flush(), SharedObject::FlushStatus::Flushed);
    }
    // Both rounds use the same name, so the second copy takes the next number and does not
    // overwrite the first.
    EXPECT_TRUE(std::filesystem::exists(dir.path / "store/broken.json.damaged-1"));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "store/broken.json.damaged-2"));
}

TEST_F(StoreTest, SecretsArePrivateAndNeverTraced) {
    {
        rt::SecretStore secrets;
        EXPECT_FALSE(secrets.get("token"));
        EXPECT_TRUE(secrets.set("token", "t0k3n"));
        EXPECT_EQ(mode(secrets.path()), 0600u);
    }
    rt::SecretStore again;
    EXPECT_EQ(again.get("token"), "t0k3n");
    EXPECT_TRUE(again.remove("token"));
    // A third store built from the file shows that remove reached the disk and not just the memory
    // of `again`.
    EXPECT_FALSE(rt::SecretStore().get("token"));
    for (const auto& t : traces) EXPECT_EQ(t.find("t0k3n"), std::string::npos);
}

}  // namespace
