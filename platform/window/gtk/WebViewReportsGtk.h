#pragma once

#include <webkit2/webkit2.h>

// Says on stderr, with QUORVEL_DEBUG=1, why the view showed nothing: a page that failed to
// load (WebKit's error domain, code and message) and a web process that ended.
void reportWebViewFailures(WebKitWebView* view);
