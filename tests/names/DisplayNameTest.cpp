// The display-name rule: names people type are kept, names that show as nothing, or as
// less than three characters, are refused, whatever invisible characters pad them.
#include "names/DisplayName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using names::NameFault;

struct Case {
    const char* name;
    NameFault fault;
};

TEST(DisplayName, KeepsNamesPeopleType) {
    for (const char* name : {
             "Bob", "Anna-Lena_2", "J. R. Smith",
             "Zoë",                             // precomposed
             "Zoe\u0308",                       // decomposed: one mark on its letter
             "Nguyê\u0303n",                    // two marks on one letter
             "\u674E\u5C0F\u9F99",              // three CJK characters
             "\uD64D\uAE38\uB3D9",              // Hangul syllables
             "\u0645\u062D\u0645\u062F",        // Arabic
             "\u0915\u094D\u0937\u093F\u0924",  // Devanagari with its signs
             "\u2764\uFE0F\u2764\uFE0F\u2764",  // hearts with a variation selector
             "abcdefghijklmnop",                // 16 characters
         }) {
        EXPECT_EQ(names::checkDisplayName(name), NameFault::None) << name;
    }
}

TEST(DisplayName, RefusesInvisibleBlankAndMalformedNames) {
    const Case cases[] = {
        {"", NameFault::Length},
        {"abcdefghijklmnopq", NameFault::Length},
        {"ab", NameFault::TooFewVisible},
        {"a b", NameFault::TooFewVisible},
        {" Bob", NameFault::Blank},
        {"Bob ", NameFault::Blank},
        {"Bo  b", NameFault::Blank},
        {"<b>Bob</b>", NameFault::Character},
        {"Bob\n", NameFault::Character},
        {"Bob\x7f", NameFault::Character},
        {"Bob\xc2\x85", NameFault::Character},  // a C1 control
        {"\xc3", NameFault::Encoding},
        {"Bob\xc0\xaf", NameFault::Encoding},          // overlong
        {"Bob\xed\xa0\x80", NameFault::Encoding},      // a surrogate
        {"Bob\xf4\x90\x80\x80", NameFault::Encoding},  // above U+10FFFF
        // Made of fillers, blanks and invisible characters only, or padded with them.
        {"\u3164\u3164\u3164", NameFault::Character},        // Hangul filler
        {"\uFFA0\uFFA0\uFFA0", NameFault::Character},        // halfwidth Hangul filler
        {"\u115F\u1160\u115F\u1160", NameFault::Character},  // Hangul choseong and jungseong fillers
        {"\u2800\u2800\u2800", NameFault::Character},        // braille blank
        {"\u3000\u3000\u3000", NameFault::Character},        // ideographic space
        {"Bob\u3000Lee", NameFault::Character},
        {"\u00A0\u00A0\u00A0", NameFault::Character},  // no-break space
        {"\u00AD\u00AD\u00AD", NameFault::Character},  // soft hyphen
        {"Bob\u00AD", NameFault::Character},
        {"\u061C\u061C\u061C", NameFault::Character},  // Arabic letter mark
        {"\u180E\u180E\u180E", NameFault::Character},  // Mongolian vowel separator
        {"\u200B\u200B\u200B", NameFault::Character},  // zero-width space
        {"B\u200Dob", NameFault::Character},           // zero-width joiner
        {"\u202EboB", NameFault::Character},           // right-to-left override
        {"\u2066Bob\u2069", NameFault::Character},     // isolates
        {"\uFEFFBob", NameFault::Character},           // byte order mark
        {"\u0600\u0601\u0602", NameFault::Character},  // Arabic number signs
        {"\uE000\uE001\uE002", NameFault::Character},  // private use
        {"\uFDD0abc", NameFault::Character},           // a noncharacter
        {"Bob\U0001F600", NameFault::Character},       // above U+FFF0
        {"Bob\uFFFC", NameFault::Character},
        // Combining marks: on a visible character, at most two each.
        {"\u0301Bob", NameFault::Marks},
        {"Bo b\u0301", NameFault::None},
        {"Bo \u0301b", NameFault::Marks},
        {"Bob\u0301\u0302\u0303", NameFault::Marks},
        {"Z\u0335\u0321\u0327\u0310\u0314\u0308\u030A\u0301\u0300\u0302\u0303\u0304\u0306\u0307a\u0300lgo",
         NameFault::Marks},  // 14 stacked accents
        {"a\uFE0F\uFE0E\uFE0Fbc", NameFault::Marks},
        {"\u034F\u034F\u034F", NameFault::Marks},  // combining grapheme joiners alone
        {"ab\u0301\u0301", NameFault::TooFewVisible},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names::checkDisplayName(c.name), c.fault) << c.name;
        EXPECT_EQ(names::validDisplayName(c.name), c.fault == NameFault::None) << c.name;
    }
}

}  // namespace
