#pragma once

// The bounds that every request of the program keeps, whatever the server does; the HTTP
// layer applies them and its tests shorten or fill them.

// The longest wait for a connection or for any progress of the response.
inline constexpr long requestWaitLimitMs = 60000;
// The longest whole request: connecting, every redirect and the final body.
inline constexpr long requestExchangeLimitMs = 75000;
// The most bytes a body may hold; one more fails the request.
inline constexpr long long requestBodyLimit = 64LL * 1024 * 1024;
// The most redirects followed.
inline constexpr long requestRedirectLimit = 20;
