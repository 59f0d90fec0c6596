/*
 * Implements a window runtime that creates no window. Each method that stands for an effect
 * appends one text line to `log`. Queries answer from the public fields a test fills beforehand:
 * properties, files, boxAnswers, settings, monitors and the flags. Tests compare the whole log
 * with an expected list, so the exact wording and spacing of every line built here is part of what
 * they check. writeProperty also stores its value, so a later readProperty returns it.
 */
#include "tests/app/RecordingRuntime.h"

#include <string>

#include "text/CodePageConversion.h"

namespace {

// Renders a property value for a log line: an int becomes its decimal digits, and any other value
// is read as Text and used as it stands, so 1 logs as "1" and an address logs as written.
Text describe(const PropertyValue& value) {
    if (const int* number = std::get_if<int>(&value))
        return std::to_string(*number);
    return std::get<Text>(value);
}

} // namespace

// Each enumerator gets its own spelling, which log lines such as "destroy MainWindow" and the
// tests' expectations rely on; a value outside the listed cases falls out of the switch and gives
// "?".
Text controlName(Control control) {
    switch (control) {
    case Control::MainWindow:
        return "MainWindow";
    case Control::AddressBar:
        return "AddressBar";
    case Control::AddressLabel:
        return "AddressLabel";
    case Control::AddressEdit:
        return "AddressEdit";
    case Control::PlayButton:
        return "PlayButton";
    case Control::BarOverlay:
        return "BarOverlay";
    case Control::PlayerView:
        return "PlayerView";
    }
    return "?";
}

void RecordingRuntime::loadWindow(const WindowForm&) {
    log.push_back("loadWindow");
}

void RecordingRuntime::runMessageLoop() {
    log.push_back("runMessageLoop");
}

PropertyValue RecordingRuntime::readProperty(Control target, int number) {
    // Lookup is by the (control, property number) pair and uses find, so reading an unwritten pair
    // inserts nothing and yields int 0 rather than an empty Text.
    auto found = properties.find({target, number});
    return found == properties.end() ? PropertyValue{0} : found->second;
}

void RecordingRuntime::writeProperty(Control target, int number, const PropertyValue& value) {
    // Logs before storing; for example, writing 1 to MainWindow property 29 logs "write
    // MainWindow.29 1", and the stored value is what later reads return.
    log.push_back("write " + controlName(target) + "." + std::to_string(number) + " " +
                  describe(value));
    properties[{target, number}] = value;
}

int RecordingRuntime::clientWidth(Control) {
    // The same fixed client size is given whatever control is asked for.
    return 680;
}

int RecordingRuntime::clientHeight(Control) {
    return 460;
}

// Distinct, recognisable handles: 100 plus the control's place in the enumeration.
WindowHandle RecordingRuntime::windowHandle(Control target) {
    // The startup tests expect this to give 100 for MainWindow and 102 for AddressLabel in their
    // hotkey line.
    return 100 + static_cast<WindowHandle>(target);
}

void RecordingRuntime::destroyWindow(Control window) {
    log.push_back("destroy " + controlName(window));
}

int RecordingRuntime::messageBox(const Text& text, int style, const Text& title) {
    // Style comes first, then title, then text, each after one space, so an empty title leaves two
    // spaces in the line.
    log.push_back("box " + std::to_string(style) + " " + title + " " + text);
    // With no scripted answer left, every box answers boxOk, so tests that script no boxes still
    // run on; scripted answers are used first in, first out, one per box.
    if (boxAnswers.empty())
        return boxOk;
    int answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
}

void RecordingRuntime::exitProgram(int code) {
    log.push_back("exit " + std::to_string(code));
}

int RecordingRuntime::registerHotkey(WindowHandle window, WindowHandle receiver, int modifiers,
                                     int key) {
    log.push_back("hotkey " + std::to_string(window) + " " + std::to_string(receiver) + " " +
                  std::to_string(modifiers) + " " + std::to_string(key));
    // Tests set hotkeyResult to 0 to check how the caller handles a registration that returns 0.
    return hotkeyResult;
}

bool RecordingRuntime::isOnline() {
    return online;
}

bool RecordingRuntime::openInBrowser(const Text& address) {
    log.push_back("open " + address);
    return browserTakes;
}

Bytes RecordingRuntime::httpReadFile(const Text& address) {
    log.push_back("read " + address);
    auto found = files.find(address);
    // An address that is not in `files` gives empty Bytes, the same as a page that cannot be
    // reached.
    return found == files.end() ? Bytes{} : found->second;
}

Bytes RecordingRuntime::convertEncoding(const Bytes& bytes, const Text& from, const Text& to) {
    log.push_back("convert " + from + " " + to);
    // Only this exact pair is converted; any other pair still gets its log line but returns empty
    // Bytes.
    if (from != "UTF-8" || to != "GBK")
        return {};
    // Decodes the bytes as code page 65001 into UTF-16, then encodes them into code page 936.
    return toBytes(utf16ToCodePage(codePageToUtf16(bytes, 65001), 936));
}

std::vector<ScreenArea> RecordingRuntime::monitorWorkAreas() {
    return monitors;
}

void RecordingRuntime::setWindowOpacity(Control, int percent) {
    log.push_back("opacity " + std::to_string(percent));
}

SettingValues RecordingRuntime::readSettings() {
    return settings;
}

bool RecordingRuntime::writeSettings(const SettingValues& values) {
    Text line = "settings";
    // Names come in the order SettingValues iterates, which the tests expect to be sorted, e.g.
    // "settings opacity=80 remember=0".
    for (const auto& [name, value] : values)
        line += " " + name + "=" + value;
    // A refused write is still logged, with " refused" at the end, and leaves `settings`
    // unchanged, so a later readSettings returns the old values; the return value tells the caller
    // which case happened.
    log.push_back(settingsWritable ? line : line + " refused");
    if (settingsWritable)
        settings = values;
    return settingsWritable;
}
