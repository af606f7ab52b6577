// A test process that makes folders and starts a child process, then ends in each way a test
// can end: its folders go and its child ends, whether it failed an assertion, threw, aborted,
// crashed, or was terminated; killed outright, its child still ends and the next test process
// removes its folders.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/ChildProcess.h"
#include "support/TestFolders.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::TempFolder;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A process that is gone (or a zombie nobody has reaped yet).
bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 250 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

// The test process of one case (registered only in the child processes that the test below
// starts, see main): what it made goes to the report, then it ends as asked.
void endAsAsked() {
    std::string how = env("LEFT_BEHIND_HOW");
    TempFolder owned("brobs-test");
    fs::path perTest = testsupport::testFolder("brobs-backend-test");
    ChildProcess sleeper({"/bin/sleep", "60"}, owned.path() / "sleep.out");
    {
        std::ofstream report(env("LEFT_BEHIND_REPORT"));
        report << owned.str() << "\n" << perTest.string() << "\n" << sleeper.pid() << "\n";
    }
    if (how == "assertion") {
        ASSERT_TRUE(false) << "a failed assertion ends this test";
    }
    if (how == "exception") throw std::runtime_error("an exception ends this test");
    if (how == "abort") std::abort();
    if (how == "segfault") std::raise(SIGSEGV);
    // "terminate", "kill": the parent ends it.
    std::this_thread::sleep_for(std::chrono::seconds(60));
}

// Makes a folder, which sweeps those of test processes that are gone.
void sweep() { TempFolder folder; }

// A test of the child process, run as a test is.
class ChildTest : public ::testing::Test {
public:
    explicit ChildTest(void (*body)()) : vBody(body) {}
    void TestBody() override { vBody(); }

private:
    void (*vBody)();
};

TEST(LeftBehind, NothingStaysHoweverTheTestEnds) {
    TempFolder work;
    std::string self = fs::read_symlink("/proc/self/exe").string();
    auto run = [&](const std::string& how, const std::string& filter) {
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) vars.emplace_back(*e);
        vars.push_back("LEFT_BEHIND_HOW=" + how);
        vars.push_back("LEFT_BEHIND_REPORT=" + (work.path() / how).string());
        return std::make_unique<ChildProcess>(std::vector<std::string>{self, "--gtest_filter=" + filter},
                                              work.path() / (how + ".out"), vars);
    };
    for (std::string how : {"assertion", "exception", "abort", "segfault", "terminate", "kill"}) {
        SCOPED_TRACE(how);
        auto test = run(how, "LeftBehindChild.EndsAsAsked");
        fs::path report = work.path() / how;
        std::vector<std::string> made;
        ASSERT_TRUE(eventually([&] {
            std::ifstream in(report);
            made.clear();
            for (std::string line; std::getline(in, line);) made.push_back(line);
            return made.size() == 3 || !test->running();
        }));
        ASSERT_EQ(made.size(), 3u) << "the test process did not start its child";
        if (how == "terminate") ::kill(test->pid(), SIGTERM);
        if (how == "kill") ::kill(test->pid(), SIGKILL);
        ASSERT_TRUE(test->wait(std::chrono::seconds(30)));
        EXPECT_NE(test->status(), 0) << "the test process failed";
        pid_t sleeper = static_cast<pid_t>(std::stol(made[2]));
        EXPECT_TRUE(eventually([&] { return ended(sleeper); })) << "its child still runs";
        if (how == "kill") {
            // Nothing runs in a process killed outright: the next test process sweeps.
            EXPECT_TRUE(fs::exists(made[0]));
            auto sweep = run("sweep", "LeftBehindChild.Sweeps");
            ASSERT_TRUE(sweep->wait(std::chrono::seconds(30)));
        }
        EXPECT_FALSE(fs::exists(made[0])) << made[0];
        EXPECT_FALSE(fs::exists(made[1])) << made[1];
    }
}

}  // namespace

// The test program; started with LEFT_BEHIND_HOW in its environment, the test process of one
// case instead, whose one test ends in that way (the program's own list never holds it).
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!env("LEFT_BEHIND_HOW").empty()) {
        const bool sweeping = env("LEFT_BEHIND_HOW") == "sweep";
        ::testing::RegisterTest("LeftBehindChild", sweeping ? "Sweeps" : "EndsAsAsked", nullptr, nullptr, __FILE__,
                                __LINE__,
                                [sweeping]() -> ChildTest* { return new ChildTest(sweeping ? sweep : endAsAsked); });
        GTEST_FLAG_SET(filter, "LeftBehindChild.*");
    }
    return RUN_ALL_TESTS();
}
