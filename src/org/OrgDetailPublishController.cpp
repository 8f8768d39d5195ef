/*
 * Builds the post editor out of fixed frames and carries a confirmed post through to the server.
 * picArray is the one source for the grid, the full-screen viewer and the upload, so a change to
 * it has to be followed by reloadGrid, which redraws the tiles with fresh indexes. Confirming runs
 * as a chain of callbacks: comfirmAction checks the form and has the text filtered, upload sends
 * the pictures, and the last step posts their addresses. publishing_ guards the chain, and each
 * way out of it goes through setPublishing(false).
 */
#include "org/OrgDetailPublishController.h"

#include "CoreLib/ViewController+HUD.h"
#include "Entity/QiNiuImageVO.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Circle.h"
#include "net/UploadPhotoService.h"
#include "org/OrgCommon.h"
#include "org/OrgDetialInfoEditView.h"
#include "util/PellakUitlCommon.h"
#include "widgets/CheekPicDetailVC.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PhotoChooseTool.h"

namespace pellak {

namespace {
constexpr double kPublishGap = 10;

// Four square tiles a line, 10 points around and between them.
double publishTileSide(double width) {
    // Two gaps at the edges and three between the tiles come off first: a width of 375 leaves 325,
    // so a tile is 81.25. reloadGrid places the tiles by the same gap.
    return (width - 2 * kPublishGap - 3 * kPublishGap) / 4;
}
} // namespace

std::size_t OrgDetailPublishController::characterCount(const std::string& text) {
    std::size_t count = 0;
    for (const unsigned char c : text) {
        // Bytes of the form 10xxxxxx only continue a UTF-8 character, so leaving them out counts
        // the characters: "活动a" is seven bytes and counts as 3. The text has to be UTF-8 for this
        // to hold.
        if ((c & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

void OrgDetailCollectionCell::didCreate() {
    kit::View::didCreate();
    setClipsToBounds(true);
    imageView = kit::create<kit::ImageView>();
    imageView->contentMode = kit::ContentMode::ScaleAspectFill;
    imageView->setClipsToBounds(true);
    addSubview(imageView);
    selectButton = kit::create<kit::Button>(kit::ButtonType::Custom);
    // Added after the picture, so it lies on top and takes the taps over the whole tile.
    addSubview(selectButton);
}

void OrgDetailCollectionCell::layoutSubviews() {
    kit::View::layoutSubviews();
    imageView->setFrame(bounds());
    selectButton->setFrame(bounds());
}

void OrgDetailPublishController::viewDidLoad() {
    BSViewController::viewDidLoad();
    if (clubId.empty()) {
        clubId = attached("clubId").stringValue();
    }
    view()->setBackgroundColor(kit::Color::whiteColor());
    setTitle(std::string("发布风采"));
    const double width = orgScreenWidth();
    auto barButton = [&](const char* title, std::function<void(OrgDetailPublishController&)> action) {
        auto button = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 34, 24));
        button->setTitle(std::string(title));
        button->titleLabel()->setFont(kit::Font::systemFont(14));
        button->setTitleColor(kit::Color::whiteColor());
        // Bound weakly: the controller keeps confirmButton in a field, so a handler holding the
        // controller strongly would keep both alive for good.
        button->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<OrgDetailPublishController>(),
                        [action](OrgDetailPublishController& me, kit::Control&) { action(me); }));
        return button;
    };
    auto cancel = barButton("取消", [](OrgDetailPublishController& me) { me.goToFatherPage(); });
    confirmButton = barButton("确定", [](OrgDetailPublishController& me) { me.comfirmAction(); });
    navigationItem()->setLeftBarButtonItem(kit::create<kit::BarButtonItem>(cancel));
    navigationItem()->setRightBarButtonItem(kit::create<kit::BarButtonItem>(confirmButton));

    // The view starts under the bar: the text begins a small margin below it.
    constexpr double kTop = 10;
    textView = kit::create<kit::TextView>(kit::Rect(10, kTop, width - 20, 110));
    textView->setFont(kit::Font::systemFont(15));
    textView->delegate =
        std::static_pointer_cast<kit::TextViewDelegate>(sharedAs<OrgDetailPublishController>());
    view()->addSubview(textView);
    placeHolderLabel = kit::create<kit::Label>(kit::Rect(16, kTop + 6, width - 32, 20));
    placeHolderLabel->setText(std::string("这一刻的想法..."));
    placeHolderLabel->setTextColor(orgHex("#BBBBBB"));
    placeHolderLabel->setFont(kit::Font::systemFont(15));
    // The label is added after the text view and covers its first line, so it must let taps
    // through to the field.
    placeHolderLabel->userInteractionEnabled = false;
    view()->addSubview(placeHolderLabel);
    countLabel = kit::create<kit::Label>(kit::Rect(width - 90, kTop + 112, 80, 16));
    countLabel->setText(std::string("0/80"));
    countLabel->setFont(kit::Font::systemFont(12));
    countLabel->setTextColor(orgHex("#F2F2F2"));
    countLabel->setTextAlignment(kit::TextAlignment::Right);
    view()->addSubview(countLabel);
    // Tall enough for three lines of tiles, the most there can be: nine pictures and the add tile
    // make ten, at four a line. On a width of 375 that is 3 * 91.25 + 10 = 283.75.
    imageCollectView = kit::create<kit::View>(
        kit::Rect(0, kTop + 136, width, 3 * (publishTileSide(width) + kPublishGap) + kPublishGap));
    imageCollectView->setBackgroundColor(kit::Color::whiteColor());
    view()->addSubview(imageCollectView);
    reloadGrid();
    textView->becomeFirstResponder();
}

void OrgDetailPublishController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

void OrgDetailPublishController::reloadGrid() {
    for (const auto& tile : imageCollectView->subviews()) {
        tile->removeFromSuperview();
    }
    const std::size_t perLine = 4;
    const double tileSide = publishTileSide(imageCollectView->bounds().width());
    for (std::size_t i = 0; i <= picArray.size(); ++i) {
        const double x = kPublishGap + static_cast<double>(i % perLine) * (tileSide + kPublishGap);
        const double y = kPublishGap + static_cast<double>(i / perLine) * (tileSide + kPublishGap);
        auto tile = kit::create<OrgDetailCollectionCell>(kit::Rect(x, y, tileSide, tileSide));
        if (i < picArray.size()) {
            tile->imageView->setImage(picArray[i]);
        } else {
            tile->imageView->setImage(kit::Image::named("tianjia@2x.png"));
            tile->imageView->contentMode = kit::ContentMode::Center;
            tile->setBackgroundColor(orgHex("#F2F2F2"));
        }
        tile->selectButton->addTarget(kit::ControlEventTouchUpInside,
                                      kit::weakly(sharedAs<OrgDetailPublishController>(),
                                                  [i](OrgDetailPublishController& me, kit::Control&) {
                                                      me.textView->resignFirstResponder();
                                                      // The size is read at the tap, while i was fixed
                                                      // when the tile was made; they fit together as long
                                                      // as each change of picArray rebuilds the grid.
                                                      i < me.picArray.size() ? me.checkBigPic(i)
                                                                             : me.clickAdd();
                                                  }));
        imageCollectView->addSubview(tile);
    }
}

void OrgDetailPublishController::clickAdd() {
    if (picArray.size() >= kMostPictures) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string("最多上传九张图片哦"));
        return;
    }
    const int left = static_cast<int>(kMostPictures - picArray.size());
    TakePicView::showOnOrgDetail(
        sharedAs<kit::ViewController>(), imageCollectView->center(), left,
        kit::weakly(sharedAs<OrgDetailPublishController>(),
                    [](OrgDetailPublishController& me, const PhotoList& photos) {
                        me.textView->becomeFirstResponder();
                        if (!photos || photos->empty()) {
                            return;
                        }
                        std::vector<kit::ImagePtr> chosen;
                        for (const auto& photo : *photos) {
                            // The limit is checked again against the array as it is now, whatever
                            // number the chooser returns; empty entries are skipped and photos
                            // past the ninth dropped.
                            if (photo && chosen.size() + me.picArray.size() < kMostPictures) {
                                chosen.push_back(photo);
                            }
                        }
                        // New pictures go in front and keep their own order: a, b in the form and
                        // x, y chosen give x, y, a, b. The upload follows this order.
                        me.picArray.insert(me.picArray.begin(), chosen.begin(), chosen.end());
                        me.reloadGrid();
                    }));
}

