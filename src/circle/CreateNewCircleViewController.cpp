/*
 * Builds the compose screen and runs publishing as a chain of asynchronous steps. picArray is the
 * one list behind the thumbnail strip, the full-size viewer and the upload, so a change to it is
 * followed by reloadImageScrollV. A publish goes from clickFabu through the text filter to
 * dealFabu, then, when there are pictures, through the upload to fabuContent, which sends the
 * post. publishing_ goes up before the first request and comes down in the failure branches.
 * Callbacks hold the screen weakly, and the progress indicator is hidden even when the screen has
 * gone in the meantime.
 */
#include "circle/CreateNewCircleViewController.h"

#include "CoreLib/ViewController+HUD.h"
#include "Entity/CircleListVO.h"
#include "Entity/QiNiuImageVO.h"
#include "circle/CircleListCell.h"
#include "circle/internal/CircleValues.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Circle.h"
#include "net/UploadPhotoService.h"
#include "widgets/CheekPicDetailVC.h"
#include "widgets/DownImageView.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedPictureViewerController.h"
#include "widgets/PhotoChooseTool.h"
#include "widgets/YYPlaceholderTextView.h"

namespace pellak {

// Turns the group's textual picture rule into a number. Two values matter here: 2 makes clickFabu
// insist on a picture, and 3 keeps the add button hidden. Without a group the result is 0, so
// neither applies.
int CreateNewCircleViewController::uploadRule() const {
    return groupVO ? static_cast<int>(kit::Value(groupVO->upload.value_or("")).integerValue()) : 0;
}

void CreateNewCircleViewController::viewDidLoad() {
    BSViewController::viewDidLoad();
    // A group set before the view loads wins over the attached one. Both may be missing, which is
    // why later reads of groupVO test it for null first.
    if (!groupVO) {
        groupVO = attached("groupVO").objectAs<CircleGroupVO>();
    }
    setTitle(std::string("发布"));
    view()->setBackgroundColor(kit::Color::whiteColor());
    // The button belongs to this controller's own navigation item, so its handler refers to the
    // controller weakly; a strong capture would make the two keep each other alive.
    auto cancel = kit::create<kit::BarButtonItem>(
        std::string("取消"), kit::BarButtonItemStyle::Plain,
        kit::weakly(sharedAs<CreateNewCircleViewController>(),
                    [](CreateNewCircleViewController& self, kit::BarButtonItem&) { self.clickCancel(); }));
    cancel->setTintColor(kit::Color::whiteColor());
    auto publish = kit::create<kit::BarButtonItem>(
        std::string("发布"), kit::BarButtonItemStyle::Plain,
        kit::weakly(sharedAs<CreateNewCircleViewController>(),
                    [](CreateNewCircleViewController& self, kit::BarButtonItem&) { self.clickFabu(); }));
    publish->setTintColor(kit::Color::whiteColor());
    navigationItem()->setLeftBarButtonItems({cancel});
    navigationItem()->setRightBarButtonItems({publish});

    const double width = view()->bounds().width();
    tagLabl = kit::create<kit::Label>(kit::Rect(12, 10, width - 24, 22));
    tagLabl->setFont(kit::Font::systemFont(15));
    tagLabl->setTextColor(circle::hex("#32cbbb"));
    tagLabl->setText(kit::format("[%@]", kit::Value(groupVO ? groupVO->name : std::nullopt)));
    view()->addSubview(tagLabl);
    contentTextV = kit::create<YYPlaceholderTextView>(kit::Rect(8, 36, width - 16, 150));
    contentTextV->setFont(kit::Font::systemFont(16));
    contentTextV->setPlaceholder(groupVO ? groupVO->guide : std::nullopt);
    view()->addSubview(contentTextV);
    auto line = kit::create<kit::View>(kit::Rect(12, 192, width - 24, 0.5));
    line->setBackgroundColor(circle::hex("#e3e1e2"));
    view()->addSubview(line);
    takePicButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    takePicButton->setFrame(kit::Rect(12, 204, 45, 45));
    takePicButton->setImage(kit::Image::named("addBtn"), kit::ControlStateNormal);
    takePicButton->setBackgroundColor(circle::hex("#e3e1e2"));
    takePicButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<CreateNewCircleViewController>(),
                    [](CreateNewCircleViewController& self, kit::Control&) { self.clickPhoto(); }));
    view()->addSubview(takePicButton);
    // The strip starts 10 points right of the add button (12 + 45 + 10 = 67). On a view 375 wide
    // it is 296 wide and ends at 363, leaving the same 12 point margin as on the left.
    picScrollView = kit::create<kit::ScrollView>(kit::Rect(67, 204, width - 79, 45));
    picScrollView->showsHorizontalScrollIndicator = false;
    view()->addSubview(picScrollView);
    picArray.clear();
    // reloadImageScrollV repeats this test for rule 3; without it there, the button would appear
    // after the first rebuild of the strip.
    takePicButton->setHidden(uploadRule() == 3);
    // Focus is requested through the main queue, not directly, because during viewDidLoad the view
    // is not yet in a window and the text view could not take the keyboard.
    kit::dispatch::main(
        kit::weakly(sharedAs<CreateNewCircleViewController>(),
                    [](CreateNewCircleViewController& self) { self.contentTextV->becomeFirstResponder(); }));
}

