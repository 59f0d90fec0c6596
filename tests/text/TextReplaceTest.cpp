/*
 * Checks replaceSubtext and splitText in two ways: first against tables of edge cases, then
 * against an expected result built from reference::occurrences and reference::split over random
 * texts. The tables cover the start and count rules, empty inputs, and left-to-right matching
 * without overlap. They also check that no match begins on a trail byte or straddles two
 * characters.
 */
#include "text/Text.h"

#include <gtest/gtest.h>

#include "tests/support/ReferenceSearch.h"
#include "tests/text/RandomText.h"

namespace {

TEST(ReplaceSubtext, ReplacesLeftToRight) {
    // start is 1-based, and any value below 1 acts as 1; count -1 replaces every occurrence and 0
    // replaces none; what names the row in failure output.
    struct Case {
        const char* what;
        Text text, find, repl;
        int start, count;
        bool caseSensitive;
        Text expected;
    };
    const Case cases[] = {
        {"all", "a-b-c", "-", "+", 1, -1, true, "a+b+c"},
        {"deletes with empty repl", "a-b-c", "-", "", 1, -1, true, "abc"},
        {"count 1", "a-b-c", "-", "+", 1, 1, true, "a+b-c"},
        {"count 0 replaces nothing", "a-b-c", "-", "+", 1, 0, true, "a-b-c"},
        {"count above occurrences", "a-b", "-", "+", 1, 5, true, "a+b"},
        {"from start keeps the head", "a-b-c", "-", "+", 3, -1, true, "a-b+c"},
        {"start below 1 means 1", "-a", "-", "+", -4, -1, true, "+a"},
        {"start beyond length", "a-b", "-", "+", 4, -1, true, "a-b"},
        {"non-overlapping", "aaaa", "aa", "b", 1, -1, true, "bb"},
        {"odd overlap leaves the tail", "aaa", "aa", "b", 1, -1, true, "ba"},
        {"repl holds find", "ab", "a", "aa", 1, -1, true, "aab"},
        {"empty text", "", "a", "b", 1, -1, true, ""},
        {"empty find", "abc", "", "x", 1, -1, true, "abc"},
        {"case-insensitive", "Ab-aB", "ab", "x", 1, -1, false, "x-x"},
        {"case-sensitive by default", "Ab-ab", "ab", "x", 1, -1, true, "Ab-x"},
        {"quote marker", "a#引号b", "#引号", "\"", 1, -1, true, "a\"b"},
        // 81 41 is one character: its trail "A" stays.
        {"trail byte untouched",
         "\x81"
         "AA",
         "A", "x", 1, -1, true,
         "\x81"
         "Ax"},
        {"straddling bytes untouched", "中中", "\xD0\xD6", "x", 1, -1, true, "中中"},
        {"chinese", "中文中", "中", "英", 1, -1, true, "英文英"},
        {"insensitive keeps trail bytes",
         "\x81"
         "a\x81"
         "A",
         "\x81"
         "A",
         "x", 1, -1, false,
         "\x81"
         "ax"},
    };
    // Each failure prints its row's what, so one broken rule does not hide the other rows.
    for (const Case& c : cases) {
        EXPECT_EQ(replaceSubtext(c.text, c.find, c.repl, c.start, c.count, c.caseSensitive),
                  c.expected)
            << c.what;
    }
    EXPECT_EQ(replaceSubtext("a-b", "-"), "ab"); // defaults: delete all
}

// A trailing separator adds no piece, but a leading or doubled one adds an empty piece: "a;;b;"
// gives "a", "", "b". Empty text gives no pieces, and an empty separator returns the text whole.
TEST(SplitText, PiecesBetweenSeparators) {
    struct Case {
        const char* what;
        Text text, sep;
        TextArray expected;
    };
    const Case cases[] = {
        {"trailing separator dropped", "a;;b;", ";", {"a", "", "b"}},
        {"no separator", "abc", ";", {"abc"}},
        {"only a separator", ";", ";", {""}},
        {"leading separator", ";a", ";", {"", "a"}},
        {"two separators", ";;", ";", {"", ""}},
        {"empty text", "", ";", {}},
        {"empty sep", "a;b", "", {"a;b"}},
        {"long sep", "a<>b<>", "<>", {"a", "b"}},
        {"chinese sep", "甲，乙", "，", {"甲", "乙"}},
        // 81 3B is one character, so its ";" is no separator.
        {"trail byte no separator", "\x81;x;y", ";", {"\x81;x", "y"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitText(c.text, c.sep), c.expected) << c.what;
    }
    EXPECT_EQ(splitText("a,b"), (TextArray{"a", "b"})); // comma by default
}

// Replacement and split hold to the byte-by-byte definition of occurrences; a case-insensitive
// replacement takes the exact occurrences in the texts folded by toLower.
TEST(ReplaceSubtext, AgreesWithReferenceOnRandomTexts) {
    const std::string_view alphabet = "aA;\x81\xFE\x40\x80";
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        const Text t = randomText(random, alphabet, 30);
        const Text find = randomText(random, alphabet, 3);
        if (t.empty() || find.empty()) {
            continue;
        }
        // start falls in 0..size, so 0 exercises the below-1 rule; with size 5 and start 5, only
        // the last byte is searched.
        const int start = static_cast<int>(random() % (t.size() + 1));
        const bool ignoreCase = random() % 2 == 0;
        // from is the 0-based byte where searching begins: starts 0 and 1 both give 0, start 3
        // gives 2. The bytes before it go into expected unchanged.
        const std::size_t from = start < 1 ? 0 : start - 1;
        Text expected = t.substr(0, from);
        std::size_t copied = from;
        // Positions found in searched are used to slice t, so toLower must keep the length of its
        // input for this reference to hold.
        const Text searched = ignoreCase ? toLower(t) : t;
        const Text sought = ignoreCase ? toLower(find) : find;
        // The loop needs increasing, non-overlapping positions at or after copied, since at -
        // copied would wrap otherwise. "<>" contains no byte of the alphabet, so a replacement can
        // never form a new match.
        for (const std::size_t at : reference::occurrences(searched, sought, from, false)) {
            expected += t.substr(copied, at - copied) + "<>";
            copied = at + find.size();
        }
        expected += t.substr(copied);
        // replaceSubtext takes case sensitivity, hence the inverted flag; count -1 asks for every
        // occurrence.
        ASSERT_EQ(replaceSubtext(t, find, "<>", start, -1, !ignoreCase), expected)
            << testing::PrintToString(t) << " / " << testing::PrintToString(find) << " @" << start;

        // The same random pair also checks splitText, with find as the separator.
        ASSERT_EQ(splitText(t, find), reference::split(t, find))
            << testing::PrintToString(t) << " / " << testing::PrintToString(find);
    }
}

} // namespace
