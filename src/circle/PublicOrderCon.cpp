/*
 * Builds a form for sharing a won order, with a text, up to five pictures and a panel that grows
 * with them. upLoadViewList holds the pictures, tempBtnArray their tiles, and selectIndex how many
 * pictures already have a tile. uploadImageButtonX and uploadImageButtonY act as a cursor for the
 * next free slot, where the add button sits. Adding pictures continues from the cursor, while
 * deleting one resets it and lays the tiles out again. done uploads the pictures, if there are
 * some, and send posts the order; sending_ blocks a second start in between.
 */
#include "circle/PublicOrderCon.h"

#include "CoreLib/MessageAlert.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/QiNiuImageVO.h"
#include "circle/internal/CircleValues.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Payment.h"
#include "net/UploadPhotoService.h"
#include "widgets/CheekPicDetailVC.h"
#include "widgets/DownImageView.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedPictureViewerController.h"
#include "widgets/PhotoChooseTool.h"
#include "widgets/YYPlaceholderTextView.h"

namespace pellak {

PublicOrderCon::~PublicOrderCon() = default;

void PublicOrderCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    // Pairs each key with the field it fills. A field set before the view loads is kept, and a
    // value that is neither text nor number is ignored. Numbers are stored in text form, so 42
    // becomes "42".
    for (auto [key, field] : {std::pair<const char*, std::optional<std::string>*>{"goodsId", &goodsId},
                              std::pair<const char*, std::optional<std::string>*>{"circleId", &circleId},
                              std::pair<const char*, std::optional<std::string>*>{"url", &url}}) {
        const kit::Value value = attached(key);
        if (!*field && (value.isText() || value.isNumber())) {
            *field = value.stringValue();
        }
    }
    setTitle(std::string("我要晒单"));
    view()->setBackgroundColor(circle::hex("#E7E7E7"));
    auto publish = kit::create<kit::BarButtonItem>(
        std::string("发布"), kit::BarButtonItemStyle::Bordered,
        kit::weakly(sharedAs<PublicOrderCon>(),
                    [](PublicOrderCon& self, kit::BarButtonItem&) { self.done(); }));
    publish->setTintColor(kit::Color::whiteColor());
    navigationItem()->setRightBarButtonItems({publish});

    selectIndex = 0;
    // Must be set before layoutPanel, which derives the panel's frames from it. A screen 800 high
    // gives a panel of 480.
    tempH = 0.6 * kit::Screen::main().bounds().height();
    backMainView = kit::create<kit::View>();
    backMainView->setBackgroundColor(kit::Color::whiteColor());
    backMainView->layer.cornerRadius = 5;
    backMainView->layer.masksToBounds = true;
    view()->addSubview(backMainView);
    mainBodyTextView = kit::create<YYPlaceholderTextView>(kit::Rect());
    mainBodyTextView->tag = -1;
    mainBodyTextView->setFont(kit::Font::systemFont(17));
    mainBodyTextView->setPlaceholder(std::string("获奖感言"));
    mainBodyTextView->placeholderTextColor = kit::Color(0.6, 0.6, 0.6);
    mainBodyTextView->setTextColor(circle::hex("666666"));
    mainBodyTextView->setBackgroundColor(kit::Color::clearColor());
    mainBodyTextView->returnKeyType = kit::ReturnKeyType::Done;
    backMainView->addSubview(mainBodyTextView);
    backLineView = kit::create<kit::View>();
    backLineView->setBackgroundColor(circle::hex("e3e1e2"));
    backMainView->addSubview(backLineView);
    tipsLable = kit::create<kit::Label>();
    tipsLable->setFont(kit::Font::systemFont(17));
    tipsLable->setTextColor(circle::hex("666666"));
    // Matches the empty list at the start; addUpLoadViewOnBackView rewrites the count from then
    // on.
    tipsLable->setText(std::string("添加图片（0/5）:"));
    backMainView->addSubview(tipsLable);
    addButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    addButton->setImage(kit::Image::named("addBtn"), kit::ControlStateNormal);
    addButton->setBackgroundColor(circle::hex("e3e1e2"));
    addButton->layer.cornerRadius = 2;
    addButton->addTarget(kit::ControlEventTouchUpInside,
                         kit::weakly(sharedAs<PublicOrderCon>(),
                                     [](PublicOrderCon& self, kit::Control&) { self.clickAdd(); }));
    backMainView->addSubview(addButton);
    // The order matters: updateUI measures from the bottom of the hint and the height of the
    // panel, and both have their frames only after layoutPanel.
    layoutPanel();
    updateUI();
}

void PublicOrderCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    layoutPanel();
    // Just puts the button back at the stored cursor. Calling updateUI here would reset the cursor
    // to the first slot, on top of a tile already there.
    updateAddBtnFrame();
}

// The panel at its height, the text over seven tenths of it, the line, and the hint over a tenth.
void PublicOrderCon::layoutPanel() {
    // With tempH at 480 the text covers 0 to 336, the line sits at 336, and the hint runs from 337
    // to 385.
    const double height = tempH;
    backMainView->setFrame(kit::Rect(10, 10, kit::Screen::main().bounds().width() - 20, height));
    const double width = backMainView->bounds().width();
    mainBodyTextView->setFrame(kit::Rect(0, 0, width, 0.7 * height));
    backLineView->setFrame(kit::Rect(0, mainBodyTextView->frame().maxY(), width, 1));
    tipsLable->setFrame(kit::Rect(3, backLineView->frame().maxY(), width, 0.1 * height));
}

void PublicOrderCon::updateAddBtnFrame() {
    addButton->setFrame(kit::Rect(uploadImageButtonX, uploadImageButtonY, btnWidth, btnWidth));
}

// Sets the cursor to the first slot and derives the tile size from the space under the hint. With
// a panel of 480 and a hint ending at 385, the row starts at 388 and tiles are 480 - 385 - 6 = 89
// square, leaving 3 points above and below.
void PublicOrderCon::updateUI() {
    const double hintBottom = tipsLable->frame().maxY();
    uploadImageButtonY = hintBottom + 3;
    uploadImageButtonX = 3;
    btnWidth = backMainView->frame().height() - hintBottom - 6;
    updateAddBtnFrame();
}

// Adds tiles for the pictures that have none yet. It starts at selectIndex and raises it per tile,
// so at the end it equals the number of pictures and a repeated call adds nothing.
void PublicOrderCon::addUpLoadViewOnBackView() {
    const double width = backMainView->bounds().width();
    for (std::size_t i = selectIndex; i < upLoadViewList.size(); ++i) {
        auto tile = kit::create<ImageButton>(kit::ButtonType::Custom);
        tile->setFrame(kit::Rect(uploadImageButtonX, uploadImageButtonY, btnWidth, btnWidth));
        tile->setBackgroundColor(kit::Color::redColor());
        tile->setBackgroundImage(upLoadViewList[i], kit::ControlStateNormal);
        tile->strID = std::to_string(i);
        tile->layer.cornerRadius = 2;
        // The index is captured by value, so a tile stays correct only while the pictures before
        // it stay in place. That holds for appending; a deletion goes through reloadImageScrollV.
        tile->addTarget(kit::ControlEventTouchUpInside,
                        kit::weakly(sharedAs<PublicOrderCon>(),
                                    [i](PublicOrderCon& self, kit::Control&) { self.checkBigPic(i); }));
        uploadImageButtonX = tile->frame().maxX() + 3;
        addButton->setHidden(upLoadViewList.size() > kMaxPhotos - 1);
        // Moves to a new row when another tile would not fit. In a panel 355 wide with tiles of
        // 89, they start at 3, 95 and 187; the next would reach 279 + 89 = 368, so the cursor
        // returns to x = 3, and y goes from 388 to 480.
        if (uploadImageButtonX + btnWidth > width) {
            uploadImageButtonX = 3;
            uploadImageButtonY = tile->frame().maxY() + 3;
        }
        backMainView->addSubview(tile);
        // Remembered so that reloadImageScrollV can remove exactly the tiles and leave the panel's
        // other views alone.
        tempBtnArray.push_back(tile);
        selectIndex += 1;
    }
    updateAddBtnFrame();
    // Grows the panel when the add button's slot falls below it. With the button at y = 480 and 89
    // high, the panel goes from 480 to 572. tempH is updated along with the frame, because
    // layoutPanel would otherwise shrink the panel on the next appearance.
    if (addButton->frame().maxY() + 3 > backMainView->frame().height()) {
        tempH = addButton->frame().maxY() + 3;
        auto frame = backMainView->frame();
        frame.size.height = tempH;
        backMainView->setFrame(frame);
    }
    tipsLable->setText(
        kit::format("添加图片（%lu/5）:", kit::Value(static_cast<std::int64_t>(upLoadViewList.size()))));
}

