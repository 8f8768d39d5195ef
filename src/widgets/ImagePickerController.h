#pragma once
// Picking one picture, and the app's two styled pickers.
//  - PlatformImagePicker: a navigation stack that takes a picture with the device's camera (one
//    page: "拍照", "取消") or chooses one from the photo library (the list of albums that hold
//    pictures, then an album's pictures). Its first page is made as it first appears, so a delegate
//    set while its view loads hears that page too. Without a camera the camera page says
//    "该设备没有相机" as it appears. A chosen picture goes to pickerDelegate as media
//    information: the picture under kOriginalImage and, when editing is allowed, its centre square
//    under kEditedImage. The camera's own "取消" goes to the delegate, and when the delegate does
//    not handle it the picker closes itself. A library picture that does not decode is not offered
//    for choosing. Where the device answers album picks itself (the desktop window's file chooser),
//    the album list ends with "从文件选择", which asks it for one picture.
//  - ImagePickerController and YYCommonImagePickerController: that picker in the app's look (bar in
//    the colour of the "navDefaultColor" setting with white titles, a bordered "取消" on the right of
//    every page, a back arrow on an album's page, the status bar hidden for the camera; bars made
//    afterwards anywhere in the app have no hairline). "取消" and chosen pictures go to
//    imagePickerDelegate, which also closes the picker; the two differ only in their names.
// Main thread only.

#include "kit/foundation/Value.h"
#include "kit/graphics/Image.h"
#include "kit/ui/NavigationController.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class BarButtonItem;
class Button;
} // namespace kit

namespace pellak {

class PlatformImagePicker;

enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1 };

class PlatformImagePickerDelegate {
public:
    virtual ~PlatformImagePickerDelegate() = default;
    // Each answers whether the delegate handles the report; the defaults do not.
    virtual bool imagePickerController(PlatformImagePicker&, const kit::Dictionary& /*info*/) {
        return false;
    }
    virtual bool imagePickerControllerDidCancel(PlatformImagePicker&) { return false; }
};

class PlatformImagePicker : public kit::NavigationController {
public:
    static constexpr const char* kOriginalImage = "originalImage";
    static constexpr const char* kEditedImage = "editedImage";
    static constexpr const char* kAlbumsTitle = "照片";
    static constexpr const char* kFilesTitle = "从文件选择";
    // The album pictures are saved to without an album of their own, as the device names it to a
    // person (its folder keeps the library's own name).
    static constexpr const char* kSavedPhotosTitle = "相机胶卷";
    static constexpr double kThumbnailGap = 4;
    static constexpr int kThumbnailColumns = 4;

    // Read as the picker appears: a picker shown again with another source starts over on it.
    ImagePickerSourceType sourceType = ImagePickerSourceType::PhotoLibrary;
    bool allowsEditing = false;
    std::weak_ptr<PlatformImagePickerDelegate> pickerDelegate;

    void viewWillAppear(bool animated) override;

    // What the pages do: an album's pictures, a picture chosen, the picker's own cancel.
    void showAlbum(const std::string& album);
    void finishPicking(const kit::ImagePtr& image);
    void cancelPicking();
    // One picture from the device's own chooser (the album picker's), when it has one.
    void pickFromFiles();

    // The media information for a picture (empty for none).
    kit::Dictionary mediaInfo(const kit::ImagePtr& image) const;

private:
    std::optional<ImagePickerSourceType> shownSource_;
};

// What the styled pickers share; the two classes below give it their names.
class StyledImagePicker : public PlatformImagePicker,
                          public PlatformImagePickerDelegate,
                          public kit::NavigationControllerDelegate {
public:
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kBackImage = "common_navbar_back_nor";
    static constexpr const char* kBarColorKey = "navDefaultColor";

    std::shared_ptr<kit::BarButtonItem> cancelItem;
    std::shared_ptr<kit::BarButtonItem> backItem;

    void viewDidLoad() override;
    void willShowViewController(kit::NavigationController& navigation, const kit::ViewControllerPtr& page,
                                bool animated) override;
    void cancelButtonClick();
    bool imagePickerController(PlatformImagePicker& picker, const kit::Dictionary& info) override;
    void back();

    bool prefersStatusBarHidden() const override;
    // The picker, not its top page, decides how the status bar looks.
    kit::ViewControllerPtr childViewControllerForStatusBarStyle() const override { return nullptr; }
    kit::StatusBarStyle preferredStatusBarStyle() const override;

    // The cancel button inside cancelItem.
    std::shared_ptr<kit::Button> cancelButton() const;

protected:
    virtual void forwardFinish(const kit::Dictionary& info) = 0;
    virtual void forwardCancel() = 0;
};

class ImagePickerController;

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerController(ImagePickerController&, const kit::Dictionary& /*info*/) {}
    virtual void imagePickerControllerDidCancel(ImagePickerController&) {}
};

class ImagePickerController : public StyledImagePicker {
public:
    std::weak_ptr<ImagePickerControllerDelegate> imagePickerDelegate;

protected:
    void forwardFinish(const kit::Dictionary& info) override;
    void forwardCancel() override;
};

class YYCommonImagePickerController;

class YYCommonImagePickerControllerDelegate {
public:
    virtual ~YYCommonImagePickerControllerDelegate() = default;
    virtual void imagePickerController(YYCommonImagePickerController&, const kit::Dictionary& /*info*/) {}
    virtual void imagePickerControllerDidCancel(YYCommonImagePickerController&) {}
};

class YYCommonImagePickerController : public StyledImagePicker {
public:
    std::weak_ptr<YYCommonImagePickerControllerDelegate> imagePickerDelegate;

protected:
    void forwardFinish(const kit::Dictionary& info) override;
    void forwardCancel() override;
};

} // namespace pellak
