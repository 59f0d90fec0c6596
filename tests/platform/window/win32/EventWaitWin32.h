#pragma once

#include <functional>

// Lets the window's messages run, as the program's message loop runs them, while a test waits
// for `done`, at most `timeoutMs`; returns done().
bool runEventsUntil(const std::function<bool()>& done, int timeoutMs);
