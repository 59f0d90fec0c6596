/*
 * Feeds synthetic keyboard and mouse input through SendInput, so events reach windows through the
 * system queue as real input would. Each helper builds its whole sequence and sends it in a single
 * call, which keeps the events together. closeMenuWhenShown runs on its own thread so that the
 * test thread can keep pumping messages while a modal menu is open.
 */
#include "tests/platform/window/win32/DesktopInputWin32.h"

#include <iterator>
#include <vector>

#include "tests/support/Wait.h"

void pressKeys(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    // Key-ups go in reverse order; for example, {Shift, F10} becomes Shift down, F10 down, F10 up,
    // Shift up.
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void pressKey(WORD key) {
    pressKeys({key});
}

void rightClick(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    INPUT inputs[3] = {};
    for (INPUT& input : inputs)
        input.type = INPUT_MOUSE;
    // Absolute places count the screen from 0 to 65535.
    inputs[0].mi.dx =
        ((place.left + place.right) / 2) * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    inputs[0].mi.dy =
        ((place.top + place.bottom) / 2) * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    inputs[2].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    SendInput(3, inputs, sizeof(INPUT));
}

std::thread closeMenuWhenShown(std::atomic<bool>& shown) {
    return std::thread([&shown] {
        HWND menu = nullptr;
        waitUntil(
            [&] {
                // "#32768" is the system's popup menu window class.
                menu = FindWindowW(L"#32768", nullptr);
                return menu && IsWindowVisible(menu);
            },
            10000);
        // Checked again because waitUntil may have timed out; in that case `shown` stays false.
        // The caller must keep `shown` alive until it joins the thread.
        if (!menu || !IsWindowVisible(menu))
            return;
        shown = true;
        pressKey(VK_ESCAPE);
    });
}