void CreateNewCircleViewController::viewWillDisappear(bool animated) {
    view()->endEditing(true);
    BSViewController::viewWillDisappear(animated);
}

void CreateNewCircleViewController::clickCancel() {
    view()->endEditing(true);
    dismissViewController(true);
}

void CreateNewCircleViewController::clickPhoto() {
    // Stopping here at nine also guarantees that the remaining count handed to the picker below is
    // at least 1; with seven pictures held it is 9 - 7 = 2.
    if (picArray.size() >= kMaxPictures) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kTooMany));
        return;
    }
    const auto anchor = takePicButton->frame().origin;
    TakePicView::showOn(
        sharedAs<kit::ViewController>(), anchor, static_cast<int>(kMaxPictures - picArray.size()),
        kit::weakly(sharedAs<CreateNewCircleViewController>(),
                    [](CreateNewCircleViewController& self, const PhotoList& photos) {
                        // Comes before the empty check so that the keyboard returns to the text
                        // even when the user picked nothing.
                        self.contentTextV->becomeFirstResponder();
                        if (!photos || photos->empty()) {
                            return;
                        }
                        // The latest choice comes first; never beyond nine in all.
                        std::vector<std::shared_ptr<kit::Image>> chosen;
                        // The limit is tested per image, whatever number the picker returns. With
                        // seven held and four returned, the first two pass (0 + 7 and 1 + 7 are
                        // below 9) and the rest are dropped. A null image is skipped without using
                        // up a place.
                        for (const auto& image : *photos) {
                            if (image && chosen.size() + self.picArray.size() < kMaxPictures) {
                                chosen.push_back(image);
                            }
                        }
                        // The new pictures go in as one block and keep their own order: A, B with
                        // C, D chosen becomes C, D, A, B. The older indexes shift, so the strip
                        // has to be rebuilt, not just extended.
                        self.picArray.insert(self.picArray.begin(), chosen.begin(), chosen.end());
                        self.reloadImageScrollV();
                    }));
}

