#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include <ole2.h>

#include "platform/window/win32/BrowserHostWin32.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/MessageWait.h"
#include "tests/support/Services.h"

namespace {

constexpr int deadlineMs = 30000;

// NavigateError statuses that Wine gives.
constexpr long classNotRegistered = static_cast<long>(0x80040154); // REGDB_E_CLASSNOTREG
constexpr long cannotInstantiateObject =
    static_cast<long>(0x800C0010);                              // INET_E_CANNOT_INSTANTIATE_OBJECT
constexpr long downloadFailure = static_cast<long>(0x800C0008); // INET_E_DOWNLOAD_FAILURE

std::wstring wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

struct Failure {
    std::wstring address;
    long status;
};

// Whether any connection to `server` received a request line starting with `start`; each
// path is asked for once, and the control may reuse a connection.
bool requested(const LoopbackServer& server, const std::string& start) {
    for (int index = 0; index < server.connectionCount(); ++index) {
        const std::string received = server.received(index);
        if (received.starts_with(start) || received.find("\r\n" + start) != std::string::npos)
            return true;
    }
    return false;
}

SIZE windowSize(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    return {place.right - place.left, place.bottom - place.top};
}

// A shown top-level window with the child window that the control fills, as the runtime
// makes them, on a thread with OLE initialised.
class BrowserHostTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = L"BrowserHostTestWindow";
        RegisterClassW(&windowClass);
        top = CreateWindowExW(0, windowClass.lpszClassName, L"Browser host test",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
        ASSERT_NE(top, nullptr) << "no window: Wine needs a display (with-display.sh)";
        area = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 680,
                               460, top, nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(area, nullptr);
        host.navigationFailed = [this](const std::wstring& address, long status) {
            failures.push_back({address, status});
        };
    }
    void TearDown() override {
        host.destroy();
        if (top)
            DestroyWindow(top);
        OleUninitialize();
    }

    // The first failure reported for `address`, waiting for it while the deadline lasts.
    std::optional<Failure> failureFor(const std::wstring& address) {
        std::optional<Failure> found;
        waitPumpingMessages(
            [&] {
                for (const Failure& failure : failures)
                    if (failure.address == address)
                        found = failure;
                return found.has_value();
            },
            deadlineMs);
        return found;
    }

    // The control's own window inside ours; null when there is none.
    HWND controlWindow() const { return GetWindow(area, GW_CHILD); }

    HWND top = nullptr;
    HWND area = nullptr;
    BrowserHost host;
    std::vector<Failure> failures;
};

} // namespace

