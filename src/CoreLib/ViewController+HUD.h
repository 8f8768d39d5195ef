#pragma once
// The feedback every screen gives through its own view:
//  - the toast (showToast): a short text shown for about a second by the shared toast centre;
//  - the blocking loading box (showLoadingWithMessage / hideLoading, and the success and failure
//    boxes that go by themselves): LoadingView over the screen's view;
//  - the state container (showBGLoadEmptyWithMessage / hideBGLoading, and the failed and loading
//    states): an icon with a grey text over the screen's content at a fixed point, when a list
//    came back empty. It takes the touches of its own rectangle only.
// Nothing is kept outside the view tree: each element is found again in the screen's view by its
// tag (the search covers the view and its whole subtree). The loading cover and the state
// container are independent; there is at most one of each per screen view.
//
// No screen (null) is ignored; an absent text shows no text (and measures as nothing); an absent
// picture leaves the picture view empty.

#include "kit/graphics/Image.h"
#include "kit/ui/Forward.h"

#include <memory>
#include <optional>
#include <string>

namespace pellak::HUD {

// Tags of the elements inside a screen's view.
inline constexpr int kLoadingCoverTag = 191919;
inline constexpr int kStateContainerTag = 1004109;
inline constexpr int kStateIconTag = 1001;
inline constexpr int kStateTextTag = 1002;
inline constexpr int kStateBackgroundTag = 1000;

// Pictures of the states.
inline constexpr const char* kLoadingImageName = "loading";
inline constexpr const char* kEmptyImageName = "loadingEmpty";
inline constexpr const char* kErrorImageName = "loadingError";
// One turn of the spinning picture of the loading state, in seconds.
inline constexpr double kStateLoadingCycle = 1.2;

using ScreenPtr = std::shared_ptr<kit::ViewController>;

// Posts the text to the shared toast centre (an absent text is ignored there). Every text is
// posted, the same text twice shows twice.
void showToast(const ScreenPtr& screen, const std::optional<std::string>& message);

// LoadingView::showLoadingMessage over the screen's view.
void showLoadingWithMessage(const ScreenPtr& screen, const std::optional<std::string>& message);
// LoadingView::hideInView over the screen's view, with a fade.
void hideLoading(const ScreenPtr& screen);
// LoadingView::showSuccessMessage / showFailedMessage over the screen's view.
void showSuccessWithMessage(const ScreenPtr& screen, const std::optional<std::string>& message);
void showFailedWithMessage(const ScreenPtr& screen, const std::optional<std::string>& message);

// The state container with the empty / error picture (showBGIcon).
void showBGLoadEmptyWithMessage(const ScreenPtr& screen, const std::optional<std::string>& message);
void showBGLoadFailedWithMessage(const ScreenPtr& screen, const std::optional<std::string>& message);
// The state container with the spinning loading picture (showBGLoading).
void showBGLoadingWithMessage(const ScreenPtr& screen, const std::optional<std::string>& message);
// hideBG.
void hideBGLoading(const ScreenPtr& screen);

// The icon left of a left-aligned text: the text in the bold system font 15 wrapping at 136 gives
// (w, h); the container is (w + 64) x max(h, 44), centred at (160, 232) on a 4-inch screen and at
// (160, 188) on any other (fixed points of the screen's view); the icon (0, 0, 44, H), the text
// (64, 0, W - 44, H).
void showBGIcon(const ScreenPtr& screen, const kit::ImagePtr& image,
                const std::optional<std::string>& message);
// The animated picture above a centred text: the text in the bold system font 16 at 136 gives
// (w, h); the container is max(w, 44) x (h + 44), at the same centre and brought to the front; the
// picture (0, 0, W, 44), started; the text (0, 44, W, H - 44).
void showBGLoading(const ScreenPtr& screen, const kit::ImagePtr& image,
                   const std::optional<std::string>& message);
// Removes the state container from the screen's view, if there is one.
void hideBG(const ScreenPtr& screen);

// The elements, each found by its tag in the given view and made (zero frame) and added there on
// first use. Nothing for no view.
// The state container: a plain view, clear background.
std::shared_ptr<kit::View> loadingViewIn(const ScreenPtr& screen, const std::shared_ptr<kit::View>& view);
// The state icon: content mode centre, clear background.
std::shared_ptr<kit::ImageView> iconImageViewIn(const ScreenPtr& screen,
                                                const std::shared_ptr<kit::View>& view);
// The state text: word wrapping, clear background, light grey, up to 9999 lines.
std::shared_ptr<kit::Label> messageLableIn(const ScreenPtr& screen, const std::shared_ptr<kit::View>& view);
// The state background picture: aspect fill, yellow background.
std::shared_ptr<kit::ImageView> bgImageViewIn(const ScreenPtr& screen,
                                              const std::shared_ptr<kit::View>& view);

} // namespace pellak::HUD
