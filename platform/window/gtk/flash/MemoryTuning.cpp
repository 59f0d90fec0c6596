#include "platform/window/gtk/flash/FlashPlayer.h"

#include <string>

namespace {

// The first DRM render node, as WebKit would find it through EGL; empty without a GPU.
std::string firstRenderNode() {
    GDir* folder = g_dir_open("/dev/dri", 0, nullptr);
    if (!folder)
        return {};
    std::string first;
    while (const char* name = g_dir_read_name(folder)) {
        if (g_str_has_prefix(name, "renderD") && (first.empty() || first > name))
            first = name;
    }
    g_dir_close(folder);
    return first.empty() ? first : "/dev/dri/" + first;
}

} // namespace

void flashPrepareMemoryEnvironment() {
    // The views draw without OpenGL (hardware acceleration off), yet three probes would load
    // Mesa's driver, with LLVM, into this process only to learn what OpenGL there is: GTK's GLX
    // check at start, WebKit's DMA-BUF renderer and WebKit's search for a render node to hand
    // the web processes. Without a GPU that cost 28 MiB; the web process keeps its own display.
    flashSetForWebKit("GDK_GL", "disable");
    flashSetForWebKit("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
    // Read only where a view is accelerated; "/dev/null" says there is no GPU to hand over.
    std::string node = firstRenderNode();
    flashSetForWebKit("WEBKIT_WEB_RENDER_DEVICE_FILE", node.empty() ? "/dev/null" : node.c_str());

    // For the web and network processes only (this one has read its tunables already): glibc
    // raises its mmap threshold after each large block freed, up to 32 MiB, so the blocks of a
    // movie that ended stayed in the heap. A fixed threshold at glibc's own starting value gives
    // them back when they are freed; without it the web process grew 17 MiB over 30 movies.
    flashSetForWebKit("GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=131072");
}