// Lays the pictures out from scratch after a deletion, when the indexes captured by the remaining
// tiles no longer fit the list.
void PublicOrderCon::reloadImageScrollV() {
    selectIndex = 0;
    tempH = 0.6 * kit::Screen::main().bounds().height();
    // Has to come before updateUI, which takes the tile size from the panel's height. With the
    // hint ending at 385, a panel still grown to 572 would give tiles of 181 instead of 89.
    backMainView->setFrame(kit::Rect(10, 10, kit::Screen::main().bounds().width() - 20, tempH));
    updateUI();
    for (const auto& tile : tempBtnArray) {
        tile->removeFromSuperview();
    }
    tempBtnArray.clear();
    // Needed besides the same test in the tile loop: with the last picture deleted that loop does
    // not run, and the button's state would stay as it was.
    addButton->setHidden(upLoadViewList.size() > kMaxPhotos - 1);
    addUpLoadViewOnBackView();
}

// Offers camera or album. The choice comes back through the delegate call clickedButtonAtIndex,
// which recognises it by the titles given here, so the two places must change together.
void PublicOrderCon::clickAdd() {
    view()->endEditing(true);
    auto sheet = kit::create<kit::ActionSheet>(
        std::nullopt, std::static_pointer_cast<kit::ActionSheetDelegate>(sharedAs<PublicOrderCon>()),
        std::string("取消"), std::nullopt, std::vector<std::string>{"拍照", "从相册中选择"});
    sheet->actionSheetStyle = kit::ActionSheetStyle::BlackOpaque;
    sheet->showInView(view());
}

// Compares titles instead of positions, so the place of the cancel button does not matter. Cancel,
// or an index without a title, matches neither case and does nothing.
void PublicOrderCon::clickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex) {
    const auto title = sheet.buttonTitleAtIndex(buttonIndex).value_or("");
    // Created on first use and kept in a member, so it outlives this call while the picker is open
    // and serves later choices too.
    if (!photoTool) {
        photoTool = kit::create<PhotoChooseTool>();
    }
    auto take = kit::weakly(sharedAs<PublicOrderCon>(),
                            [](PublicOrderCon& self, const PhotoList& photos) { self.addPhotos(photos); });
    if (title == "拍照") {
        photoTool->showCameraWithVC(sharedAs<kit::ViewController>(), take);
    } else if (title == "从相册中选择") {
        // The album is told how many places are left: with three pictures held, two. The camera
        // call takes no such number, so addPhotos enforces the limit for both.
        photoTool->showAlbumWithVC(sharedAs<kit::ViewController>(),
                                   static_cast<int>(kMaxPhotos - upLoadViewList.size()), take);
    }
}

// Appends the pictures, so existing tiles keep their indexes and only new ones need a tile. No
// result at all leaves the form untouched.
void PublicOrderCon::addPhotos(const std::optional<std::vector<std::shared_ptr<kit::Image>>>& photos) {
    if (!photos) {
        return;
    }
    for (const auto& image : *photos) {
        // With four held and two returned, the first fills the fifth place and the second is
        // dropped. Null images do not count.
        if (image && upLoadViewList.size() < kMaxPhotos) {
            upLoadViewList.push_back(image);
        }
    }
    addUpLoadViewOnBackView();
}

