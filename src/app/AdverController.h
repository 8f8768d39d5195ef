#pragma once
// AdverController: the guide pages of the first run. Four full-screen pictures paged
// horizontally; a tap on one of the first three pictures shows the next page, "跳过" on them and
// "立即体验" on the last one fade the pages and put the login screen at the root of the key window.

#include "base/BSViewController.h"
#include "kit/graphics/Geometry.h"
#include "kit/ui/ScrollView.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
} // namespace kit

namespace pellak {

class AdverController : public BSViewController, public kit::ScrollViewDelegate {
public:
    static constexpr const char* kStartTitle = "立即体验";
    static constexpr const char* kSkipTitle = "跳过";
    static constexpr const char* kMainColor = "32cbbb";
    static constexpr double kFadeDuration = 0.3;

    void viewDidLoad() override;

    void buttonAction(const kit::Button& button);
    void buttonAction2();
    void scrollViewWillBeginDragging(kit::ScrollView&) override {}
    void scrollViewDidScroll(kit::ScrollView&) override;

    // The picture set for a screen height: "adver1" (up to 480 points), "adver2" (568), "adver3"
    // (667), "adver4" (taller).
    static std::string pictureSet(double screenHeight);

    long count = 0;
    kit::Rect frame;
    std::shared_ptr<kit::ScrollView> contentScrollView;

private:
    void finish();
    void showPicturesNearOffset();

    // Each page's picture view and the name of its picture, set once the page comes near.
    std::vector<std::shared_ptr<kit::ImageView>> pictures_;
    std::vector<std::string> pictureNames_;
};

} // namespace pellak
