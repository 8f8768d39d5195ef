#pragma once
// YYSelfieDetailListViewController: a full-screen, modally presented browser over a list of photos
// (photo records, addresses or pictures) with its own translucent top bar (back, "3/5" position,
// and by choice "删除" or "保存图片") and, by choice, a bottom strip with an author's head picture,
// name, ratings, score and rank (sample values for now) and "分享给朋友". A tap on the photo hides or
// shows both bars; a photo that failed to load hides them. "删除" tells the delegate the index on
// display and closes the browser; "保存图片" writes the photo on display into the saved-photos album.
// The display flags are read when the view loads.

#include "widgets/PagedPictureViewerController.h"

#include "kit/foundation/Error.h"
#include "kit/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

struct PhotoEntity;

// One element of the browser's list.
using SelfiePhoto = std::variant<std::shared_ptr<PhotoEntity>, std::string, kit::ImagePtr>;

class UpdatePublicDelegate {
public:
    virtual ~UpdatePublicDelegate() = default;
    virtual void updatePublicTable(long index) = 0;
};

class YYSelfieDetailInfoView : public kit::View {
public:
    static constexpr const char* kHeadFrameImage = "touxiang_bg";
    static constexpr const char* kHeadDefaultImage = "head_default";
    static constexpr const char* kShareTitle = "分享给朋友";
    static constexpr const char* kSampleName = "小明";

    using kit::View::View;
    void didCreate() override;

    std::shared_ptr<kit::ImageView> headTempView;
    std::shared_ptr<kit::ImageView> headView;
    std::shared_ptr<kit::ImageView> userRoleView;
    std::shared_ptr<kit::Label> nameLabel;
    std::shared_ptr<kit::Label> markCountLabel;
    std::shared_ptr<kit::Label> markLabel;
    std::shared_ptr<kit::Label> rankLabel;
    std::shared_ptr<kit::Button> shareButton;

    // Fills the strip with the sample values.
    void update();
    void shareButtonClick() {}
};

class YYSelfieDetailListViewController : public PagedPictureViewerController {
public:
    static constexpr const char* kTitleFormat = "%ld/%ld";
    static constexpr const char* kDeleteTitle = "删除";
    static constexpr const char* kSaveTitle = "保存图片";
    static constexpr const char* kSavingText = "保存中...";
    static constexpr const char* kSavedToast = "保存成功";
    static constexpr const char* kSaveFailedToast = "保存失败！请重试";
    static constexpr const char* kBackImage = "common_navbar_back_nor";
    static constexpr double kBarDuration = 0.3;
    static constexpr double kInfoHeight = 60;

    YYSelfieDetailListViewController(std::vector<SelfiePhoto> photos, long index);

    std::vector<SelfiePhoto> photoArray;
    long beginIndex = 0;
    std::shared_ptr<kit::View> navView;
    std::shared_ptr<kit::Label> titleLabel;
    std::shared_ptr<YYSelfieDetailInfoView> infoView;
    bool isHideControl = false;
    bool isRightButton = false;
    bool isSaveButton = false;
    bool isFootNav = false;
    bool isMe = false;
    std::weak_ptr<UpdatePublicDelegate> updatePublicDelegate;

    void viewDidLoad() override;
    void initNavItem();
    void initInfoView();
    void back();
    void moreButtonClick();
    void imageDidFinishSaving(const std::optional<kit::Error>& error);
    std::optional<std::string> titleText() const;
    void setTitleText(const std::optional<std::string>& text);
    void toggleControls();
    void hideControls();
    void setHideControl(bool hide);

    // The browser's record for an element: an address (a photo record's imgPath, or the text)
    // escaped once, or the picture itself.
    static std::shared_ptr<PictureRecord> photoAtIndex(const SelfiePhoto& photo);

    void scrollViewWillBeginDragging(kit::ScrollView&) override {}
    void scrollViewDidEndDecelerating(kit::ScrollView& scrollView) override;
    void moveToImageAtIndex(long index, bool animated) override;
    void dismiisCurrent() override;

    bool shouldAutorotate() const override { return true; }
    kit::StatusBarStyle preferredStatusBarStyle() const override { return kit::StatusBarStyle::LightContent; }

protected:
    kit::Color pageBackground() const override { return kit::Color::blackColor(); }
    bool pageControlAlwaysHidden() const override { return true; }

private:
    void showPosition(long index);
    bool moving_ = false;
};

} // namespace pellak