void PublicOrderCon::checkBigPic(std::size_t index) {
    if (index >= upLoadViewList.size()) {
        return;
    }
    view()->endEditing(true);
    std::vector<std::shared_ptr<PictureRecord>> records;
    // Same order as upLoadViewList, so the index the viewer reports for a deletion refers to the
    // same picture there.
    for (const auto& image : upLoadViewList) {
        auto record = kit::create<PictureRecord>(std::string());
        record->image = image;
        records.push_back(record);
    }
    // Held in the member because only the viewer's view goes into the window; the closing callback
    // lets the controller go.
    imageViewController = kit::create<CheekPicDetailVC>(
        std::make_shared<PictureImageSource>(records), static_cast<long>(index),
        kit::weakly(sharedAs<PublicOrderCon>(),
                    [](PublicOrderCon& self, long removed) {
                        // Checks the sign before the unsigned comparison, then removes the picture
                        // and has the tiles rebuilt, as the later indexes have moved down by one.
                        if (removed >= 0 && static_cast<std::size_t>(removed) < self.upLoadViewList.size()) {
                            self.upLoadViewList.erase(self.upLoadViewList.begin() + removed);
                            self.reloadImageScrollV();
                        }
                    }),
        kit::weakly(sharedAs<PublicOrderCon>(),
                    [](PublicOrderCon& self) { self.imageViewController.reset(); }));
    if (auto window = kit::Application::shared().keyWindow()) {
        auto viewer = imageViewController->view();
        viewer->setFrame(window->bounds());
        window->addSubview(viewer);
    }
}

// Starts sending unless a send is already running. The flag goes up before the upload begins, so a
// tap during the upload or the request has no effect.
void PublicOrderCon::done() {
    if (sending_) {
        return;
    }
    sending_ = true;
    MyMBProgressHUD::show(std::nullopt);
    // Without pictures there is nothing to wait for, and send gets a null pointer in place of an
    // image list.
    if (upLoadViewList.empty()) {
        send(nullptr);
        return;
    }
    // Held weakly so that a long upload does not keep a closed screen alive. If the screen is gone
    // when the upload ends, nothing is posted and only the indicator is hidden.
    std::weak_ptr<PublicOrderCon> weak = sharedAs<PublicOrderCon>();
    UploadPhotoService::uploadImages(
        upLoadViewList, 1, [](double) {},
        [weak](const std::vector<std::shared_ptr<QiNiuImageVO>>& images) {
            if (auto self = weak.lock()) {
                self->send(&images);
            } else {
                MyMBProgressHUD::hidden();
            }
        },
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<PublicOrderCon>(),
                         [](const std::shared_ptr<PublicOrderCon>& self) {
                             // Text and pictures stay in place, so tapping publish again repeats
                             // the upload with the same list.
                             self->sending_ = false;
                             HUD::showToast(self, std::string(kUploadFailed));
                         }));
}

// Null and an empty list both reach the request as null, giving it one form of "no pictures". A
// non-null pointer refers to the list passed to the upload callback, so it is valid only while
// that callback runs.
void PublicOrderCon::send(const std::vector<std::shared_ptr<QiNiuImageVO>>* images) {
    PortAPI::shareOrderGoodsId(
        *this, goodsId, circleId, mainBodyTextView->text(), images && !images->empty() ? images : nullptr,
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<PublicOrderCon>(),
                         [](PublicOrderCon& self, const kit::Value&) {
                             self.sending_ = false;
                             // Calls the base version by name. The override in this class would
                             // find the text and pictures still there and ask whether to discard
                             // what has just been posted.
                             self.BSViewController::bsBackAction();
                         }),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<PublicOrderCon>(),
                         [](const std::shared_ptr<PublicOrderCon>& self, const PortAPI::Failure& failure) {
                             self->sending_ = false;
                             HUD::showToast(self, failure.text());
                         }));
}

// Leaves at once when there is nothing to lose, meaning no pictures and no text that
// judgeValidString accepts; otherwise it asks first.
void PublicOrderCon::bsBackAction() {
    view()->endEditing(true);
    if (!Common::judgeValidString(kit::Value(mainBodyTextView->text())) && upLoadViewList.empty()) {
        BSViewController::bsBackAction();
        return;
    }
    // Cancel has no handler of its own. On confirm the alert is dismissed by the part that does
    // not need the screen, and the screen then leaves through the base version, since calling this
    // override would bring up the question again.
    MessageAlert::alert()
        ->setTitle(std::string("系统提示"))
        ->setMessage(std::string("确认放弃当前填写的信息吗？"))
        ->addButton(std::string("取消"), nullptr, MessageAlert::ButtonRole::Cancel)
        ->addButton(std::string("确认"),
                    kit::weaklyAfter(
                        [](MessageAlert& alert) { alert.dismiss(); }, sharedAs<PublicOrderCon>(),
                        [](PublicOrderCon& self, MessageAlert&) { self.BSViewController::bsBackAction(); }))
        ->show();
}

} // namespace pellak
