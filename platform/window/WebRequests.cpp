/*
 * Serves whole-address GETs: UrlRequest opens its own Internet handle with the program's agent and
 * the system's proxy settings, opens the address with a forced reload and closes both handles when
 * destroyed; addressOpens only checks the opening, readWholeFile also reads the body to its end.
 */
#include "platform/window/WebRequests.h"

#include "platform/http/UserAgent.h"
#include "platform/http/WinInet.h"
#include "platform/window/WebAddress.h"

namespace {

// A fresh GET of `address` on an Internet handle of its own; both handles are closed when it
// goes.
class UrlRequest {
  public:
    explicit UrlRequest(const Text& address) {
        // A non-web address leaves both handles null, so opened() is false and nothing is sent.
        if (!isWebAddress(address))
            return;
        internet =
            InternetOpenA(programUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        if (internet)
            file = InternetOpenUrlA(internet, address.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
    }
    ~UrlRequest() {
        if (file)
            InternetCloseHandle(file);
        if (internet)
            InternetCloseHandle(internet);
    }
    UrlRequest(const UrlRequest&) = delete;
    UrlRequest& operator=(const UrlRequest&) = delete;

    bool opened() const { return file != nullptr; }

    // The whole body; false when a read fails.
    bool readAll(Bytes& body) {
        char buffer[4096];
        while (true) {
            DWORD read = 0;
            // A failed read discards the partial body, so readWholeFile returns empty.
            if (!InternetReadFile(file, buffer, sizeof buffer, &read))
                return false;
            if (read == 0)
                return true;
            body.append(buffer, read);
        }
    }

  private:
    HINTERNET internet = nullptr;
    HINTERNET file = nullptr;
};

} // namespace

bool addressOpens(const Text& address) {
    return UrlRequest(address).opened();
}

Bytes readWholeFile(const Text& address) {
    UrlRequest request(address);
    Bytes body;
    if (!request.opened() || !request.readAll(body))
        return {};
    return body;
}
