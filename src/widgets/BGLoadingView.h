#pragma once
// BGLoadingView: a picture above a grey centred text, put into a host view while data loads,
// when loading failed or when there is nothing to show; found again in the host by its tag.
// Centred on the screen's width and within the screen's height less the bars above the host.

#include "kit/graphics/Image.h"
#include "kit/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class ImageView;
class Label;
} // namespace kit

namespace pellak {

class BGLoadingView : public kit::View {
public:
    static constexpr int kTag = 181818;
    static constexpr const char* kNoInfoText = "暂无信息";

    BGLoadingView();
    explicit BGLoadingView(const kit::Rect& frame);
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<kit::ImageView> statusImageView;
    std::shared_ptr<kit::Label> messageLabel;

    static std::shared_ptr<BGLoadingView> loadingViewInView(const std::shared_ptr<kit::View>& view);
    static kit::Size contentSizeOfMessage(const std::optional<std::string>& text);
    static void showLoadingImage(const kit::ImagePtr& image, const std::optional<std::string>& message,
                                 const std::shared_ptr<kit::View>& view);
    static void showLoadingMessage(const std::optional<std::string>& message,
                                   const std::shared_ptr<kit::View>& view);
    static void showFailedMessage(const std::optional<std::string>& message,
                                  const std::shared_ptr<kit::View>& view);
    static void showInfoMessage(const std::optional<std::string>& message,
                                const std::shared_ptr<kit::View>& view);
    static void showNoInfoInView(const std::shared_ptr<kit::View>& view);
    static void hideInView(const std::shared_ptr<kit::View>& view, bool animated);
};

} // namespace pellak
