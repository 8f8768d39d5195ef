#pragma once
// The failure values every failure block receives, sorted into three domains by where the
// failure arose: the transport, building the request, or the server's own reply.

#include "kit/foundation/Error.h"

#include <functional>
#include <optional>
#include <string>

namespace pellak::HTTP {

// The transport failed to complete the exchange; the code is the transport's error code.
inline constexpr const char* kSystemErrorDoman = "SystemErrorDoman";
// Building the request failed.
inline constexpr const char* kRequestErrorDoman = "RequestErrorDoman";
// The server answered with a failure code and its own message.
inline constexpr const char* kBussinessErrorDoman = "BussinessErrorDoman";

// Transport error codes with a text of their own, and the cancellation that reports nothing.
inline constexpr long kErrorBadURL = -1000;
inline constexpr long kErrorBadServerResponse = -1011;
inline constexpr long kErrorCannotDecodeContentData = -1016;
inline constexpr long kErrorCancelled = -999;

using FailedBlock = std::function<void(const kit::Error&)>;

// An error of the domain with the code unchanged; with a message, that message is its localized
// description; without one, the user info stays empty.
kit::Error systemError(long code, const std::optional<std::string>& message);
kit::Error reqeustError(long code, const std::optional<std::string>& message);
kit::Error bussinessError(long code, const std::optional<std::string>& message);

// Turns a transport error into a "SystemErrorDoman" error whose message names the failure
// ("地址出错", "服务器出错", "响应数据出错", else "未知错误") followed by the code in full-width
// brackets ("【-1000】"), and calls the block with it once, before returning. Only the code of
// the transport error is read. A cancelled exchange (-999) and a missing block call nothing.
void forFailedBlock(const kit::Error& error, const FailedBlock& block);

} // namespace pellak::HTTP
