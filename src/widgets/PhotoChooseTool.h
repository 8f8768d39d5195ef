#pragma once
// Getting pictures from the user.
//  - PhotoChooseTool presents the camera or the album multi-picker on a screen and hands the
//    chosen pictures to its block (nothing when the user cancelled). On a device without a camera
//    the camera request shows "该设备没有相机" and reports a cancel.
//  - TakePicView is the small photo-source popup ("相机", "从相册选择") pointing at a screen's
//    add-picture button; at most one exists. Its dismiss block gets the result 0.1 s after the
//    tool's, and the popup fades out over 0.5 s; a touch outside the box removes it at once.
//    The organisation variant shows the same choice as an action sheet.

#include "kit/graphics/Image.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
} // namespace kit

namespace pellak {

using PhotoList = std::optional<std::vector<kit::ImagePtr>>;

// The camera as a screen: "拍照" takes a picture from the device's camera, "取消" gives up. Where
// no camera takes pictures and "拍照" asks for a file instead (a desktop without one), the screen
// says so in the middle of its black.
class CameraPickerController : public kit::ViewController {
public:
    static constexpr const char* kChooseHint = "未找到摄像头：点“拍照”后在弹出的窗口中选择图片";
    static constexpr const char* kChooseCodeHint = "未找到摄像头：点“拍照”后在弹出的窗口中选择二维码图片";

    std::function<void(const kit::ImagePtr& image)> didFinish;
    std::function<void()> didCancel;
    // The words without a camera, set before the view loads: a reader of codes asks for a
    // picture of one.
    std::string chooseHint = kChooseHint;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void takePicture();
    void cancel();
    // Escape: the bar's "取消" where a styled picker draws one, else the camera's own.
    bool goBackByKey() override;

private:
    std::weak_ptr<kit::Button> cancelButton_;
    std::weak_ptr<kit::Label> chooseLabel_;
};

class PhotoChooseTool : public kit::Object {
public:
    static constexpr const char* kNoCameraMessage = "该设备没有相机";
    using Block = std::function<void(const PhotoList& photos)>;

    std::shared_ptr<CameraPickerController> imagePickerController;
    Block block;

    void showCameraWithVC(const std::shared_ptr<kit::ViewController>& controller, Block photoBlock);
    void showAlbumWithVC(const std::shared_ptr<kit::ViewController>& controller, int maxSelect,
                         Block photoBlock);
    ~PhotoChooseTool() override;
};

class TakePicView : public kit::View, public kit::ActionSheetDelegate {
public:
    using DismissBlock = std::function<void(const PhotoList& photos)>;
    static constexpr double kCloseDelay = 0.1;
    static constexpr double kFadeDuration = 0.5;

    static std::shared_ptr<TakePicView> showOn(const std::shared_ptr<kit::ViewController>& controller,
                                               kit::Point targetPoint, int maxCount, DismissBlock dismiss);
    static std::shared_ptr<TakePicView>
    showOnOrgDetail(const std::shared_ptr<kit::ViewController>& controller, kit::Point targetPoint,
                    int maxCount, DismissBlock dismiss);
    // The popup on screen, if any.
    static std::shared_ptr<TakePicView> current();

    using kit::View::View;
    ~TakePicView() override;

    std::shared_ptr<PhotoChooseTool> tool;
    int leftCount = 0;
    std::shared_ptr<kit::View> contentV;
    bool bAppear = false;
    std::shared_ptr<kit::ViewController> parentVC;
    kit::Point targetPoint;
    DismissBlock dismissBlock;

    void initUI();
    void OrgUI();
    void animationAppear();
    void dismiss(bool now);
    void clickCamera();
    void clickAlbum();
    void hiiden();
    void tap();
    void close(const PhotoList& photos);
    void clickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex) override;

private:
    static std::shared_ptr<TakePicView> prepare(const std::shared_ptr<kit::ViewController>& controller,
                                                kit::Point targetPoint, int maxCount, DismissBlock dismiss);
    TakePicView::DismissBlock resultHandler();
};

} // namespace pellak
