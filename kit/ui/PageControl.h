#pragma once
// kit::PageControl: a row of dots, one per page, the current one highlighted. A tap on the right
// half moves to the next page and on the left half to the previous one, sending ValueChanged.

#include "kit/ui/Control.h"

#include <optional>

namespace kit {

class PageControl : public Control {
public:
    static constexpr double dotSize = 7;
    static constexpr double dotSpacing = 9;
    static constexpr double defaultHeight = 37;

    PageControl();
    explicit PageControl(const Rect& frame);

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    // Clamped to 0 ... numberOfPages - 1.
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    void setHidesForSinglePage(bool hides);
    std::optional<Color> pageIndicatorTintColor;
    std::optional<Color> currentPageIndicatorTintColor;

    // Whether the dots are drawn (not for a single page when hidesForSinglePage, nor for none).
    bool showsIndicators() const;
    // Dot i's frame in bounds coordinates: the row of dots is centred.
    Rect dotRect(int page) const;
    Size sizeForNumberOfPages(int pages) const;
    Size sizeThatFits(Size size) const override;

protected:
    void endTracking(const Touch& touch) override;

private:
    int pages_ = 0;
    int current_ = 0;
    bool hidesForSinglePage_ = false;
};

} // namespace kit
