#pragma once

#include <string>

#include "platform/window/WindowRuntime.h"

// The user's settings in a GLib key file: $XDG_CONFIG_HOME/quorvel/settings.ini (~/.config
// when XDG_CONFIG_HOME is unset or not an absolute path), looked up afresh on every call.

std::string settingsFilePath();

// The settings the file holds; empty when it is missing or is not a key file of ours.
SettingValues readSettingsFile();

// Replaces the file with `values`, making its folder when needed: a temporary file, then a
// rename, so that a reader never meets half a file. False when it could not be written.
bool writeSettingsFile(const SettingValues& values);
