// Splitting, joining and trimming text: the fields every reader of the tree's text formats
// (orders, replays, frame commands, dates, versions) relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/Strings.h"

namespace {

using TextFields = std::vector<std::string>;

TEST(StringsTest, SplitKeepsEveryFieldAndJoinPutsThemBack) {
    struct Case {
        std::string text;
        std::string sep;
        TextFields fields;
    };
    const Case cases[] = {
        {"", ",", {""}},
        {"a", ",", {"a"}},
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b", ",", {"a", "", "b"}},
        {",a,", ",", {"", "a", ""}},
        {",", ",", {"", ""}},
        {"a\xC2\xA7\xC2\xA7"
         "b",
         "\xC2\xA7",
         {"a", "", "b"}},  // a separator of several bytes
        {"a\xC2"
         "b",
         "\xC2\xA7",
         {"a\xC2"
          "b"}},               // half a separator is text
        {"a,b", "", {"a,b"}},  // no separator: the text whole
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strings::split(c.text, c.sep), c.fields) << c.text;
        std::vector<std::string_view> views = strings::splitViews(c.text, c.sep);
        EXPECT_EQ(TextFields(views.begin(), views.end()), c.fields) << c.text;
        if (!c.sep.empty()) {
            EXPECT_EQ(strings::join(c.fields, c.sep), c.text) << c.text;
        }
    }
    EXPECT_EQ(strings::split("1:2:", ':'), (TextFields{"1", "2", ""}));
    EXPECT_EQ(strings::join(TextFields{}, ","), "");
}

TEST(StringsTest, SplitNonEmptyDropsEmptyTextFields) {
    EXPECT_EQ(strings::splitNonEmpty("a();;b();", ';'), (TextFields{"a()", "b()"}));
    EXPECT_EQ(strings::splitNonEmpty(";;", ';'), TextFields{});
    EXPECT_EQ(strings::splitNonEmpty("", ';'), TextFields{});
}

TEST(StringsTest, TrimTakesBlanksOffBothEnds) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {" \t\r\n", ""}, {"a", "a"}, {"  a b \n", "a b"}, {"\ta\t", "a"}, {"a\xC2\xA0", "a\xC2\xA0"},
    };
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(strings::trim(text), trimmed) << text;
}

}  // namespace
