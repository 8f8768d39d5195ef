#pragma once
// LatestMoreNaviBar: the two-tab bar over two side-by-side pages: a back button, the left tab
// (tag 0) and the right tab (tag 1) over a white indicator that starts under the left tab. A tab
// tells the delegate, then the indicator slides under it; the bar keeps no selection of its own,
// so a host that pages by swipes moves the indicator itself.

#include "kit/ui/View.h"

#include <memory>

namespace kit {
class Button;
}

namespace pellak {

class LatestMoreNaviBarDelegate {
public:
    virtual ~LatestMoreNaviBarDelegate() = default;
    virtual void leftBtnAction(kit::Button& button) = 0;
    virtual void rightBtnAction(kit::Button& button) = 0;
    virtual void backBtnAction() = 0;
};

class LatestMoreNaviBar : public kit::View {
public:
    static std::shared_ptr<LatestMoreNaviBar> latestMoreNaviBar();
    using kit::View::View;
    void didCreate() override;
    void layoutSubviews() override;

    void leftBtnClicked();
    void rightBtnClicked();
    void backBtnClicked();
    // Slides the indicator's centre under the button in 0.25 s.
    void indicatorAnimation(const kit::Button& button);

    std::shared_ptr<kit::Button> backBtn;
    std::shared_ptr<kit::View> buttonBackView;
    std::shared_ptr<kit::Button> leftBtn;
    std::shared_ptr<kit::Button> rightBtn;
    std::shared_ptr<kit::View> indicator;
    std::shared_ptr<kit::View> backView;
    std::weak_ptr<LatestMoreNaviBarDelegate> delegate;

private:
    bool indicatorPlaced_ = false;
};

} // namespace pellak
