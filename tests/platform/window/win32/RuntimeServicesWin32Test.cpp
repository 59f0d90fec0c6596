// The Windows runtime's services beyond the window: code pages, the settings file and message
// boxes, on the system's own functions under Wine.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/window/win32/RuntimeWin32.h"
#include "platform/window/win32/SettingsFileWin32.h"
#include "tests/support/Wait.h"

namespace {

WindowRuntime& runtime() {
    return initRuntime();
}

TEST(RuntimeServicesWin32Test, ConvertEncodingBetweenTheProgramsCharacterSets) {
    struct Row {
        const char* from;
        const char* to;
        Bytes input, output;
    };
    const Row rows[] = {
        {"UTF-8", "GBK", "\xe6\x95\x99\xe7\xa8\x8b", "教程"},
        {"GBK", "UTF-8", "教程 a", "\xe6\x95\x99\xe7\xa8\x8b a"},
        {"utf-8", "gbk", "x", "x"}, // names in any case
        // Hangul is not in GBK: '?' for each character the target lacks, the rest kept.
        {"UTF-8", "GBK",
         "a\xed\x95\x9c"
         "b",
         "a?b"},
        {"UTF-8", "UTF-8", "", ""},
        {"UTF-8", "Big5", "x", ""}, // a name the program does not use
        {"latin1", "GBK", "x", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(runtime().convertEncoding(row.input, row.from, row.to), row.output)
            << row.from << " -> " << row.to << ": " << row.input;
}

std::string fileText(const std::filesystem::path& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

TEST(RuntimeServicesWin32Test, SettingsLiveInApplicationDataAsTheLinuxFileHasThem) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("quorvel-settings-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    SetEnvironmentVariableW(L"APPDATA", folder.wstring().c_str());
    std::filesystem::path file = folder / "Quorvel" / "settings.ini";
    EXPECT_EQ(std::filesystem::path(settingsFilePath()), file);
    EXPECT_TRUE(runtime().readSettings().empty());

    SettingValues written{{"remember", "1"}, {"left", "-30"}, {"opacity", "80"}};
    ASSERT_TRUE(runtime().writeSettings(written));
    EXPECT_EQ(fileText(file), "[window]\nleft=-30\nopacity=80\nremember=1\n");
    EXPECT_EQ(runtime().readSettings(), written);
    // Replaced whole, through a temporary file that does not stay.
    ASSERT_TRUE(runtime().writeSettings({{"opacity", "60"}}));
    EXPECT_EQ(runtime().readSettings(), (SettingValues{{"opacity", "60"}}));
    for (const auto& entry : std::filesystem::directory_iterator(folder / "Quorvel"))
        EXPECT_EQ(entry.path().filename(), "settings.ini");

    // A file as GLib writes and a person edits it: comments, spaces, other sections.
    std::ofstream(file, std::ios::binary)
        << "# kept\r\n[other]\nleft=1\n\n[window]\nwidth = 700\nremember=1\nbroken line\n";
    EXPECT_EQ(runtime().readSettings(), (SettingValues{{"width", "700"}, {"remember", "1"}}));
    std::filesystem::remove_all(folder);
}

struct ShownBox {
    std::wstring title;
    std::vector<std::wstring> texts; // the box's static texts, the message among them
    bool owned = true, layered = true;
};

BOOL CALLBACK addStaticText(HWND child, LPARAM texts) {
    wchar_t name[32] = {}, text[256] = {};
    GetClassNameW(child, name, 32);
    if (lstrcmpiW(name, L"Static") == 0 && GetWindowTextW(child, text, 256) > 0)
        reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(text);
    return TRUE;
}

// Waits on its own thread for the message box titled `title`, reads it, then presses the
// button `button` (IDOK, IDNO, ...) as a click would.
std::thread answerBox(const std::wstring& title, int button, ShownBox& shown) {
    return std::thread([title, button, &shown] {
        HWND box = nullptr;
        waitUntil([&] { return (box = FindWindowW(L"#32770", title.c_str())) != nullptr; }, 20000);
        if (!box)
            return;
        shown.title = title;
        shown.owned = GetWindow(box, GW_OWNER) != nullptr;
        shown.layered = (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
        EnumChildWindows(box, addStaticText, reinterpret_cast<LPARAM>(&shown.texts));
        PostMessageW(GetDlgItem(box, button), BM_CLICK, 0, 0);
    });
}

TEST(RuntimeServicesWin32Test, MessageBoxesAreTheSystemsWithTheirAnswers) {
    struct Row {
        Text text, title;
        int style;
        std::wstring shownTitle, shownText;
        int button, answer;
    };
    const Row rows[] = {
        {"未检测到网络…", "无网络：", BoxStyle::ok | BoxStyle::iconStop,
         L"\u65e0\u7f51\u7edc\uff1a", L"\u672a\u68c0\u6d4b\u5230\u7f51\u7edc\u2026", IDOK, boxOk},
        // No title: the system's own word for a notice.
        {"a", "", BoxStyle::okCancel, L"\u4fe1\u606f\uff1a", L"a", IDCANCEL, boxCancel},
        {"b", "Dravik提示：", BoxStyle::yesNo | BoxStyle::iconQuestion, L"Dravik\u63d0\u793a\uff1a",
         L"b", IDNO, boxNo},
        {"c", "Dravik提示：", BoxStyle::yesNo | BoxStyle::systemModal, L"Dravik\u63d0\u793a\uff1a",
         L"c", IDYES, boxYes},
    };
    for (const Row& row : rows) {
        ShownBox shown;
        std::thread answering = answerBox(row.shownTitle, row.button, shown);
        int answer = runtime().messageBox(row.text, row.style, row.title);
        answering.join();
        EXPECT_EQ(answer, row.answer) << row.text;
        EXPECT_EQ(shown.title, row.shownTitle) << row.text;
        EXPECT_NE(std::find(shown.texts.begin(), shown.texts.end(), row.shownText),
                  shown.texts.end())
            << row.text;
        EXPECT_FALSE(shown.owned) << row.text;
        EXPECT_FALSE(shown.layered) << row.text;
    }
}

TEST(RuntimeServicesWin32Test, OnlyWebAddressesReachTheDesktopsBrowser) {
    const char* record = std::getenv("QUORVEL_BROWSER_RECORD");
    ASSERT_NE(record, nullptr) << "run on wine_desktop.py's desktop";
    for (const char* refused : {"", "file:///C:/windows/win.ini", "C:\\windows\\notepad.exe",
                                "javascript:alert(1)", "ftp://127.0.0.1/", "http://127.0.0.1/\n"})
        EXPECT_FALSE(runtime().openInBrowser(refused)) << refused;

    const char address[] = "http://127.0.0.1:9/download?a=1&b=2";
    EXPECT_TRUE(runtime().openInBrowser(address));
    // Through the shell, Wine's browser and the desktop's opener, to the recording browser.
    EXPECT_TRUE(
        waitUntil([&] { return fileText(record).find(address) != std::string::npos; }, 30000));
    EXPECT_EQ(fileText(record), std::string(address) + "\n");
}

} // namespace
