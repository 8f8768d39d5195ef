/*
 * Builds error values and turns them into text: localizedDescription picks the sentence for the
 * user, and description wraps that same sentence in a fuller line with the domain, code and
 * details.
 */
#include "kit/foundation/Error.h"

namespace kit {

Error::Error(std::string domain, long code, const Dictionary& userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(userInfo.copy()) {}

Error Error::withDescription(std::string domain, long code, const std::string& localizedDescription) {
    return Error(std::move(domain), code, Dictionary{{LocalizedDescriptionKey, Value(localizedDescription)}});
}

// A text entry is returned as it is, any other non-nil entry as its description. With neither,
// domain "Net" and code 7 give "The operation couldn’t be completed. (Net error 7.)".
std::string Error::localizedDescription() const {
    const Value described = userInfo_.get(LocalizedDescriptionKey);
    if (const std::string* text = described.text()) {
        return *text;
    }
    if (!described.isNil()) {
        return described.description();
    }
    return "The operation couldn\u2019t be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
}

std::string Error::description() const {
    std::string out =
        "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + localizedDescription() + "\"";
    // Left out altogether when there are no details, so no empty braces appear.
    if (!userInfo_.empty()) {
        out += " UserInfo={";
        bool first = true;
        for (const auto& [key, value] : userInfo_) {
            if (!first) {
                out += ", ";
            }
            first = false;
            out += key + "=" + value.description();
        }
        out += "}";
    }
    return out;
}

bool Error::operator==(const Error& other) const {
    return domain_ == other.domain_ && code_ == other.code_ && userInfo_ == other.userInfo_;
}

} // namespace kit
