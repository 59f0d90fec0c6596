/*
 * Tests RegexObject in two ways: with the recording component installed, to see the exact dispatch
 * calls it makes for options, pattern, text and replacement, and with the platform's real
 * component, to check match texts, their byte positions in the system code page, counts,
 * replacing, failures and copies. Several tests end by checking that no CoInitialize is left open
 * on the thread and that every recorded component was released.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "regex/RegexObject.h"
#include "tests/regex/RecordingComponent.h"
#include "tests/support/Services.h"

namespace {

// True when no CoInitialize is left on this thread.
bool comIsBalanced() {
    // CoInitialize gives S_OK only when COM was not already initialized on this thread, so any
    // other result means an earlier call was left open; the CoUninitialize undoes this probe's own
    // call.
    bool balanced = CoInitialize(nullptr) == S_OK;
    CoUninitialize();
    return balanced;
}

struct WriteRow {
    const char* what;
    std::function<bool(RegexObject&)> run;
    std::vector<std::string> expected;
};

TEST(RegexObject, WritesTheOptionsInOrderBeforeThePatternThenExecutes) {
    // The log shows each put as Name=TYPE:value, where BOOL:-1 is VARIANT_TRUE and 0
    // VARIANT_FALSE. With only pattern and text given all four options are true; a third argument
    // of true turns IgnoreCase off, the fourth and fifth set Multiline and Global, and Singleline
    // stays true in every row. An empty text reaches Execute as no bytes at all, without a NUL
    // unit.
    const WriteRow table[] = {
        {"options omitted",
         [](RegexObject& r) { return r.create("a(.)c", "中a"); },
         {"IgnoreCase=BOOL:-1", "Multiline=BOOL:-1", "Singleline=BOOL:-1", "Global=BOOL:-1",
          "Pattern=BSTR:a(.)c",
          // UTF-16LE of the text with its terminating NUL unit.
          "Execute(BYTES:2D 4E 61 00 00 00)"}},
        {"options given",
         [](RegexObject& r) { return r.create("x", "a", true, false, false); },
         {"IgnoreCase=BOOL:0", "Multiline=BOOL:0", "Singleline=BOOL:-1", "Global=BOOL:0",
          "Pattern=BSTR:x", "Execute(BYTES:61 00 00 00)"}},
        {"quote markers expanded",
         [](RegexObject& r) {
             // A sixth argument of true replaces each whole marker with a double quote before the
             // pattern is put.
             return r.create("value=#引号http://(.*?)swf#引号 >", "", false, true, true, true);
         },
         {"IgnoreCase=BOOL:-1", "Multiline=BOOL:-1", "Singleline=BOOL:-1", "Global=BOOL:-1",
          "Pattern=BSTR:value=\"http://(.*?)swf\" >", "Execute(BYTES:)"}},
        // Half a marker is left alone; the pattern otherwise reaches the component as written.
        {"only whole markers",
         [](RegexObject& r) { return r.create("#引#引号号", "", false, true, true, true); },
         {"IgnoreCase=BOOL:-1", "Multiline=BOOL:-1", "Singleline=BOOL:-1", "Global=BOOL:-1",
          "Pattern=BSTR:#\\u5F15\"\\u53F7", "Execute(BYTES:)"}},
        {"quote markers kept",
         [](RegexObject& r) { return r.create("a#引号", "", false, true, true, false); },
         {"IgnoreCase=BOOL:-1", "Multiline=BOOL:-1", "Singleline=BOOL:-1", "Global=BOOL:-1",
          "Pattern=BSTR:a#\\u5F15\\u53F7", "Execute(BYTES:)"}},
    };
    // A fresh registration per row starts the log empty and the alive count at zero.
    for (const WriteRow& row : table) {
        RecordingRegistration recording;
        {
            // Scoped so that the RegexObject is gone before the alive count is read.
            RegexObject r;
            // The recording component answers no Execute, so there is no collection.
            EXPECT_FALSE(row.run(r)) << row.what;
            EXPECT_EQ(recording.log, row.expected) << row.what;
        }
        // Zero means destroying the RegexObject released its component.
        EXPECT_EQ(recording.alive, 0) << row.what;
    }
    EXPECT_TRUE(comIsBalanced());
}

TEST(RegexObject, ASecondCreateMakesANewComponent) {
    RecordingRegistration recording;
    RegexObject r;
    r.create("a", "x");
    r.create("b", "y");
    // Each create asks the factory for a new component; one alive shows the first was released
    // rather than kept.
    EXPECT_EQ(recording.made, 2);
    EXPECT_EQ(recording.alive, 1); // the first instance was released
    // Each create logs six entries, the four options, the pattern and Execute, so two creates give
    // 12.
    EXPECT_EQ(recording.log.size(), 12u);
    EXPECT_EQ(recording.log.back(), "Execute(BYTES:79 00 00 00)");
}

TEST(RegexObject, TextResultsCrossInTheSystemCodePageUpToTheFirstNul) {
    RecordingRegistration recording;
    RegexObject r;
    r.create("中", "");
    // Entry 4 is the fifth, the Pattern put after the four options; characters outside ASCII show
    // in the log as escapes.
    EXPECT_EQ(recording.log[4], "Pattern=BSTR:\\u4E2D");
    // Changing answers after create alters what the next read returns, so pattern() asks the
    // component rather than a stored copy.
    recording.answers["Pattern"] = u"优酷";
    EXPECT_EQ(r.pattern(), "优酷");
    // Length 5 keeps the NUL inside the string, so the conversion has to stop at it.
    recording.answers["Pattern"] = std::u16string(u"ab\0cd", 5);
    EXPECT_EQ(r.pattern(), "ab");
    recording.answers["Replace"] = u"x";
    EXPECT_EQ(r.replace("新"), "x");
    // Replace passes the subject first and the replacement second; the subject here is empty, so
    // its bytes are empty.
    EXPECT_EQ(recording.log.back(), "Replace(BYTES:,BSTR:\\u65B0)");
}

struct ReadRow {
    const char* what;
    Text pattern;
    Text text;
    bool caseSensitive;
    // The match number counts from 1; 0 and numbers past the last match find nothing.
    int index;
    int subIndex; // 0 reads the whole match
    Text expected;
    // Zero-based byte offset of the found text within the subject as held in the system code page.
    int position;
};

TEST(RegexObject, ReadsMatchesGroupsAndTheirBytePositions) {
    // Windows' component searches the NUL unit that ends the subject too, so "$" is not right
    // after the last character; ours stops before it.
    const bool searchesTheNul = onWindowsServices();
    // Positions count bytes, so double-byte characters before a match push it along: in the later
    // CJK row the match follows two double-byte characters, three letters and one more double-byte
    // character, 2+2+3+2 = 9; in the GBK group row it follows three tag bytes, two double-byte
    // characters and three more tag bytes, 3+4+3 = 10.
    const ReadRow table[] = {
        {"second match", "c", "abcabc", false, 2, 0, "c", 5},
        {"first match", "c", "abcabc", false, 1, 0, "c", 2},
        // The search starts where the match begins, not one byte earlier.
        {"match at the end", "a$", "aa", false, 1, 0, searchesTheNul ? "" : "a",
         searchesTheNul ? 0 : 1},
        {"match before the NUL unit", "a.$", "aa", false, 1, 0, searchesTheNul ? "a" : "aa",
         searchesTheNul ? 1 : 0},
        {"group from its match on", "a(b)", "bab", false, 1, 1, "b", 2},
        // Double-byte characters before the match shift bytes against UTF-16 units.
        {"after a CJK character", "a", "中a", false, 1, 0, "a", 2},
        {"CJK match", "(文)a", "中文abc中文", false, 1, 0, "文a", 2},
        {"CJK group", "(文)a", "中文abc中文", false, 1, 1, "文", 2},
        {"later CJK match", "文", "中文abc中文", false, 2, 0, "文", 9},
        {"GBK group", "<b>(.*?)</b>", "<p>优酷<b>视频网站</b></p>", false, 1, 1, "视频网站", 10},
        // Letters are compared exactly, so the earlier capital is not taken for the match.
        {"exact search", "c", "aCc", true, 1, 0, "c", 2},
        {"case ignored by the pattern", "C", "aCc", false, 2, 0, "c", 2},
        // findText finds an empty text at byte 1 whatever the start.
        {"group that took no part", "(x)?c", "abc", false, 1, 1, "", 0},
        {"no such group", "(a)", "a", false, 1, 2, "", 0},
        {"no such match", "c", "abcabc", false, 3, 0, "", 0},
        {"index 0", "c", "abcabc", false, 0, 0, "", 0},
        {"no match at all", "d", "abc", false, 1, 1, "", 0},
    };
    for (const ReadRow& row : table) {
        RegexObject r;
        EXPECT_TRUE(r.create(row.pattern, row.text, row.caseSensitive)) << row.what;
        // A sentinel of -99 shows whether the call writes the position even when nothing is found.
        int position = -99;
        Text found = row.subIndex == 0 ? r.matchText(row.index, &position)
                                       : r.subMatchText(row.index, row.subIndex, &position);
        EXPECT_EQ(found, row.expected) << row.what;
        EXPECT_EQ(position, row.position) << row.what;
        // Without the position asked for, the text is the same.
        EXPECT_EQ(row.subIndex == 0 ? r.matchText(row.index)
                                    : r.subMatchText(row.index, row.subIndex),
                  row.expected)
            << row.what;
    }
}

struct CountRow {
    const char* what;
    Text pattern;
    Text text;
    bool caseSensitive;
    bool multiline;
    bool global;
    int matches;
    int groups;
};

TEST(RegexObject, CountsMatchesAndTheGroupsOfTheFirst) {
    // With Multiline, ^ matches after both the CRLF and the lone LF, giving 2, while without it
    // only the start of the text counts. In the groups row the first match has two groups even
    // though its second took no part.
    const CountRow table[] = {
        {"every match", "c", "abcabc", false, true, true, 2, 0},
        {"first only", "c", "abcabc", false, true, false, 1, 0},
        {"groups", "(a)(b)?", "a ab", false, true, true, 2, 2},
        // A collection without matches still makes create succeed.
        {"no match", "d", "abc", false, true, true, 0, 0},
        {"case ignored", "ABC", "abc", false, true, true, 1, 0},
        {"case counts", "ABC", "abc", true, true, true, 0, 0},
        {"line starts", "^b", "a\r\nb\nb", false, true, true, 2, 0},
        {"text start only", "^b", "a\r\nb", false, false, true, 0, 0},
        {"empty text", "x", "", false, true, true, 0, 0},
    };
    for (const CountRow& row : table) {
        RegexObject r;
        EXPECT_TRUE(r.create(row.pattern, row.text, row.caseSensitive, row.multiline, row.global))
            << row.what;
        EXPECT_EQ(r.matchCount(), row.matches) << row.what;
        EXPECT_EQ(r.subMatchCount(), row.groups) << row.what;
        // With no matches, reading a group must give an empty text rather than fail.
        if (row.matches == 0) {
            EXPECT_EQ(r.subMatchText(1, 1), "") << row.what;
        }
    }
}

TEST(RegexObject, ASecondCreateReplacesComponentCollectionAndText) {
    RegexObject r;
    ASSERT_TRUE(r.create("b", "abc"));
    // The second create must drop the first one's component, results and subject.
    ASSERT_TRUE(r.create("(x)", "xyx"));
    EXPECT_EQ(r.pattern(), "(x)");
    EXPECT_EQ(r.matchCount(), 2);
    // Match 2 is the second x, and its group 1 is that same x.
    EXPECT_EQ(r.subMatchText(2, 1), "x");
    EXPECT_EQ(r.replace("[$1]"), "[x]y[x]");
    int position = -99;
    EXPECT_EQ(r.matchText(2, &position), "x");
    // The second x is at byte 2, counting from 0.
    EXPECT_EQ(position, 2);
}

TEST(RegexObject, ReplaceWorksOnTheTextAndOptionsOfTheLastCreate) {
    RegexObject r;
    ASSERT_TRUE(r.create("视(频)", "优酷视频，土豆视频"));
    // Every occurrence's group 1 ends up in brackets, showing that Global is on by default.
    EXPECT_EQ(r.replace("[$1]"), "优酷[频]，土豆[频]");
    ASSERT_TRUE(r.create("A", "aAa", true, true, false));
    // Case-sensitive and not global: only the capital A is replaced, and the lowercase a on either
    // side stays.
    EXPECT_EQ(r.replace("-"), "a-a");
}

TEST(RegexObject, GivesEmptyResultsBeforeTheFirstCreate) {
    RegexObject r;
    int position = -99;
    // With no component and no subject, every read gives an empty result instead of failing.
    EXPECT_EQ(r.pattern(), "");
    EXPECT_EQ(r.replace("x"), "");
    EXPECT_EQ(r.matchCount(), 0);
    EXPECT_EQ(r.subMatchCount(), 0);
    EXPECT_EQ(r.matchText(1), "");
    EXPECT_EQ(r.subMatchText(1, 1, &position), "");
    EXPECT_EQ(position, -2); // nothing to search in
}

struct FailureRow {
    const char* what;
    Text pattern;
    Text text;
    bool componentExists;
    // Defaults to false, so only the row that may need skipping on Windows sets it.
    bool runaway = false;
};

TEST(RegexObject, FailsQuietlyWithoutACollection) {
    const FailureRow table[] = {
        {"pattern that does not compile", "value=(.*?", "value=1", true},
        // Exponential backtracking reaches the component's limit and gives up at once.
        {"runaway backtracking", "^(a+)+$", Text(60, 'a') + "!", true, true},
        {"component that cannot be made", "a", "a", false},
    };
    for (const FailureRow& row : table) {
        // Windows' component has no backtracking limit; the run would take ages.
        if (row.runaway && onWindowsServices()) {
            continue;
        }
        // Held in an optional so that the component is removed only for the row that needs it, and
        // restored when the row ends.
        std::optional<MissingComponent> missing;
        if (!row.componentExists) {
            missing.emplace();
        }
        RegexObject r;
        EXPECT_FALSE(r.create(row.pattern, row.text)) << row.what;
        EXPECT_EQ(r.matchCount(), 0) << row.what;
        EXPECT_EQ(r.subMatchCount(), 0) << row.what;
        EXPECT_EQ(r.matchText(1), "") << row.what;
        EXPECT_EQ(r.subMatchText(1, 1), "") << row.what;
        EXPECT_EQ(r.replace("x"), "") << row.what;
        // The pattern read back is the one the component received, so it is empty only when no
        // component could be made.
        EXPECT_EQ(r.pattern(), row.componentExists ? row.pattern : "") << row.what;
    }
}

TEST(RegexObject, CopiesShareTheResultsAndKeepComBalanced) {
    {
        RegexObject r;
        ASSERT_TRUE(r.create("(b)", "abc"));
        // The copy shares the results, so destroying the original must not take them from the
        // copy.
        std::unique_ptr<RegexObject> copy = r.copy();
        r.destroy();
        r.destroy(); // only the first call counts
        // After destroy the original answers like a RegexObject that was never created.
        EXPECT_EQ(r.subMatchText(1, 1), "");
        EXPECT_EQ(copy->subMatchText(1, 1), "b");
        EXPECT_EQ(copy->replace("x"), "axc");
        int position = -99;
        EXPECT_EQ(copy->matchText(1, &position), "b");
        EXPECT_EQ(position, 1);
        // A copy of a temporary that was never created has nothing to share and reports no
        // matches.
        std::unique_ptr<RegexObject> copyOfUncreated = RegexObject().copy();
        EXPECT_EQ(copyOfUncreated->matchCount(), 0);
    }
    EXPECT_TRUE(comIsBalanced());
}

TEST(RegexObject, CreateAndDestroyInALoopLeaveNothingBehind) {
    // The sanitizers report any reference or buffer left over at exit.
    for (int i = 0; i < 300; ++i) {
        RegexObject r;
        // In every third round the first pattern fails to compile, so failed and successful
        // creates are both followed by a second create that always succeeds.
        r.create(i % 3 == 0 ? "(" : "v(\\d+)", "v1 v22 视频 v333");
        r.subMatchText(2, 1);
        r.create("(.)", "ab");
        if (i % 2 == 0) {
            // The copy is a temporary, destroyed at the end of this statement while r still holds
            // the same results.
            r.copy()->matchText(1);
        }
    }
    // After 300 rounds no COM initialization may be left over.
    EXPECT_TRUE(comIsBalanced());
}

} // namespace
