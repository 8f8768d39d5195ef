#pragma once
// A forced resign (View::endEditing(true)): while one of these lives, Responder::isForcingResign()
// answers true, so text inputs give up first responder whatever their delegates say.

namespace kit::detail {

struct ForcedResign {
    ForcedResign();
    ~ForcedResign();
    ForcedResign(const ForcedResign&) = delete;
    ForcedResign& operator=(const ForcedResign&) = delete;
};

} // namespace kit::detail
