#pragma once
// CheekPicDetailVC: the app's shared full-screen picture viewer, in two forms:
//  - viewing: a corner tool button opens a bottom bar offering "保存" (save the shown picture to
//    the photo album) or "重新加载" (load it again) and a close button;
//  - deleting (publish screens): a bar with "删除相片" that asks for confirmation and tells the
//    opening screen which picture to drop.
// A tap on the picture closes the viewer (or only the bar when it is open). The opening screen
// keeps the viewer, adds its view to the key window and drops it in the dismiss block.

#include "widgets/PagedPictureViewerController.h"

#include "kit/foundation/Error.h"
#include "kit/ui/AlertView.h"

#include <functional>
#include <memory>

namespace kit {
class Button;
}

namespace pellak {

class CheekPicDetailVC : public PagedPictureViewerController, public kit::AlertViewDelegate {
public:
    using DeleteBlock = std::function<void(long index)>;
    using DismissBlock = std::function<void()>;
    static constexpr double kToolDuration = 0.5;
    static constexpr const char* kSavedToast = "保存图片成功";
    static constexpr const char* kSaveFailedToast = "保存图片失败";

    // The viewing form.
    CheekPicDetailVC(std::shared_ptr<PictureImageSource> source, long index, DismissBlock dismiss);
    // The deleting form.
    CheekPicDetailVC(std::shared_ptr<PictureImageSource> source, long index, DeleteBlock deleteBlock,
                     DismissBlock dismiss);
    void viewDidLoad() override;

    bool bOpen = false;
    DeleteBlock deleteBlock;
    DismissBlock dismissBlock;
    std::shared_ptr<kit::Button> toolButton;
    std::shared_ptr<kit::View> toolView;
    std::shared_ptr<kit::Button> reloadButton;
    std::shared_ptr<kit::Button> saveButton;
    std::shared_ptr<kit::Button> deleteButton;

    void clickShowTool();
    void showToolView();
    void hiddenToolView();
    void clcikDeteButton();
    void clcikReloadButton();
    void refreshToolView();
    void savePic();
    void imageDidFinishSaving(const std::optional<kit::Error>& error);
    void handTap();
    // Escape closes the viewer (its open tools first) as a tap does.
    bool goBackByKey() override {
        handTap();
        return true;
    }
    void clcikDeleteButton();
    void clickedButtonAtIndex(kit::AlertView& alert, long buttonIndex) override;

    void scrollToNewPage() override;
    void downLoadImageFinish() override;
    void dismiisCurrent() override;
    void didReceiveMemoryWarning() override;

private:
    void slideToolView(bool open);

    bool deleting_ = false;
};

} // namespace pellak