TEST_F(BrowserHostTest, NavigationRequestsThePageAndReportsFailures) {
    LoopbackServer server(serveRoutes({
        {"/player.html",
         httpResponse("<html><body>player</body></html>", "Content-Type: text/html\r\n")},
        {"/v.swf", httpResponse(std::string("FWS\x0a\x10\0\0\0", 8),
                                "Content-Type: application/x-shockwave-flash\r\n")},
        {"/moved", httpResponse("", "Location: /player.html\r\n", "302 Found")},
    }));
    ASSERT_TRUE(host.create(area));
    const std::wstring refused = L"http://127.0.0.1:" + std::to_wstring(refusedPort()) + L"/gone";

    // Wine has no HTML engine here: the page is requested, then the document cannot be made
    // (REGDB_E_CLASSNOTREG with mshtml switched off, as scripts/test-windows.sh does;
    // INET_E_CANNOT_INSTANTIATE_OBJECT with mshtml but without Wine Gecko), so every page
    // fails and the control stays blank. NavigateComplete2 never comes.
    const std::vector<long> noDocument = {classNotRegistered, cannotInstantiateObject};
    struct Case {
        const char* name;
        std::wstring address;
        const char* request;              // the request line's start; empty: none expected
        std::optional<bool> windowsFails; // unset: the installed Flash control decides
        std::vector<long> wineStatuses;   // empty: Wine reports no failure
    };
    const Case cases[] = {
        {"page", wide(server.url("/player.html")), "GET /player.html ", false, noDocument},
        // No handler for the movie's type under Wine either, and no download box.
        {"movie", wide(server.url("/v.swf")), "GET /v.swf ", std::nullopt, {classNotRegistered}},
        // Reported with the address asked for, not the one redirected to.
        {"redirect", wide(server.url("/moved")), "GET /moved ", false, noDocument},
        {"refused", refused, "", true, {downloadFailure}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        host.navigate(row.address);
        EXPECT_EQ(host.location(), row.address);
        if (*row.request) {
            EXPECT_TRUE(
                waitPumpingMessages([&] { return requested(server, row.request); }, deadlineMs));
        }
        const bool fails =
            runsUnderWine() ? !row.wineStatuses.empty() : row.windowsFails.value_or(false);
        if (!fails)
            continue; // a page that arrives may show another address (the redirect's)
        std::optional<Failure> failure = failureFor(row.address);
        ASSERT_TRUE(failure.has_value());
        if (runsUnderWine())
            EXPECT_NE(std::find(row.wineStatuses.begin(), row.wineStatuses.end(), failure->status),
                      row.wineStatuses.end())
                << std::hex << failure->status;
        else
            EXPECT_LT(failure->status, 0) << std::hex << failure->status;
        // Nothing else is shown: still the address asked for.
        EXPECT_EQ(host.location(), row.address);
    }
}

TEST_F(BrowserHostTest, ControlFillsItsWindowFollowsResizeAndGoesWithDestroy) {
    ASSERT_TRUE(host.create(area));
    ASSERT_NE(controlWindow(), nullptr);
    SIZE filled = windowSize(controlWindow());
    EXPECT_EQ(filled.cx, 680);
    EXPECT_EQ(filled.cy, 460);
    for (SIZE size : {SIZE{300, 200}, SIZE{1000, 700}, SIZE{680, 460}}) {
        host.resize(size.cx, size.cy);
        SIZE now = windowSize(controlWindow());
        EXPECT_EQ(now.cx, size.cx);
        EXPECT_EQ(now.cy, size.cy);
    }
    host.destroy();
    EXPECT_EQ(controlWindow(), nullptr);
}

TEST_F(BrowserHostTest, EmptyAndDestroyedHostsDoNothing) {
    // Never created, or created on no window: every call is harmless.
    BrowserHost empty;
    EXPECT_FALSE(empty.create(nullptr));
    empty.navigate(L"http://127.0.0.1:1/");
    empty.resize(10, 10);
    EXPECT_EQ(empty.location(), L"");
    empty.destroy();
    empty.destroy();

    LoopbackServer server(serveRoutes({{"/again.html", httpResponse("again")}}));
    ASSERT_TRUE(host.create(area));
    MSG key{top, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    MSG mouse{controlWindow(), WM_MOUSEMOVE, 0, 0, 0, {}};
    EXPECT_FALSE(host.translateAccelerator(key)) << "a key for a window not the control's";
    EXPECT_FALSE(host.translateAccelerator(mouse)) << "not a key";
    host.destroy();
    host.destroy();
    EXPECT_EQ(host.location(), L"");
    EXPECT_FALSE(host.translateAccelerator(key));

    // Made again on the same window after destroy, it works as new.
    ASSERT_TRUE(host.create(area));
    host.navigate(wide(server.url("/again.html")));
    EXPECT_TRUE(
        waitPumpingMessages([&] { return requested(server, "GET /again.html "); }, deadlineMs));
}

TEST_F(BrowserHostTest, FailureReportMayDestroyTheHost) {
    bool reported = false;
    host.navigationFailed = [&](const std::wstring&, long) {
        host.destroy();
        reported = true;
    };
    ASSERT_TRUE(host.create(area));
    host.navigate(L"http://127.0.0.1:" + std::to_wstring(refusedPort()) + L"/gone");
    ASSERT_TRUE(waitPumpingMessages([&] { return reported; }, deadlineMs));
    EXPECT_EQ(host.location(), L"");
    EXPECT_EQ(controlWindow(), nullptr);
    // The control's remaining messages find no host.
    waitPumpingMessages([] { return false; }, 0);
}
