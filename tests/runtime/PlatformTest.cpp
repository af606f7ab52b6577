// Platform stand-ins: capabilities, clipboard and keep-awake without a display, URL
// checks, and the analytics log.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "runtime/TempDir.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/platform/AnalyticsLog.h"
#include "runtime/platform/Capabilities.h"
#include "runtime/platform/PlatformServices.h"
#include "runtime/value/Numbers.h"

namespace {

TEST(Platform, Capabilities) {
    using rt::Capabilities;
    // The encoding and modifier after "." or "@" are dropped, and so is the region, except for
    // Chinese: "pt_BR" gives "pt" but "zh_TW" gives "zh-TW". Names without a usable language fall
    // back to "en".
    struct {
        const char* locale;
        const char* lang;
    } cases[] = {{"fr_FR.UTF-8", "fr"}, {"de_DE@euro", "de"},     {"C", "en"},        {"POSIX", "en"}, {"", "en"},
                 {"ja_JP.UTF-8", "ja"}, {"zh_TW.UTF-8", "zh-TW"}, {"zh_CN", "zh-CN"}, {"pt_BR", "pt"}, {"../x", "en"}};
    for (const auto& c : cases) EXPECT_EQ(Capabilities::languageFromLocale(c.locale), c.lang) << c.locale;
    EXPECT_TRUE(Capabilities::isDebugger());
    // Prefix checks, so the details after the name may vary; the test expects to run on Linux.
    EXPECT_EQ(Capabilities::os().rfind("Linux", 0), 0u);
    EXPECT_EQ(Capabilities::version().rfind("LNX ", 0), 0u);
}

TEST(Platform, ClipboardAndKeepAwakeWithoutADisplay) {
    auto& clip = rt::PlatformServices::clipboard();
    clip.setText("code 1234");
    EXPECT_EQ(clip.getText(), "code 1234");
    auto& awake = rt::PlatformServices::keepAwake();
    awake.setKeepAwake(true);
    EXPECT_TRUE(awake.keepAwake());
    // The service is reached through a static accessor, so the setting is switched off again
    // rather than left on for later tests.
    awake.setKeepAwake(false);
}

TEST(Platform, OnlyWebAndMailAddressesAreOpened) {
    using rt::UrlOpener;
    EXPECT_TRUE(UrlOpener::acceptable("https://example.org/help"));
    EXPECT_TRUE(UrlOpener::acceptable("HTTP://example.org"));
    EXPECT_TRUE(UrlOpener::acceptable("mailto:support@example.org?subject=Hi%20there"));
    // A known scheme is not enough: something must follow it, and a blank or line break anywhere
    // refuses the address. Text without a scheme, such as a path or an option, is refused too.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "--help", "https://", "mailto:", "https://a b",
                            "https://a\nb", "/usr/bin/xterm", "", "ftp://x"})
        EXPECT_FALSE(UrlOpener::acceptable(bad)) << bad;
}

TEST(Platform, AnalyticsWritesJsonLines) {
    TempDir dir;
    rt::HeadlessHost host;
    // The logs folder does not exist yet, so the log has to create it.
    rt::AnalyticsLog log((dir.path / "logs/analytics.log").string());
    log.screenView("Login");
    log.event("Funnel", "Tuto Step 2", "Timer", 12);
    // JSON has no NaN, so the value is expected as null, with the line still written.
    log.event("Deactivate", "Home", "Timer", rt::NaN);
    log.exception("oops \"quoted\"", false);
    // Read while the log object is still alive, so each entry must already be in the file and not
    // wait for the destructor.
    std::istringstream in(dir.read("logs/analytics.log"));
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    // Stops the test here if a line is missing, since the checks below index into the vector.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["type"], "screen");
    EXPECT_EQ(lines[0]["name"], "Login");
    EXPECT_EQ(lines[1]["category"], "Funnel");
    EXPECT_EQ(lines[1]["value"], 12);
    EXPECT_TRUE(lines[2]["value"].is_null());
    EXPECT_EQ(lines[3]["description"], "oops \"quoted\"");
    // The time comes from the host's clock, which has not been stepped, so it is an exact value.
    EXPECT_EQ(lines[0]["time"], rt::HeadlessHost::DEFAULT_WALL_CLOCK_MS);
}

}  // namespace
