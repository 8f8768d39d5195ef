#pragma once
// MarketMainCell: a row of the goods lists with two goods side by side, each on a panel with its
// first photo, name, price and view count, and a status badge that only the user's own lists
// show. The screen fills the panels and handles their taps.

#include "kit/ui/TableView.h"

#include <functional>
#include <memory>

namespace kit {
class ImageView;
class Label;
} // namespace kit

namespace pellak {

struct MarketEntity;

class MarketMainCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "MarketMainCell";
    static constexpr double kRowHeight = 225;

    MarketMainCell();
    void didCreate() override;
    void layoutSubviews() override;

    struct Panel {
        std::shared_ptr<kit::View> view;
        std::shared_ptr<kit::ImageView> image;
        std::shared_ptr<kit::Label> title;
        std::shared_ptr<kit::Label> money;
        std::shared_ptr<kit::Label> see;
        std::shared_ptr<kit::ImageView> status;
    };
    Panel leftPanel;
    Panel rightPanel;
    // The index of the good on each panel (-1: none).
    long leftIndex = -1;
    long rightIndex = -1;
    bool showsStatus = false;
    // A tap on a panel, with the index of its good.
    std::function<void(long index)> panelTapped;

    // Shows the goods at index and index + 1 (the right one may be absent).
    void fill(long index, const std::shared_ptr<MarketEntity>& left, long rightIndexOrNone,
              const std::shared_ptr<MarketEntity>& right);

private:
    Panel makePanel(bool left);
    void fillPanel(Panel& panel, const MarketEntity& goods);
};

} // namespace pellak
