#pragma once
// kit::Error: a failure as a value (a domain, a code and a dictionary of details), handed to
// failure blocks; never thrown. Copies are independent values: the details are kept as an
// immutable dictionary.

#include "kit/foundation/Value.h"

#include <string>

namespace kit {

class Error {
public:
    // The user-info key of the text shown to the user.
    static constexpr const char* LocalizedDescriptionKey = "NSLocalizedDescription";

    Error() = default;
    Error(std::string domain, long code, const Dictionary& userInfo = Dictionary());
    // An error whose user info holds just the localized description.
    static Error withDescription(std::string domain, long code, const std::string& localizedDescription);

    const std::string& domain() const { return domain_; }
    long code() const { return code_; }
    const Dictionary& userInfo() const { return userInfo_; }

    // The user info's "NSLocalizedDescription" (its description when it is not a text), else
    // "The operation couldn’t be completed. (<domain> error <code>.)".
    std::string localizedDescription() const;
    // Error Domain=<domain> Code=<code> "<localized description>" UserInfo={key=value, ...}
    std::string description() const;

    // Same domain, code and (deeply equal) user info.
    bool operator==(const Error& other) const;

private:
    std::string domain_;
    long code_ = 0;
    Dictionary userInfo_{Dictionary().copy()};
};

} // namespace kit