void OrgDetailPublishController::checkBigPic(std::size_t index) {
    auto window = kit::Application::shared().keyWindow();
    if (!window || index >= picArray.size()) {
        return;
    }
    // One record for each picture, in the order of picArray, because the number the viewer reports
    // on removal is used as an index into that array.
    std::vector<std::shared_ptr<PictureRecord>> records;
    for (const auto& picture : picArray) {
        auto record = kit::create<PictureRecord>(std::string());
        record->image = picture;
        records.push_back(record);
    }
    // Kept in a field because the window is given only the view; a local pointer would let go of
    // the controller when this method returns.
    imageViewController = kit::create<CheekPicDetailVC>(
        std::make_shared<PictureImageSource>(std::move(records)), static_cast<long>(index),
        kit::weakly(sharedAs<OrgDetailPublishController>(),
                    [](OrgDetailPublishController& me, long removed) {
                        if (removed >= 0 && static_cast<std::size_t>(removed) < me.picArray.size()) {
                            me.picArray.erase(me.picArray.begin() + removed);
                            me.reloadGrid();
                        }
                    }),
        kit::weakly(sharedAs<OrgDetailPublishController>(),
                    [](OrgDetailPublishController& me) { me.textView->becomeFirstResponder(); }));
    window->addSubview(imageViewController->view());
}

