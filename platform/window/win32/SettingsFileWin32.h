#pragma once

#include <string>

#include "platform/window/WindowRuntime.h"

// The user's settings in %APPDATA%\Quorvel\settings.ini, in the Linux build's format: a
// [window] section of name=value lines in UTF-8.

// The file's path; empty when the user's application-data folder is unknown.
std::wstring settingsFilePath();

// The [window] section's values; empty when the file is missing or unreadable.
SettingValues readSettingsFile();

// Writes the values as the whole file: a temporary file beside it, then moved over it. False
// when that failed; the old file then stays as it was.
bool writeSettingsFile(const SettingValues& values);
