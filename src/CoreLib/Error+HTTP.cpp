/*
 * Builds the error values handed to failure blocks. The three public builders differ only in their
 * domain and share make(), and forFailedBlock() rewrites a transport error through systemError()
 * before passing it on.
 */
#include "CoreLib/Error+HTTP.h"

#include "kit/foundation/Format.h"

namespace pellak::HTTP {

namespace {

kit::Error make(const char* domain, long code, const std::optional<std::string>& message) {
    // Only a missing message takes this path; an empty one still becomes the description.
    if (!message) {
        return kit::Error(domain, code);
    }
    return kit::Error::withDescription(domain, code, *message);
}

const char* transportText(long code) {
    switch (code) {
    case kErrorBadURL:
        return "地址出错";
    case kErrorBadServerResponse:
        return "服务器出错";
    case kErrorCannotDecodeContentData:
        return "响应数据出错";
    default:
        return "未知错误";
    }
}

} // namespace

kit::Error systemError(long code, const std::optional<std::string>& message) {
    return make(kSystemErrorDoman, code, message);
}

kit::Error reqeustError(long code, const std::optional<std::string>& message) {
    return make(kRequestErrorDoman, code, message);
}

kit::Error bussinessError(long code, const std::optional<std::string>& message) {
    return make(kBussinessErrorDoman, code, message);
}

void forFailedBlock(const kit::Error& error, const FailedBlock& block) {
    // Calling an empty std::function would throw, so a missing block is caught before anything
    // else.
    if (!block) {
        return;
    }
    const long code = error.code();
    if (code == kErrorCancelled) {
        // A screen that cancels its own requests shows nothing for them.
        return;
    }
    // Code -1011 gives "服务器出错【-1011】"; an unlisted code such as -1001 gives "未知错误【-1001】".
    block(systemError(code, kit::format("%s【%ld】", transportText(code), code)));
}

} // namespace pellak::HTTP
