#pragma once
// QHBasicViewController: a screen that draws its own status-bar strip and bar instead of the
// navigation controller's, coloured with the user's bar colour ("navDefaultColor") and repainted
// on "reloadImage". Its back action pops the side-menu container's stack.

#include "kit/ui/ViewController.h"

#include "kit/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class ImageView;
} // namespace kit

namespace pellak {

class QHBasicViewController : public kit::ViewController {
public:
    static constexpr int kBarBackgroundTag = 98;
    // Asked for the bar's item views: index 0 the left one, 1 the right one (kept in rightV).
    using MenuItemBlock = std::function<std::shared_ptr<kit::View>(int index)>;

    std::shared_ptr<kit::ImageView> statusBarView;
    std::shared_ptr<kit::View> navView;
    std::int32_t nMutiple = 0;
    kit::Array arParams;
    std::shared_ptr<kit::View> rightV;

    static std::shared_ptr<QHBasicViewController> initWithFrame(const kit::Rect& frame,
                                                                const kit::Array& params);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void createNavWithTitle(const std::optional<std::string>& title, const MenuItemBlock& createMenuItem);
    void setLeftButton(const std::shared_ptr<kit::Image>& image, const std::shared_ptr<kit::Image>& hImage,
                       const std::optional<std::string>& title, std::function<void()> action);
    void backPop();
    void addObserver();
    void reloadImage();
    virtual void subReloadImage() {}

private:
    double nSpaceNavY_ = 0;
};

} // namespace pellak
