#pragma once
// What the fuzz targets share: a check that stops the run with a message when a reader breaks a
// promise (the sanitizers catch the rest), and the input seen as text or bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

namespace fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline std::vector<std::uint8_t> bytes(const std::uint8_t* data, std::size_t size) {
    return {data, data + size};
}

// The input cut at its first newline: the part before it and the rest (all of it and nothing
// when there is none).
inline std::pair<std::string_view, std::string_view> splitLine(std::string_view input) {
    auto at = input.find('\n');
    if (at == std::string_view::npos) {
        return {input, {}};
    }
    return {input.substr(0, at), input.substr(at + 1)};
}

} // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
