/*
 * Draws a view into an image, makes random colours, interpolates, and finds pictures by name. The
 * picture lookup asks QHConfiguredObj for the theme folder on each call, so a changed theme
 * applies to the next lookup. Both the folder and the name must pass staysInside before they are
 * joined under Documents.
 */
#include "CoreLib/QHCommonUtil.h"

#include "CoreLib/QHConfiguredObj.h"

#include "kit/foundation/Sandbox.h"
#include "kit/render/Renderer.h"
#include "kit/ui/View.h"

#include <filesystem>
#include <random>
#include <system_error>

namespace pellak {

namespace {

// A relative path of plain names: nothing absolute, no "..", no empty or "." parts.
bool staysInside(const std::string& text) {
    if (text.empty() || text.find('\0') != std::string::npos) {
        return false;
    }
    const std::filesystem::path path(text);
    // Joining a rooted path with "/" would discard the folders to its left, so such a text would
    // replace Documents.
    if (path.has_root_name() || path.has_root_directory()) {
        return false;
    }
    // A trailing slash yields an empty last part, so "dark/" is refused while "dark/icons" passes.
    for (const auto& part : path) {
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
    }
    return true;
}

} // namespace

kit::ImagePtr QHCommonUtil::getImageFromView(const std::shared_ptr<kit::View>& view) {
    if (!view) {
        return nullptr;
    }
    return kit::render::snapshot(view, 1);
}

kit::Color QHCommonUtil::getRandomColor() {
    // One generator per thread, seeded on first use, so concurrent calls share no engine state.
    thread_local std::mt19937 generator{std::random_device{}()};
    // A remainder of 0 becomes 0.01 and one of 98 becomes 0.99.
    auto component = [] { return (generator() % 99 + 1) / 100.0; };
    const double red = component();
    const double green = component();
    const double blue = component();
    return kit::Color(red, green, blue, 1);
}

float QHCommonUtil::lerp(float t, float min, float max) {
    // t is not clamped: lerp(1.5, 0, 10) gives 15.
    return min + t * (max - min);
}

kit::ImagePtr QHCommonUtil::imageNamed(const std::string& name) {
    const std::optional<std::string> fold = QHConfiguredObj::defaultConfigure()->themefold();
    if (fold && !fold->empty() && staysInside(*fold) && staysInside(name)) {
        const std::filesystem::path path = kit::Sandbox::documents() / *fold / name;
        std::error_code error;
        // The error_code overload answers false on a file system error instead of throwing.
        if (std::filesystem::is_regular_file(path, error)) {
            // A themed file that is not a picture falls back to the resource of the same name.
            if (auto image = kit::Image::fromFile(path)) {
                return image;
            }
        }
    }
    return kit::Image::named(name);
}

void QHCommonUtil::unzipFileToDocument(const std::string& path) {
    moveFileToDocument(path, "zip");
}

void QHCommonUtil::moveFileToDocument(const std::string&, const std::string&) {}

} // namespace pellak
