#pragma once

#include <filesystem>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/window/win32/RuntimeWin32.h"

// The runtime that the program's main window runs on.
Win32WindowRuntime& runtime();

// The main window's form loaded as the program loads it, on the Windows runtime under Wine,
// each test as a new user (a fresh %APPDATA%); the start-up checks replaced by what they do last
// without the network, and the edit box's keys, the bar's menus and the closing recorded.
class RuntimeWin32Test : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the main window's form as the program does, with the settings saved so far.
    void load();
    // Closes the window as destroyWindow does and waits until it is gone.
    void close();
    // The window's frame on the screen.
    RECT frame();
    // Sizes the window so that its client area is `width` pixels wide.
    void setClientWidth(int width);

    std::filesystem::path applicationData;
    int closings = 0;
    int menus = 0; // the bar's context menu asked for
    std::vector<int> keys;
    bool openAfterQueuing = false;
};
