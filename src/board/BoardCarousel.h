#pragma once
// The boards' picture carousels (a good's or a notice's photos, the discovery page's banners): a
// paged banner as wide as given and 213 points high on a light purple ground, one downloading
// picture a page, turning every five seconds while it is on screen; a tap reports the page.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class BannerView;
class View;
} // namespace kit

namespace pellak {
struct PhotoEntity;
} // namespace pellak

namespace pellak::board {

inline constexpr double kCarouselHeight = 213;
inline constexpr double kCarouselInterval = 5;

// One page per address, in order. `decorate` may add to each page (a caption).
std::shared_ptr<kit::BannerView>
carousel(double width, std::vector<std::optional<std::string>> addresses,
         std::function<void(long index)> tapped,
         std::function<void(kit::View& page, long index)> decorate = nullptr);

// The addresses of a record's photos, in order (none for a missing photo).
std::vector<std::optional<std::string>>
photoAddresses(const std::vector<std::shared_ptr<PhotoEntity>>& photos);

} // namespace pellak::board
