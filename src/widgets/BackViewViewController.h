#pragma once
// BackViewViewController: one picture full screen on black, zoomed between 1x and 5x by pinching
// or double-tapping, closed by a single tap or Escape; a long press offers "保存到手机", which saves
// the picture once into the album "quenzo" and shows one toast.

#include "kit/foundation/Error.h"
#include "kit/graphics/Image.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <optional>

namespace kit {
class Button;
class ImageView;
class TapGestureRecognizer;
} // namespace kit

namespace pellak {

class BackViewViewController : public kit::ViewController,
                               public kit::ScrollViewDelegate,
                               public kit::GestureRecognizerDelegate {
public:
    static constexpr const char* kAlbumName = "quenzo";
    static constexpr const char* kSavedToast = "已成功保存至/quenzo";
    static constexpr const char* kSaveFailedToast = "保存失败！请重试";
    static constexpr double kMaximumZoom = 5;

    void viewDidLoad() override;
    void initSubviews();

    const kit::ImagePtr& image() const { return image_; }
    void setImage(const kit::ImagePtr& image);

    std::shared_ptr<kit::ScrollView> scrollView;
    std::shared_ptr<kit::ImageView> imageView;
    std::shared_ptr<kit::Button> saveButton;
    std::shared_ptr<kit::TapGestureRecognizer> tappp;

    std::shared_ptr<kit::View> viewForZoomingInScrollView(kit::ScrollView&) override;
    void scrollViewDidZoom(kit::ScrollView& scrollView) override;
    // A double tap at a point in the image view.
    void handleDoubleTap(kit::Point point);
    void tapppAction();
    // Escape closes the picture as a tap does.
    bool goBackByKey() override {
        tapppAction();
        return true;
    }
    void longPressToDo();
    void saveAction();
    bool gestureRecognizerShouldBegin(kit::GestureRecognizer& recognizer) override;
    bool shouldReceiveTouch(kit::GestureRecognizer& recognizer, const kit::Touch& touch) override;

private:
    std::weak_ptr<kit::GestureRecognizer> doubleTap_;
    // A long press was recognised during the touch now going on: lifting that finger is no tap.
    bool pressedLong_ = false;
    kit::ImagePtr image_;
    std::vector<std::shared_ptr<kit::Button>> saveButtons_;
};

} // namespace pellak
