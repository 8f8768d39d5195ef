#pragma once
// The local page package: every file below the pages folder, zipped under "html5/"-less relative
// paths in name order with fixed times, so the same pages always give the same archive and the
// same version text (the first 8 hex digits of the MD5 of names and contents).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace standin {

struct PagePackage {
    std::string version;
    std::uintmax_t size = 0;
};

// `transform` may change a file's bytes before they are packed (by its relative name).
bool buildPagePackage(
    const std::filesystem::path& pagesFolder, const std::filesystem::path& archive, PagePackage* package,
    std::string* error,
    const std::function<std::string(const std::string& name, std::string bytes)>& transform = {});

} // namespace standin
