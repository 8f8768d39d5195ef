#include "kit/net/URLError.h"

namespace kit::net {

namespace {

const char* describe(long code) {
    switch (code) {
    case URLError::Cancelled:
        return "cancelled";
    case URLError::BadURL:
        return "bad URL";
    case URLError::TimedOut:
        return "The request timed out.";
    case URLError::UnsupportedURL:
        return "unsupported URL";
    case URLError::CannotFindHost:
        return "A server with the specified hostname could not be found.";
    case URLError::CannotConnectToHost:
        return "Could not connect to the server.";
    case URLError::NetworkConnectionLost:
        return "The network connection was lost.";
    case URLError::HTTPTooManyRedirects:
        return "too many HTTP redirects";
    case URLError::NotConnectedToInternet:
        return "The Internet connection appears to be offline.";
    case URLError::BadServerResponse:
        return "The server response was bad.";
    case URLError::CannotDecodeRawData:
    case URLError::CannotDecodeContentData:
        return "cannot decode raw data";
    case URLError::CannotParseResponse:
        return "cannot parse response";
    case URLError::DataLengthExceedsMaximum:
        return "resource exceeds maximum size";
    case URLError::SecureConnectionFailed:
        return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case URLError::ServerCertificateUntrusted:
        return "The certificate for this server is invalid.";
    case URLError::CannotCreateFile:
        return "cannot create file";
    case URLError::CannotWriteToFile:
        return "cannot write to file";
    default:
        return "unknown error";
    }
}

} // namespace

Error makeURLError(long code, const std::string& url) {
    Dictionary info;
    info.set(Error::LocalizedDescriptionKey, Value(describe(code)));
    if (!url.empty()) {
        info.set(ErrorFailingURLStringKey, Value(url));
    }
    return Error(URLErrorDomain, code, info);
}

} // namespace kit::net
