#include <gtest/gtest.h>

#include <windows.h>

#include <exdispid.h>

#include "platform/window/win32/BrowserEventsWin32.h"

// The control asks before it saves a response it cannot show in place; Wine never asks, so
// the sink gets the event as Windows sends it: ActiveDocument by value, Cancel by reference.
TEST(BrowserEvents, RefusesEveryDownloadThatWouldNotBeShown) {
    struct Case {
        VARIANT_BOOL shownInPlace;
        VARIANT_BOOL expectedCancel;
    };
    for (Case row : {Case{VARIANT_FALSE, VARIANT_TRUE}, Case{VARIANT_TRUE, VARIANT_FALSE}}) {
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT arguments[2]; // last first
        VariantInit(&arguments[0]);
        V_VT(&arguments[0]) = VT_BOOL | VT_BYREF;
        V_BOOLREF(&arguments[0]) = &cancel;
        VariantInit(&arguments[1]);
        V_VT(&arguments[1]) = VT_BOOL;
        V_BOOL(&arguments[1]) = row.shownInPlace;
        DISPPARAMS parameters{arguments, nullptr, 2, 0};

        BrowserEvents* events = new BrowserEvents;
        EXPECT_EQ(events->Invoke(DISPID_FILEDOWNLOAD, IID_NULL, 0, DISPATCH_METHOD, &parameters,
                                 nullptr, nullptr, nullptr),
                  S_OK);
        EXPECT_EQ(cancel, row.expectedCancel) << "shown in place: " << row.shownInPlace;
        EXPECT_EQ(events->Release(), 0u);
    }
}
