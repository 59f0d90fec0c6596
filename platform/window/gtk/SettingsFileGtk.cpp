/*
 * Keeps the settings as string keys in one group of a GLib key file, converting every key and
 * value between GBK Text and UTF-8 at the boundary. Each call builds the path anew from
 * configFolder(), so a changed XDG_CONFIG_HOME applies at once.
 */
#include "platform/window/gtk/SettingsFileGtk.h"

#include <cstdlib>
#include <memory>

#include <glib.h>
#include <glib/gstdio.h>

#include "platform/window/gtk/Utf8CrossingGtk.h"

namespace {

// Only this group is read; keys of other groups are dropped on write, because writing starts from
// an empty key file.
constexpr char group[] = "window";

using KeyFile = std::unique_ptr<GKeyFile, decltype(&g_key_file_unref)>;

std::string configFolder() {
    // Read here, not through GLib, which keeps the first answer for the whole process.
    const char* folder = std::getenv("XDG_CONFIG_HOME");
    // An empty or relative value falls back to the home folder, e.g. XDG_CONFIG_HOME=config gives
    // ~/.config.
    if (folder && folder[0] == '/')
        return folder;
    return std::string(g_get_home_dir()) + "/.config";
}

} // namespace

std::string settingsFilePath() {
    return configFolder() + "/quorvel/settings.ini";
}

SettingValues readSettingsFile() {
    SettingValues values;
    KeyFile file(g_key_file_new(), g_key_file_unref);
    // A missing or unparsable file gives an empty map; the error is not kept.
    if (!g_key_file_load_from_file(file.get(), settingsFilePath().c_str(), G_KEY_FILE_NONE,
                                   nullptr))
        return values;
    gchar** names = g_key_file_get_keys(file.get(), group, nullptr, nullptr);
    for (gchar** name = names; name && *name; ++name) {
        gchar* value = g_key_file_get_string(file.get(), group, *name, nullptr);
        // A key whose value cannot be read as a string is skipped.
        if (value)
            values[textFromUtf8(*name)] = textFromUtf8(value);
        g_free(value);
    }
    g_strfreev(names);
    return values;
}

bool writeSettingsFile(const SettingValues& values) {
    // 0700 keeps newly made folders private to the user; a folder that already exists passes.
    if (g_mkdir_with_parents((configFolder() + "/quorvel").c_str(), 0700) != 0)
        return false;
    KeyFile file(g_key_file_new(), g_key_file_unref);
    for (const auto& [name, value] : values)
        g_key_file_set_string(file.get(), group, utf8FromText(name).c_str(),
                              utf8FromText(value).c_str());
    // Writes a temporary file beside it and renames it over the old one.
    return g_key_file_save_to_file(file.get(), settingsFilePath().c_str(), nullptr);
}