bool OrgDetailPublishController::shouldChangeTextInRange(kit::TextView& view, kit::Range range,
                                                         const std::string& replacement) {
    // A warning only: an edit from the 80th character on is let through and said to be too long,
    // once for a run of such edits; confirming is what refuses a long text.
    if (range.location >= kLongestText) {
        if (!toldTooLong_) {
            toldTooLong_ = true;
            HUD::showToast(sharedAs<kit::ViewController>(), std::string("请输入小于80个字！"));
        }
        return true;
    }
    toldTooLong_ = false;
    // The edit has not happened yet, so the count is taken from the text as it would be after it.
    // A paste can carry it past the bound: five characters put in at the end of a 78-character
    // text start below 80, raise no notice and show 83/80.
    const std::size_t count = characterCount(clubTextReplaced(view.text(), range, replacement));
    countLabel->setText(kit::format("%ld/80", kit::Value(static_cast<std::int64_t>(count))));
    return true;
}

void OrgDetailPublishController::textViewDidChange(kit::TextView& view) {
    placeHolderLabel->setHidden(!view.text().empty());
}

void OrgDetailPublishController::goToFatherPage() {
    if (auto navigation = navigationController()) {
        navigation->dismissViewController(true);
    } else {
        dismissViewController(true);
    }
}

bool OrgDetailPublishController::goBackByKey() {
    goToFatherPage();
    return true;
}

// Only clearing the flag touches the overlay, which comfirmAction puts up itself. A path that
// ended without this call would leave confirming dead, as comfirmAction returns at once while the
// flag is set.
void OrgDetailPublishController::setPublishing(bool publishing) {
    publishing_ = publishing;
    if (!publishing) {
        MyMBProgressHUD::hidden();
    }
}

void OrgDetailPublishController::comfirmAction() {
    if (publishing_) {
        return;
    }
    auto me = sharedAs<OrgDetailPublishController>();
    if (picArray.empty()) {
        HUD::showToast(me, std::string("没有图片"));
        return;
    }
    // Measured as the counter does, spaces included: 80 characters pass, 81 do not.
    if (characterCount(textView->text()) > kLongestText) {
        HUD::showToast(me, std::string("文字不满足条件"));
        return;
    }
    // Set only after the checks, so a refused form can be confirmed again at once.
    setPublishing(true);
    MyMBProgressHUD::showView(std::nullopt, kit::Application::shared().keyWindow());
    const std::string text = textView->text();
    // Spaces, tabs and line breaks alone count as no text, so there is nothing to filter. The
    // field is emptied because upload reads the post's content from it.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        textView->setText(std::string());
        upload();
        return;
    }
    // The callbacks hold the controller strongly, which keeps it alive until the answer comes even
    // if the form has been left. A failure here unlocks the form and uploads nothing.
    PortAPI::keyFilter(
        *me, text, [me] { me->upload(); }, [me](const PortAPI::Failure&) { me->setPublishing(false); });
}

void OrgDetailPublishController::upload() {
    std::vector<kit::ImagePtr> publishPicArray;
    // Small versions first, then the originals in the same order: three pictures make a batch of
    // six. The callback below splits the results by this layout, so neither can change alone.
    for (const auto& picture : picArray) {
        publishPicArray.push_back(PellakUitlCommon::updateSizeImage(picture, kit::Size(60, 60)));
    }
    publishPicArray.insert(publishPicArray.end(), picArray.begin(), picArray.end());
    auto me = sharedAs<OrgDetailPublishController>();
    UploadPhotoService::uploadImages(
        publishPicArray, UploadPhotoService::kPostPicture, nullptr,
        [me](const std::vector<std::shared_ptr<QiNiuImageVO>>& results) {
            // Of six results, 0 to 2 go into litimg and 3 to 5 into img. This relies on one result
            // for each picture sent, in the order sent.
            const std::size_t half = results.size() / 2;
            std::string litimg;
            std::string img;
            for (std::size_t i = 0; i < results.size(); ++i) {
                const std::string url = results[i] ? results[i]->imageURL.value_or("") : "";
                std::string& target = i < half ? litimg : img;
                target += (target.empty() ? "" : ",") + url;
            }
            kit::Dictionary params;
            params.set("clubId", kit::Value(me->clubId));
            orgSetStored(params, "schoolId", "userSchoolId");
            orgSetStored(params, "userId", "userIdNumber");
            params.set("content", kit::Value(me->textView->text()));
            params.set("litimg", kit::Value(litimg));
            params.set("img", kit::Value(img));
            orgGet(
                OrgRoutes::kElegantAdd, params,
                [me](const kit::Value& reply) {
                    me->setPublishing(false);
                    // An answer without an error is not enough: data must also be a number other
                    // than 0. Otherwise the form stays open with its text and pictures for another
                    // try.
                    if (orgErrorOf(reply) == 0 && reply["data"].integerValue() != 0) {
                        HUD::showToast(me, std::string("发布成功"));
                        me->goToFatherPage();
                        return;
                    }
                    HUD::showToast(me, std::string("发布失败"));
                },
                [me](const kit::Error&) {
                    me->setPublishing(false);
                    HUD::showToast(me, std::string("发布失败"));
                });
        },
        [me] {
            me->setPublishing(false);
            HUD::showToast(me, std::string("图片上传失败！"));
        });
}

} // namespace pellak
