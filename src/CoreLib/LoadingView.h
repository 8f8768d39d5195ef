#pragma once
// LoadingView: the blocking loading box of a screen. The cover (this view, tagged 191919) dims the
// view it is shown in (black at alpha 0.2) and takes every touch inside it; on it sits a white box
// with a picture at its left and a text at its right, centred on the screen's width and on the
// height left under the bars (64 points).
//
// Nothing is stored outside the view tree: the class operations find the cover again by its tag.
// A cover that has started to fade out is no longer the view's cover: a box shown while it fades
// gets a cover of its own instead of going away with the fading one.

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Forward.h"
#include "kit/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace pellak {

class LoadingView : public kit::View {
public:
    static constexpr int kTag = 191919;
    static constexpr double kFadeDuration = 0.2;
    static constexpr double kLoadingCycle = 1.5;
    static constexpr double kSuccessDelay = 2;
    static constexpr double kFailureDelay = 1.5;
    static constexpr const char* kLoadingImageName = "loading";
    static constexpr const char* kSuccessImageName = "loadingEmpty";
    static constexpr const char* kFailureImageName = "loadingError";

    LoadingView();
    explicit LoadingView(const kit::Rect& frame);
    // Builds the box.
    void didCreate() override;

    // The white box, a subview of the cover.
    std::shared_ptr<kit::View> contentView;
    // An optional picture sized to the box at layout; the class operations never set one.
    std::shared_ptr<kit::ImageView> bgImageView;
    // The picture at the left of the box.
    std::shared_ptr<kit::ImageView> statusImageView;
    // The text at the right of the picture.
    std::shared_ptr<kit::Label> messageLabel;

    // Places the background picture, the picture and the text inside the box.
    void layoutSubviews() override;

    // The cover of the view, made (over the view's bounds, as its top subview) on first use.
    // Nothing for no view.
    static std::shared_ptr<LoadingView> loadingViewInView(const std::shared_ptr<kit::View>& view);
    // The box for a text: the text measured in the system font 15 at width 185 as (w, h), the box
    // is (w + 65, max(h, 35) + 20). An absent text measures as nothing: 65 x 55.
    static kit::Size contentSizeOfMessage(const std::optional<std::string>& message);
    // The box with the spinning "loading" picture (one turn in 1.5 s) and the text.
    static void showLoadingMessage(const std::optional<std::string>& message,
                                   const std::shared_ptr<kit::View>& view);
    // The box with "loadingEmpty"; the cover fades out (0.2 s) by itself after 2 s.
    static void showSuccessMessage(const std::optional<std::string>& message,
                                   const std::shared_ptr<kit::View>& view);
    // The box with "loadingError"; the cover fades out (0.2 s) by itself after 1.5 s.
    static void showFailedMessage(const std::optional<std::string>& message,
                                  const std::shared_ptr<kit::View>& view);
    // Removes the view's cover, fading it out over 0.2 s when animated. Nothing when there is none.
    static void hideInView(const std::shared_ptr<kit::View>& view, bool animated);

private:
    static std::shared_ptr<LoadingView> show(const std::optional<std::string>& message,
                                             const std::shared_ptr<kit::View>& view,
                                             const kit::ImagePtr& image);
    static void showTimed(const std::optional<std::string>& message, const std::shared_ptr<kit::View>& view,
                          const char* imageName, double delay);
    // Takes the cover off its tag and fades it out, then removes it.
    void fadeOut();

    // Counts the shows, so that a timed fade skips a cover that was shown again meanwhile.
    unsigned long shows_ = 0;
};

} // namespace pellak
