/*
 * Builds a paged banner whose pages are downloading pictures made on request from a list of
 * addresses, and draws such a list from photo records.
 */
#include "board/BoardCarousel.h"

#include "Entity/PhotoEntity.h"
#include "kit/ui/BannerView.h"
#include "widgets/DownImageView.h"

namespace pellak::board {

std::shared_ptr<kit::BannerView> carousel(double width, std::vector<std::optional<std::string>> addresses,
                                          std::function<void(long index)> tapped,
                                          std::function<void(kit::View& page, long index)> decorate) {
    auto banner = kit::create<kit::BannerView>(kit::Rect(0, 0, width, kCarouselHeight));
    banner->pageInterval = kCarouselInterval;
    banner->setBackgroundColor(kit::Color(0.5, 0, 0.5, 0.1));
    // Shared by both callbacks, which outlive this call, so the page count and the addresses come
    // from the same list.
    auto pages = std::make_shared<std::vector<std::optional<std::string>>>(std::move(addresses));
    banner->numberOfPages = [pages] { return static_cast<long>(pages->size()); };
    banner->viewForPage = [pages, width, decorate](long index) -> std::shared_ptr<kit::View> {
        auto picture = kit::create<DownImageView>(kit::Rect(0, 0, width, kCarouselHeight));
        picture->index = index;
        // index must lie within 0 to numberOfPages - 1; it is not checked here.
        picture->url = (*pages)[static_cast<std::size_t>(index)];
        picture->contentMode = kit::ContentMode::ScaleAspectFill;
        picture->setClipsToBounds(true);
        picture->userInteractionEnabled = true;
        picture->downImage();
        if (decorate) {
            decorate(*picture, index);
        }
        return picture;
    };
    banner->didTapPage = std::move(tapped);
    // Comes last, once the callbacks that supply the pages are in place.
    banner->reloadData();
    return banner;
}

std::vector<std::optional<std::string>>
photoAddresses(const std::vector<std::shared_ptr<PhotoEntity>>& photos) {
    std::vector<std::optional<std::string>> addresses;
    for (const auto& photo : photos) {
        // A missing photo keeps its place, so a page's index is also the photo's index in the
        // record.
        addresses.push_back(photo ? photo->imgPath : std::nullopt);
    }
    return addresses;
}

} // namespace pellak::board
