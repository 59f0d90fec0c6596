/*
 * Helpers that let a GTK test inspect a WebKitWebView while the main loop keeps running: a
 * snapshot of what it shows, the colour of one pixel, and the value of a script. The two
 * asynchronous requests share one pattern. The caller allocates an Answer through a shared pointer
 * and gives the callback a heap copy of that pointer. It then lets events run in awaitAnswer until
 * the callback marks the answer finished. Because the callback owns its own reference, a reply
 * that arrives after a timeout still writes into live memory.
 */
#include "tests/platform/window/gtk/flash/ViewProbe.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "tests/platform/window/gtk/EventWait.h"

namespace {

// What the view's answer leaves for the waiting test. Shared with the callback, which may come
// after the test has given up waiting.
template <typename Value> struct Answer {
    // Set by the callback as its last step, after `value` is filled; awaitAnswer polls it between
    // events.
    bool finished = false;
    Value value{};
};

template <typename Value> using SharedAnswer = std::shared_ptr<Answer<Value>>;

// Lets events run until the answer comes; on timeout fails the test and cancels the request.
template <typename Value>
bool awaitAnswer(const SharedAnswer<Value>& answer, GCancellable* cancellable, const char* what) {
    // On timeout the request is cancelled, but its callback may still run later; that is why the
    // answer is shared rather than living on this stack.
    bool finished = runEventsUntil([&] { return answer->finished; }, viewAnswerMs);
    if (!finished) {
        ADD_FAILURE() << "the view did not answer " << what << " within " << viewAnswerMs << " ms";
        g_cancellable_cancel(cancellable);
    }
    // Released on both paths, so callers must not use `cancellable` after this call.
    g_object_unref(cancellable);
    return finished;
}

// Owns the image until viewSnapshot takes it. If the test gave up and the snapshot arrives later,
// the image is destroyed when the last reference to the answer goes.
struct Snapshot {
    cairo_surface_t* image = nullptr;
    ~Snapshot() {
        if (image)
            cairo_surface_destroy(image);
    }
};

} // namespace

cairo_surface_t* viewSnapshot(WebKitWebView* view) {
    auto answer = std::make_shared<Answer<Snapshot>>();
    GCancellable* cancellable = g_cancellable_new();
    webkit_web_view_get_snapshot(
        view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<SharedAnswer<Snapshot>> answer(
                static_cast<SharedAnswer<Snapshot>*>(data));
            (*answer)->value.image =
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            (*answer)->finished = true;
        },
        new SharedAnswer<Snapshot>(answer));
    if (!awaitAnswer(answer, cancellable, "a snapshot"))
        return nullptr;
    // Taking the image leaves null behind, so the Snapshot destructor does not destroy what the
    // caller now owns.
    return std::exchange(answer->value.image, nullptr);
}

std::uint32_t pixelAt(cairo_surface_t* image, double x, double y) {
    cairo_surface_flush(image);
    int width = cairo_image_surface_get_width(image);
    int height = cairo_image_surface_get_height(image);
    // Fractions map 0 to the first pixel and 1 to the last; for example, x = 0.5 on a
    // 100-pixel-wide image gives column 49.
    int column = static_cast<int>(x * (width - 1));
    int row = static_cast<int>(y * (height - 1));
    const unsigned char* line =
        cairo_image_surface_get_data(image) + row * cairo_image_surface_get_stride(image);
    std::uint32_t argb;
    // Reads one 32-bit native-endian pixel, as cairo's ARGB32 format stores it; memcpy avoids an
    // unaligned read.
    std::memcpy(&argb, line + 4 * column, sizeof argb);
    // Drops the alpha byte and leaves 0xRRGGBB.
    return argb & 0xffffff;
}

bool sameColour(std::uint32_t a, std::uint32_t b, int tolerance) {
    // Shifts 0, 8 and 16 pick out blue, green and red. For example, 0x102030 against 0x182030
    // differs by 8 in red only, which is still the same colour at the default tolerance.
    for (int shift : {0, 8, 16}) {
        int difference =
            static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        if (std::abs(difference) > tolerance)
            return false;
    }
    return true;
}

std::string evaluateScript(WebKitWebView* view, const std::string& script) {
    auto answer = std::make_shared<Answer<std::string>>();
    GCancellable* cancellable = g_cancellable_new();
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<SharedAnswer<std::string>> answer(
                static_cast<SharedAnswer<std::string>*>(data));
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (value) {
                char* text = jsc_value_to_string(value);
                (*answer)->value = text;
                g_free(text);
                g_object_unref(value);
            } else {
                (*answer)->value = std::string("error: ") + error->message;
                g_error_free(error);
            }
            (*answer)->finished = true;
        },
        new SharedAnswer<std::string>(answer));
    if (!awaitAnswer(answer, cancellable, "a script"))
        return "error: no answer";
    return answer->value;
}
