/*
 * Tests runStartupChecks against RecordingRuntime by comparing its whole log with an expected
 * sequence. A run reads the version page, may ask about an update, may read the page again to
 * convert and open the download link, and then writes MainWindow property 29 and registers the
 * hotkey. Each case builds a fresh runtime, sets the served page, the scripted box answers and the
 * flags, and runs the checks once. Some cases also check the global hotkeyId, which is reset first
 * because it outlives each run. An offline runtime stops before reading anything.
 */
#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "app/ServiceHosts.h"
#include "app/StartupChecks.h"
#include "tests/app/RecordingRuntime.h"
#include "tests/support/Utf8Literal.h"

namespace {

// The line httpReadFile logs for the version page; it appears twice when the user answers yes.
const Text readVersion = Text("read ") + versionPageAddress;
const Text question = "box 36 Dravik提示： 软件已更新，是否更新最新版本？";
const Text noDownload = "box 16 Dravik提示： 未找到下载地址。";
// MainWindow and AddressLabel as RecordingRuntime hands out their handles.
const Text onTopAndHotkey[] = {"write MainWindow.29 1", "hotkey 100 102 0 122"};

// A version page as the maker lays it out.
Bytes versionPage(const Text& version, const Text& link = "http://example.test/q.exe") {
    // Puts the version between the heading markers, and the link in a paragraph with exactly one
    // space before <p> and one before </div>, the spacing the "link in another layout" case shows
    // the link pattern needs.
    return "<h2 class=\"title content-title\">" + version + "</h2>\n<div class=\"clearfix\"> <p>" +
           link + "</p> </div>";
}

TextArray withOnTopAndHotkey(TextArray lines) {
    // Adds the two lines that end every run which gets past the update question, so expectations
    // list only what comes before them.
    lines.insert(lines.end(), std::begin(onTopAndHotkey), std::end(onTopAndHotkey));
    return lines;
}

TEST(StartupChecks, OfflineShowsOnlyTheStopMessageAndExits) {
    RecordingRuntime runtime;
    runtime.online = false;
    // hotkeyId is global, so it is set to 0 first; the check below then shows that the offline
    // path never sets it.
    hotkeyId = 0;
    runStartupChecks(runtime);
    // Only the box and exit 0: no page read, no on-top write and no hotkey line.
    EXPECT_EQ(runtime.log, (TextArray{"box 16 无网络： 未检测到网络…", "exit 0"}));
    EXPECT_EQ(hotkeyId, 0);
}

TEST(StartupChecks, AsksOnlyWhenAVersionIsPublishedAndDiffers) {
    struct Case {
        const char* name;
        Bytes page;
        bool asks;
    };
    const Case cases[] = {
        {"current", versionPage(versionMarker), false},
        {"newer", versionPage("4107"), true},
        {"older", versionPage("4105"), true},
        // Compared byte for byte: a stray space or full-width digits are another version.
        {"trailing space", versionPage(Text(versionMarker) + " "), true},
        {"full-width digits", versionPage(utf8(u8"４１０６")), true},
        // Nothing published is not an update: an unreachable page, a page in another
        // layout, markers around nothing.
        {"no page", Bytes{}, false},
        {"no markers", "<html><body>4107</body></html>", false},
        {"right marker missing", "title content-title\">4107", false},
        {"empty version", versionPage(""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRuntime runtime;
        // An empty page is not served at all, so httpReadFile answers empty Bytes, as it does for
        // an unreachable page.
        if (!c.page.empty())
            runtime.files[versionPageAddress] = c.page;
        // A single scripted No, so any question is declined and the run goes on to the on-top
        // write and the hotkey.
        runtime.boxAnswers = {boxNo};
        hotkeyId = 0;
        runStartupChecks(runtime);
        TextArray expected{readVersion};
        if (c.asks)
            expected.push_back(question);
        EXPECT_EQ(runtime.log, withOnTopAndHotkey(expected));
        // 33001 is RecordingRuntime's default hotkeyResult, so this shows the registration's
        // result is stored in hotkeyId.
        EXPECT_EQ(hotkeyId, 33001);
    }
}

TEST(StartupChecks, AnyAnswerButYesKeepsTheProgramRunning) {
    // boxYes is not in the list: each of these answers must leave only the read and the question
    // before the usual ending.
    for (int answer : {boxOk, boxCancel, boxAbort, boxRetry, boxIgnore, boxNo}) {
        SCOPED_TRACE(answer);
        RecordingRuntime runtime;
        runtime.files[versionPageAddress] = versionPage("4107");
        runtime.boxAnswers = {answer};
        runStartupChecks(runtime);
        EXPECT_EQ(runtime.log, withOnTopAndHotkey({readVersion, question}));
    }
}

TEST(StartupChecks, YesOpensTheDownloadLinkAndClosesAfterTheHandler) {
    struct Case {
        const char* name;
        Bytes page;
        Text opened; // GBK
    };
    const Case cases[] = {
        {"plain link", versionPage("4107", "http://dl.example.test/quorvel.exe"),
         "http://dl.example.test/quorvel.exe"},
        // The second reading goes through the encoding converter: UTF-8 becomes GBK.
        {"link with Chinese", versionPage("4107", utf8(u8"http://dl.example.test/新版.exe")),
         "http://dl.example.test/新版.exe"},
        // Characters GBK lacks elsewhere on the page do not cost the link.
        {"footer GBK lacks",
         versionPage("4107", "http://dl.example.test/q.exe") +
             utf8(u8"<footer>\u00A9 2014 Dravik \u2022 \u00AE\u2122\u00A0</footer>"),
         "http://dl.example.test/q.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRuntime runtime;
        runtime.files[versionPageAddress] = c.page;
        runtime.boxAnswers = {boxYes};
        runStartupChecks(runtime);
        // After Yes, the page is read a second time and converted before the link is opened;
        // destroying MainWindow comes last, and no exit line is logged.
        EXPECT_EQ(runtime.log,
                  withOnTopAndHotkey({readVersion, question, readVersion, "convert UTF-8 GBK",
                                      "open " + c.opened, "destroy MainWindow"}));
    }
}

TEST(StartupChecks, YesWithoutALinkTheBrowserTakesTellsTheUserAndRunsOn) {
    struct Case {
        const char* name;
        Bytes page;
        bool browserTakes;
        TextArray opened; // what reached openInBrowser
    };
    const Case cases[] = {
        // The pattern wants exactly one space before <p> and one before </div>.
        {"link in another layout",
         "title content-title\">4107</h2><div class=\"clearfix\"><p>http://x</p></div>",
         true,
         {}},
        {"empty link", versionPage("4107", ""), true, {}},
        {"link refused",
         versionPage("4107", "file:///etc/passwd"),
         false,
         {"open file:///etc/passwd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRuntime runtime;
        runtime.files[versionPageAddress] = c.page;
        runtime.boxAnswers = {boxYes};
        runtime.browserTakes = c.browserTakes;
        hotkeyId = 0;
        runStartupChecks(runtime);
        // This path also reads the page again and converts it; an open line appears only when
        // openInBrowser was reached, then comes the no-download box, and the run carries on to the
        // hotkey.
        TextArray expected{readVersion, question, readVersion, "convert UTF-8 GBK"};
        expected.insert(expected.end(), c.opened.begin(), c.opened.end());
        expected.push_back(noDownload);
        EXPECT_EQ(runtime.log, withOnTopAndHotkey(expected));
        EXPECT_EQ(hotkeyId, 33001);
    }
}

TEST(StartupChecks, AFailedHotkeyRegistrationLeavesTheIdentifierZero) {
    RecordingRuntime runtime;
    runtime.files[versionPageAddress] = versionPage(versionMarker);
    // The registration returns 0, and hotkeyId starts nonzero, to show that the value is
    // overwritten with 0 rather than left as it was.
    runtime.hotkeyResult = 0;
    hotkeyId = 12345;
    runStartupChecks(runtime);
    EXPECT_EQ(runtime.log, withOnTopAndHotkey({readVersion}));
    EXPECT_EQ(hotkeyId, 0);
}

} // namespace
