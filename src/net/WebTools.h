#pragma once
// The request wrappers of the organisation, activity and manager screens: the screen builds the
// whole route API address and its fields, the wrapper adds the common parameters and sends a plain
// GET, and hands back the reply as it came (the screen reads the envelope itself) or the error.
// Each wrapper class sends from one object of its own, so its calls share one queue.
//
// Every request to the route API server carries the stored session token as its "token" header
// (the server knows the acting user by it); a request elsewhere carries none.
//
// All but webTools_GetRequestWithDecodeURL leave "userId" to the screen: it is often another
// person's id (an applicant, a member, a participant) and reaches the server unchanged.

#include "kit/foundation/Error.h"
#include "kit/foundation/Value.h"

#include <functional>
#include <string>

namespace pellak {

using WrapperSuccess = std::function<void(const kit::Value& reply)>;
using WrapperFailure = std::function<void(const kit::Error& error)>;

class OriginizationWebTool {
public:
    OriginizationWebTool() = delete;
    static void Org_GetRequest(const std::string& url, const kit::Value& params, WrapperSuccess success,
                               WrapperFailure failure);
};

class WebTools {
public:
    WebTools() = delete;
    static void webTools_GetRequest(const std::string& url, const kit::Value& params, WrapperSuccess success,
                                    WrapperFailure failure);
    static void webTools_UserTempGetRequest(const std::string& url, const kit::Value& params,
                                            WrapperSuccess success, WrapperFailure failure);
    // Adds the stored "userId" too.
    static void webTools_GetRequestWithDecodeURL(const std::string& url, const kit::Value& params,
                                                 WrapperSuccess success, WrapperFailure failure);
};

} // namespace pellak
