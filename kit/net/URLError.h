#pragma once
// The error domains and codes of the kit's HTTP client: the phone platform's URL-loading codes,
// which the app's error texts are chosen by, and the JSON reader's code for unreadable text.

#include "kit/foundation/Error.h"

#include <string>

namespace kit::net {

// Transport and response failures.
inline constexpr const char* URLErrorDomain = "NSURLErrorDomain";
// JSON text that could not be read.
inline constexpr const char* CocoaErrorDomain = "NSCocoaErrorDomain";

// User-info key of the address an error is about.
inline constexpr const char* ErrorFailingURLStringKey = "NSErrorFailingURLStringKey";

namespace URLError {
inline constexpr long Unknown = -1;
inline constexpr long Cancelled = -999;
inline constexpr long BadURL = -1000;
inline constexpr long TimedOut = -1001;
inline constexpr long UnsupportedURL = -1002;
inline constexpr long CannotFindHost = -1003;
inline constexpr long CannotConnectToHost = -1004;
inline constexpr long NetworkConnectionLost = -1005;
inline constexpr long HTTPTooManyRedirects = -1007;
inline constexpr long NotConnectedToInternet = -1009;
inline constexpr long BadServerResponse = -1011;
inline constexpr long CannotDecodeRawData = -1015;
inline constexpr long CannotDecodeContentData = -1016;
inline constexpr long CannotParseResponse = -1017;
inline constexpr long DataLengthExceedsMaximum = -1103;
inline constexpr long SecureConnectionFailed = -1200;
inline constexpr long ServerCertificateUntrusted = -1202;
inline constexpr long CannotCreateFile = -3000;
inline constexpr long CannotWriteToFile = -3003;
} // namespace URLError

// The JSON reader's code for text that is not JSON.
inline constexpr long PropertyListReadCorruptError = 3840;

// An error of URLErrorDomain with the platform's description for the code and the failing
// address in its user info.
Error makeURLError(long code, const std::string& url);

} // namespace kit::net
