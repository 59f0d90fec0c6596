#pragma once

#include <functional>

#include <webkit2/webkit2.h>

// WebKit's sandbox for the web processes: bubblewrap gives each one a file system of system
// folders only (no home, no /tmp), no network of its own and no other processes, and
// xdg-dbus-proxy filters what it may say on the session bus.

// What the user is told when the web content has to run without the sandbox.
inline constexpr char unconfinedWebMessage[] =
    "无法启用网页沙箱：本机不能运行 bubblewrap（未安装，或系统禁止了非特权用户命名空间）。\n"
    "网页和 Flash 影片将不受隔离地运行，可以读写您的所有文件。\n"
    "安装 bubblewrap 和 xdg-dbus-proxy 并允许用户命名空间后，重新启动本程序即可启用沙箱。";

// True when WebKit's sandbox can run here: bubblewrap makes its namespaces and xdg-dbus-proxy
// is installed. Tried once, by running bubblewrap; later calls give the same answer.
bool webSandboxUsable();

// Puts the web processes of `context` in WebKit's sandbox where it can run. Where it cannot,
// WebKit would end the whole program at the first view, so the content runs unconfined and
// `tellUnconfined` runs, once. Unconfined and untold when the user asked WebKit for that
// (WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS). Call before the context's first view exists;
// calling again does nothing.
void prepareWebSandbox(WebKitWebContext* context, const std::function<void()>& tellUnconfined);
