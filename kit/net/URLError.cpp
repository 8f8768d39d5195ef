/*
 * Builds the kit::Error for a URL error code: makeURLError takes a fixed Chinese text for the code
 * from describe and stores it, with the failing URL if there is one, in the error's info
 * dictionary.
 */
#include "kit/net/URLError.h"

namespace kit::net {

namespace {

// The descriptions a phone set to Chinese gives: the app shows them to the person as they are.
const char* describe(long code) {
    // Each branch returns a string literal, which lives as long as the program, so callers must
    // not free it.
    switch (code) {
    case URLError::Cancelled:
        return "已取消";
    case URLError::BadURL:
        return "网址无效";
    case URLError::TimedOut:
        return "请求超时。";
    case URLError::UnsupportedURL:
        return "不支持的网址";
    case URLError::CannotFindHost:
        return "未能找到使用指定主机名的服务器。";
    case URLError::CannotConnectToHost:
        return "未能连接到服务器。";
    case URLError::NetworkConnectionLost:
        return "网络连接已中断。";
    case URLError::HTTPTooManyRedirects:
        return "重定向次数过多";
    case URLError::NotConnectedToInternet:
        return "似乎已断开与互联网的连接。";
    case URLError::BadServerResponse:
        return "服务器的响应有误。";
    // Both decoding failures share one text; only the error's code tells them apart.
    case URLError::CannotDecodeRawData:
    case URLError::CannotDecodeContentData:
        return "无法解码数据";
    case URLError::CannotParseResponse:
        return "无法解析服务器的响应";
    case URLError::DataLengthExceedsMaximum:
        return "资源超出了大小上限";
    case URLError::SecureConnectionFailed:
        return "发生了安全连接错误，无法与服务器建立安全连接。";
    case URLError::ServerCertificateUntrusted:
        return "此服务器的证书无效。";
    case URLError::CannotCreateFile:
        return "无法创建文件";
    case URLError::CannotWriteToFile:
        return "无法写入文件";
    // A code without a case above still gets a text, and makeURLError keeps its number unchanged.
    default:
        return "未知错误";
    }
}

} // namespace

Error makeURLError(long code, const std::string& url) {
    Dictionary info;
    info.set(Error::LocalizedDescriptionKey, Value(describe(code)));
    // With an empty url the key is left out, not set to an empty string, so readers must expect it
    // to be absent.
    if (!url.empty()) {
        info.set(ErrorFailingURLStringKey, Value(url));
    }
    return Error(URLErrorDomain, code, info);
}

} // namespace kit::net
