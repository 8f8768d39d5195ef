#pragma once
// How many times a benchmark repeats its unit of work: `full`, unless the environment variable
// names fewer (the test build's smoke runs do, so that they only check the road works).

#include <algorithm>
#include <cstdlib>

namespace pellak::bench {

inline int runSize(const char* variable, int full) {
    const char* text = std::getenv(variable);
    if (text == nullptr) {
        return full;
    }
    return std::clamp(std::atoi(text), 1, full);
}

} // namespace pellak::bench
