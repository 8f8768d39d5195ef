/*
 * Deletes one named item from the caches folder; a failed lookup or delete ends quietly through
 * the error code.
 */
#include "circle/ParasingAlumnDataTool.h"

#include "kit/foundation/Sandbox.h"

#include <filesystem>
#include <system_error>

namespace pellak {

void ParasingAlumnDataTool::clearAlumListCache() {
    const auto item = kit::Sandbox::caches() / kCacheName;
    std::error_code error;
    // Examines the link itself, so a dangling link still counts as present.
    if (std::filesystem::symlink_status(item, error).type() != std::filesystem::file_type::not_found &&
        !error) {
        std::filesystem::remove_all(item, error);
    }
}

} // namespace pellak