// Rebuilds the whole strip from picArray. It must run after each change to that list, because a
// thumbnail captures its index when it is created and would otherwise open the wrong picture.
void CreateNewCircleViewController::reloadImageScrollV() {
    // A copy of the list, since removing a view from its parent changes the parent's subviews
    // while the loop is still walking them.
    const auto views = picScrollView->subviews();
    for (const auto& view : views) {
        view->removeFromSuperview();
    }
    for (std::size_t i = 0; i < picArray.size(); ++i) {
        auto thumb = kit::create<ImageButton>(kit::ButtonType::Custom);
        thumb->setBackgroundColor(kit::Color::redColor());
        // A step of 55 is the 45 point thumbnail plus a gap of 10, so the third one (i = 2) covers
        // 110 to 155.
        thumb->setFrame(kit::Rect(55.0 * static_cast<double>(i), 0, 45, 45));
        thumb->setBackgroundImage(picArray[i], kit::ControlStateNormal);
        thumb->strID = std::to_string(i);
        thumb->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<CreateNewCircleViewController>(),
                        [i](CreateNewCircleViewController& self, kit::Control&) { self.checkBigPic(i); }));
        picScrollView->addSubview(thumb);
    }
    // Three pictures give a content width of 165, the gap after the last one included. The height
    // of 0 leaves nothing to scroll vertically.
    picScrollView->setContentSize(kit::Size(55.0 * static_cast<double>(picArray.size()), 0));
    // Evaluated on each rebuild, so deleting one of nine pictures brings the add button back,
    // unless the group's rule is 3.
    takePicButton->setHidden(picArray.size() >= kMaxPictures || uploadRule() == 3);
}

// Opens the viewer on one picture. An index past the end of picArray is ignored.
void CreateNewCircleViewController::checkBigPic(std::size_t index) {
    if (index >= picArray.size()) {
        return;
    }
    view()->endEditing(true);
    std::vector<std::shared_ptr<PictureRecord>> records;
    // One record per picture in the order of picArray, so an index reported by the viewer can be
    // used on picArray directly.
    for (const auto& image : picArray) {
        auto record = kit::create<PictureRecord>(std::string());
        record->image = image;
        records.push_back(record);
    }
    // The member keeps the viewer controller alive: just its view is added to the window below,
    // and a local pointer would be gone when this method returns. The last callback releases it on
    // closing.
    imageViewController = kit::create<CheekPicDetailVC>(
        std::make_shared<PictureImageSource>(records), static_cast<long>(index),
        kit::weakly(sharedAs<CreateNewCircleViewController>(),
                    [](CreateNewCircleViewController& self, long removed) {
                        // The sign is tested before the cast, because a negative index turned into
                        // an unsigned one would become huge. The size is read at the time of the
                        // call, since picArray may have shrunk since the viewer opened.
                        if (removed >= 0 && static_cast<std::size_t>(removed) < self.picArray.size()) {
                            self.picArray.erase(self.picArray.begin() + removed);
                            self.reloadImageScrollV();
                        }
                    }),
        kit::weakly(sharedAs<CreateNewCircleViewController>(), [](CreateNewCircleViewController& self) {
            self.imageViewController.reset();
            self.contentTextV->becomeFirstResponder();
        }));
    // Placing the viewer in the window, not in this screen's view, lets it cover the navigation
    // bar as well.
    if (auto window = kit::Application::shared().keyWindow()) {
        auto viewer = imageViewController->view();
        viewer->setFrame(window->bounds());
        window->addSubview(viewer);
    }
}

// Starts a publish. The checks come before publishing_ is raised, so a refused tap leaves the
// screen ready for another one.
void CreateNewCircleViewController::clickFabu() {
    // A second tap while a request is under way would otherwise start a second chain and could
    // post twice.
    if (publishing_) {
        return;
    }
    // Under rule 2 a picture is required even when there is valid text, hence the separate check
    // ahead of the general one.
    if (uploadRule() == 2 && picArray.empty()) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kNeedPicture));
        return;
    }
    const std::string text = contentTextV->text();
    const bool validText = Common::judgeValidString(kit::Value(text));
    // Either part is enough for a post: pictures without text pass, and so does valid text without
    // pictures.
    if (picArray.empty() && !validText) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kNothing));
        return;
    }
    publishing_ = true;
    MyMBProgressHUD::showView(std::nullopt, view());
    // Reached without valid text only when there are pictures. There is nothing to screen, so the
    // filter is skipped. The text view is emptied because fabuContent reads it again and would
    // otherwise send the rejected input.
    if (!validText) {
        contentTextV->setText(std::string());
        dealFabu();
        return;
    }
    // A plain weak pointer instead of kit::weakly, because the callback also has work to do when
    // the screen is gone: hiding the indicator. While the screen exists the indicator stays up, as
    // the chain goes on in dealFabu.
    std::weak_ptr<CreateNewCircleViewController> weak = sharedAs<CreateNewCircleViewController>();
    PortAPI::keyFilter(
        *this, text,
        [weak] {
            if (auto self = weak.lock()) {
                self->dealFabu();
            } else {
                MyMBProgressHUD::hidden();
            }
        },
        kit::weaklyAfter(
            [] { MyMBProgressHUD::hidden(); }, sharedAs<CreateNewCircleViewController>(),
            [](CreateNewCircleViewController& self, const PortAPI::Failure&) { self.publishing_ = false; }));
}

