// Reads a program's top-level windows from outside, for the end-to-end tests under Wine:
//
//     window_reader.exe < titles
//
// reads one title a line (UTF-8) and answers each with one line of JSON: every visible
// top-level window titled exactly so, with its screen rectangle, whether it is topmost, and
// its child controls (class, identifier, text, visibility, screen rectangle). It stays until
// its input ends, so that polling costs no new Wine process each time. Wine's child controls are no
// X windows and a message box's texts are not on the accessibility bus, so the tests read them
// here, the way any other Windows program could.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A hung program must fail the test's step, not stall the reader.
constexpr UINT answerMilliseconds = 2000;

std::string utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

std::wstring wide(const std::string& bytes) {
    if (bytes.empty()) {
        return {};
    }
    int size =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        size);
    return text;
}

std::string quoted(const std::wstring& text) {
    std::string out = "\"";
    for (char c : utf8(text)) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The window's text as its own thread answers WM_GETTEXT: an edit box's content, not the
// name it was created with.
std::wstring textOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, answerMilliseconds,
                             &length)) {
        return {};
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, answerMilliseconds, &copied)) {
        return {};
    }
    text.resize(copied);
    return text;
}

std::wstring classOf(HWND window) {
    wchar_t name[256] = {};
    int length = GetClassNameW(window, name, 256);
    return std::wstring(name, static_cast<size_t>(length > 0 ? length : 0));
}

std::string rectangleOf(HWND window) {
    RECT area{};
    GetWindowRect(window, &area);
    char out[96];
    std::snprintf(out, sizeof out, "[%ld,%ld,%ld,%ld]", area.left, area.top, area.right,
                  area.bottom);
    return out;
}

std::string describeChild(HWND child) {
    return "{\"class\":" + quoted(classOf(child)) +
           ",\"id\":" + std::to_string(GetDlgCtrlID(child)) + ",\"text\":" + quoted(textOf(child)) +
           ",\"visible\":" + (IsWindowVisible(child) ? "true" : "false") +
           ",\"rect\":" + rectangleOf(child) + "}";
}

BOOL CALLBACK collectChild(HWND child, LPARAM into) {
    reinterpret_cast<std::vector<HWND>*>(into)->push_back(child);
    return TRUE;
}

std::string describe(HWND window) {
    std::vector<HWND> children;
    EnumChildWindows(window, collectChild, reinterpret_cast<LPARAM>(&children));
    std::string list;
    for (HWND child : children) {
        list += (list.empty() ? "" : ",") + describeChild(child);
    }
    bool topmost = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    return "{\"handle\":" + std::to_string(reinterpret_cast<uintptr_t>(window)) +
           ",\"topmost\":" + (topmost ? "true" : "false") + ",\"rect\":" + rectangleOf(window) +
           ",\"children\":[" + list + "]}";
}

struct Search {
    std::wstring title;
    std::vector<HWND> found;
};

BOOL CALLBACK collectTitled(HWND window, LPARAM into) {
    auto* search = reinterpret_cast<Search*>(into);
    // A top-level window's title is kept by the system: no message to a busy program.
    wchar_t title[512] = {};
    int length = GetWindowTextW(window, title, 512);
    if (IsWindowVisible(window) &&
        search->title == std::wstring(title, static_cast<size_t>(length))) {
        search->found.push_back(window);
    }
    return TRUE;
}

} // namespace

int main() {
    char line[1024];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        std::string title(line);
        while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) {
            title.pop_back();
        }
        Search search{wide(title), {}};
        EnumWindows(collectTitled, reinterpret_cast<LPARAM>(&search));
        std::string out = "[";
        for (HWND window : search.found) {
            out += (out.size() > 1 ? "," : "") + describe(window);
        }
        out += "]\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()),
                  &written, nullptr);
    }
    return 0;
}
