/*
 * Reads and writes the user's settings as a key file in the application-data folder, with
 * name=value lines under one window section. The program keeps text in GBK and the file keeps it
 * in UTF-8, with values escaped as the Linux build's key files escape them. Writing goes to a
 * temporary file first, which is then renamed over the old one.
 */
#include "platform/window/win32/SettingsFileWin32.h"

#include <windows.h>

#include <shlobj.h>

#include "platform/window/win32/WideTextWin32.h"

namespace {

constexpr char section[] = "[window]";

// The user's application-data folder: the APPDATA variable, else the shell's answer.
std::wstring applicationDataFolder() {
    wchar_t folder[MAX_PATH] = {};
    // The call returns 0 when the variable is unset and the needed size when it does not fit, so
    // only a length under MAX_PATH is a whole path.
    DWORD length = GetEnvironmentVariableW(L"APPDATA", folder, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        return folder;
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return folder;
    return {};
}

std::wstring settingsFolder() {
    std::wstring folder = applicationDataFolder();
    return folder.empty() ? folder : folder + L"\\Quorvel";
}

// A value as the Linux build's key files escape it, and back.
std::string escapeValue(const std::string& value) {
    std::string escaped;
    for (std::size_t index = 0; index < value.size(); ++index) {
        char c = value[index];
        // Only a leading space is escaped, because reading trims the value: a value starting with
        // a space, such as " a", is written as \sa.
        if (c == ' ' && index == 0)
            escaped += "\\s";
        else if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return escaped;
}

std::string unescapeValue(const std::string& value) {
    std::string plain;
    for (std::size_t index = 0; index < value.size(); ++index) {
        char c = value[index];
        // A backslash at the very end is kept as it is. Any escape other than s, n, t and r yields
        // the character after the backslash, so a doubled backslash gives one.
        if (c != '\\' || index + 1 == value.size()) {
            plain += c;
            continue;
        }
        char next = value[++index];
        plain += next == 's'   ? ' '
                 : next == 'n' ? '\n'
                 : next == 't' ? '\t'
                 : next == 'r' ? '\r'
                               : next;
    }
    return plain;
}

std::string trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    // For example, two spaces, "a b" and a carriage return become "a b"; a line of only spaces,
    // tabs and carriage returns becomes empty.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool readFile(const std::wstring& path, std::string& content) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char buffer[4096];
    DWORD read = 0;
    bool ok = true;
    // A settings file is a few lines; one that grows past a megabyte is not ours.
    while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr)) && read > 0 &&
           content.size() < (1u << 20))
        content.append(buffer, read);
    CloseHandle(file);
    return ok;
}

bool writeFile(const std::wstring& path, const std::string& content) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // Success needs every byte written and flushed to disk; the handle is closed in every case.
    bool ok =
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
        written == content.size() && FlushFileBuffers(file);
    return CloseHandle(file) && ok;
}

} // namespace

std::wstring settingsFilePath() {
    std::wstring folder = settingsFolder();
    return folder.empty() ? folder : folder + L"\\settings.ini";
}

SettingValues readSettingsFile() {
    SettingValues values;
    std::string content;
    // A missing folder or an unreadable file gives no settings rather than an error.
    if (settingsFilePath().empty() || !readFile(settingsFilePath(), content))
        return values;
    bool inSection = false;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = trimmed(content.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Any other section header ends the window section, so the keys under it are skipped.
            inSection = line == section;
            continue;
        }
        std::size_t equals = line.find('=');
        if (!inSection || equals == std::string::npos)
            continue;
        Text name = convertCodePages(trimmed(line.substr(0, equals)), "UTF-8", "GBK");
        // The value is trimmed before it is unescaped, so only an escaped leading space survives;
        // a repeated name keeps its last value.
        values[name] =
            convertCodePages(unescapeValue(trimmed(line.substr(equals + 1))), "UTF-8", "GBK");
    }
    return values;
}

bool writeSettingsFile(const SettingValues& values) {
    std::wstring folder = settingsFolder();
    // Only the last folder level is created; the application-data folder itself must already
    // exist.
    if (folder.empty() ||
        (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS))
        return false;
    std::string content = std::string(section) + "\n";
    for (const auto& [name, value] : values)
        content += convertCodePages(name, "GBK", "UTF-8") + "=" +
                   escapeValue(convertCodePages(value, "GBK", "UTF-8")) + "\n";
    std::wstring path = settingsFilePath();
    // The process id keeps two running copies from writing to the same temporary file.
    std::wstring temporary = path + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    // The new content is complete on disk before it replaces the old file.
    if (writeFile(temporary, content) &&
        MoveFileExW(temporary.c_str(), path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(temporary.c_str());
    return false;
}