// Second step of the chain, entered with publishing_ already up. Without pictures it goes straight
// to the post; otherwise the post waits until the upload delivers its image records.
void CreateNewCircleViewController::dealFabu() {
    if (picArray.empty()) {
        fabuContent(false, {});
        return;
    }
    std::weak_ptr<CreateNewCircleViewController> weak = sharedAs<CreateNewCircleViewController>();
    UploadPhotoService::uploadImages(
        picArray, 1, [](double) {},
        [weak](const std::vector<std::shared_ptr<QiNiuImageVO>>& images) {
            if (auto self = weak.lock()) {
                self->fabuContent(true, images);
            } else {
                MyMBProgressHUD::hidden();
            }
        },
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<CreateNewCircleViewController>(),
                         [](const std::shared_ptr<CreateNewCircleViewController>& self) {
                             // Lowering the flag lets the user tap publish again. That tap runs
                             // the chain from the start, so the text is screened and the pictures
                             // are uploaded anew.
                             self->publishing_ = false;
                             HUD::showToast(self, std::string(kUploadFailed));
                         }));
}

// Last step of the chain. infos is used only with hasPictures; without it an empty list is sent.
void CreateNewCircleViewController::fabuContent(bool hasPictures,
                                                const std::vector<std::shared_ptr<QiNiuImageVO>>& infos) {
    // The group's id is stored as text while the request takes a 32-bit number, so ids have to fit
    // that range.
    const std::int32_t group =
        static_cast<std::int32_t>(kit::Value(groupVO ? groupVO->strGroupID.value_or("") : "").integerValue());
    // The kind sent is "2" for a post with pictures and "1" for text alone. The text is taken from
    // the text view at this moment, not from the string clickFabu read.
    PortAPI::createNewCircle(
        *this, circle::stored("userIdNumber"), circle::stored("userSchoolId"), circle::stored("headImg"),
        circle::stored("nickName"), circle::stored("sex"), circle::stored("organizationId"),
        circle::stored("organizationName"), group, std::string(hasPictures ? "2" : "1"), contentTextV->text(),
        hasPictures ? infos : std::vector<std::shared_ptr<QiNiuImageVO>>(),
        kit::weaklyAfter(
            [](const kit::Value& circleId) {
                MyMBProgressHUD::hidden();
                // Posted from the part that does not need the screen, so listeners learn of the
                // new post even if this controller has been released by then.
                kit::NotificationCenter::defaultCenter().post(
                    kAddNewCircleSuccessNotify, kit::create<CircleIdText>(circleId.stringValue()));
            },
            sharedAs<CreateNewCircleViewController>(),
            [](CreateNewCircleViewController& self, const kit::Value&) {
                // publishing_ stays up on success: the screen is on its way out, and a tap during
                // the closing animation must not post again. The toast is added in the completion,
                // so it appears once the screen has closed.
                self.view()->endEditing(true);
                self.dismissViewController(
                    true, [] { kit::ToastCenter::defaultCenter().addToast(std::string(kDone)); });
            }),
        kit::weaklyAfter(
            [] { MyMBProgressHUD::hidden(); }, sharedAs<CreateNewCircleViewController>(),
            [](const std::shared_ptr<CreateNewCircleViewController>& self, const PortAPI::Failure&) {
                self->publishing_ = false;
                HUD::showToast(self, std::string(kFailed));
            }));
}

} // namespace pellak
