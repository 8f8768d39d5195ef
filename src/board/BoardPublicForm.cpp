/*
 * Runs a form for publishing or editing a record: a strip of photo tiles, a column of text fields
 * described by the subclass, and a counted description. Pictures become tiles in upLoadViewList,
 * and layoutTiles both places them and starts their uploads one after another, so any change to
 * the list or to a tile's state has to be followed by a call to it. submit gathers the photo ids
 * of the tiles and hands them to the subclass's send once the fields are valid and no tile is
 * unfinished. The sending_ flag blocks a second submission until an answer arrives, and watching_
 * keeps the upload check to a single timer.
 */
#include "board/BoardPublicForm.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/MessageAlert.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "board/BoardCommon.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"
#include "net/Object+PortAPI.h"
#include "widgets/CheekPicDetailVC.h"
#include "widgets/PhotoChooseTool.h"
#include "widgets/YYPlaceholderTextView.h"

#include <algorithm>

namespace pellak {

namespace {

kit::Color formHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// Ending the editing on the key window closes the keyboard whichever field has the focus, so
// callers need not know which one it is.
void formEndEditing() {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

// A tile counts as finished once the server answered its address and photo id.
bool formFinished(const PWMainView& tile) {
    // Both values are checked for presence before use, which is why submit and showMaxImage may
    // dereference photoId and url after this test.
    return tile.url && !tile.url->empty() && tile.photoId && !tile.photoId->empty();
}

// The text as it would be after the replacement at the range (UTF-16 units).
std::string formReplaced(const std::string& text, kit::Range range, const std::string& replacement) {
    // The range counts UTF-16 units while substr counts bytes, so the cut prefix supplies the byte
    // offset. With "abcdef", location 2, length 3 and "X", head is "ab", through is "abcde" and
    // the result is "abXf".
    const std::string head = board::cutToLength(text, range.location);
    const std::string through = board::cutToLength(text, range.location + range.length);
    return head + replacement + text.substr(through.size());
}

} // namespace

void BoardPublicForm::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(titleText);
    view()->setBackgroundColor(formHex("#f0eff5"));
    // The form is built before the bar buttons are set, because their actions read the fields and
    // the description view.
    buildForm();
    NavBar::setRightButtonWithTitle(
        sharedAs<kit::ViewController>(), std::string(editing() ? "保存" : "发布"),
        kit::weakly(sharedAs<BoardPublicForm>(), [](BoardPublicForm& me) { me.submit(); }));
    NavBar::setLeftButtonWithImage(
        sharedAs<kit::ViewController>(), kit::Image::named(kBackImage), nullptr, std::nullopt,
        kit::weakly(sharedAs<BoardPublicForm>(), [](BoardPublicForm& me) { me.leaveForm(); }));
}

void BoardPublicForm::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    // The keyboard manager is one shared object that other screens can switch too, so it is
    // enabled again each time the form appears.
    kit::KeyboardManager::sharedManager()->enable = true;
}

// Tags start at 1 and vector positions at 0: tag 1 gives fields[0]. Tag 0, a negative tag or one
// past the last field gives null.
std::shared_ptr<kit::TextField> BoardPublicForm::fieldWithTag(int tag) const {
    return tag >= 1 && static_cast<std::size_t>(tag) <= fields.size()
               ? fields[static_cast<std::size_t>(tag - 1)]
               : nullptr;
}

// Uses the same numbering as fieldWithTag; buildForm adds one caption and one field per turn of
// its loop, so a tag finds a matching pair.
std::shared_ptr<kit::Label> BoardPublicForm::captionOf(int tag) const {
    return tag >= 1 && static_cast<std::size_t>(tag) <= captions_.size()
               ? captions_[static_cast<std::size_t>(tag - 1)]
               : nullptr;
}

// The layout uses fixed heights. Field rows start at 80 and take 45 each, so four rows end at 260,
// inside the 270 card; a fifth would end at 305 and run into the description panel at 280. More
// rows need a taller card, a lower panel and a larger content size.
void BoardPublicForm::buildForm() {
    const auto bounds = view()->bounds();
    const double width = bounds.width();
    form_ = kit::create<kit::ScrollView>(kit::Rect(0, 0, width, bounds.height()));
    form_->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    view()->addSubview(form_);
    card = kit::create<kit::View>(kit::Rect(0, 0, width, 270));
    card->setBackgroundColor(kit::Color::whiteColor());
    form_->addSubview(card);
    uploadImagButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(10, 10, 58, 58));
    uploadImagButton->setTitle(std::string("+"));
    uploadImagButton->setTitleColor(formHex("#999999"));
    uploadImagButton->titleLabel()->setFont(kit::Font::systemFont(28));
    uploadImagButton->layer.borderWidth = 1;
    uploadImagButton->layer.borderColor = formHex("#dddddd");
    uploadImagButton->addTarget(kit::ControlEventTouchUpInside,
                                kit::weakly(sharedAs<BoardPublicForm>(),
                                            [](BoardPublicForm& me, kit::Control&) { me.selectImag(); }));
    card->addSubview(uploadImagButton);
    double y = 80;
    int tag = 1;
    auto self = sharedAs<BoardPublicForm>();
    for (const auto& spec : fieldSpecs()) {
        auto label = kit::create<kit::Label>(kit::Rect(10, y, 70, 44));
        label->setText(std::string(spec.label));
        label->setFont(kit::Font::systemFont(15));
        label->setTextColor(formHex("#333333"));
        card->addSubview(label);
        captions_.push_back(label);
        auto field = kit::create<kit::TextField>(kit::Rect(85, y + 7, width - 95, 30));
        // The tag follows the order of fieldSpecs and is what limitOf is asked with, so reordering
        // the specs also changes which limit a field gets.
        field->tag = tag++;
        field->setFont(kit::Font::systemFont(15));
        field->setPlaceholder(std::string(spec.placeholder));
        field->keyboardType = spec.keyboard;
        field->delegate = std::static_pointer_cast<kit::TextFieldDelegate>(self);
        card->addSubview(field);
        fields.push_back(field);
        auto line = kit::create<kit::View>(kit::Rect(10, y + 44, width - 20, 0.5));
        line->setBackgroundColor(formHex("#e5e5e5"));
        card->addSubview(line);
        y += 45;
    }
    auto panel = kit::create<kit::View>(kit::Rect(0, 280, width, 180));
    panel->setBackgroundColor(kit::Color::whiteColor());
    panel->layer.cornerRadius = 5;
    form_->addSubview(panel);
    mainBodyTextView = kit::create<YYPlaceholderTextView>(kit::Rect(0, 5, std::min(300.0, width), 150));
    mainBodyTextView->tag = 5;
    mainBodyTextView->setFont(kit::Font::systemFont(13));
    mainBodyTextView->setTextColor(kit::Color(0.6, 0.6, 0.6, 1));
    mainBodyTextView->setPlaceholder(std::string("详细说明，10至100个字，必填 "));
    mainBodyTextView->returnKeyType = kit::ReturnKeyType::Done;
    mainBodyTextView->delegate = std::static_pointer_cast<kit::TextViewDelegate>(self);
    panel->addSubview(mainBodyTextView);
    // The counter starts at 158 in the 180 high panel, just below the text view, which ends at
    // 155.
    surplusLabel = kit::create<kit::Label>(kit::Rect(8, 180 - 22, width - 16, 14));
    surplusLabel->setFont(kit::Font::systemFont(13));
    surplusLabel->setTextAlignment(kit::TextAlignment::Right);
    surplusLabel->setTextColor(kit::Color(190.0 / 255, 190.0 / 255, 190.0 / 255, 1));
    surplusLabel->setText(std::string("0/100"));
    panel->addSubview(surplusLabel);
    form_->setContentSize(kit::Size(width, 470));
}

// ---- Typing ------------------------------------------------------------------------------------

// Whether a typed text stays where it is typed: it must end before the limit (a text that reaches
// the limit goes on at the end of the field instead, cut there) and leave the whole text within it
// (typed into the middle of a full field it would pass the limit).
static bool formTakesAtCaret(const std::string& text, kit::Range range, const std::string& replacement,
                             std::size_t limit) {
    // With a limit of 10, pasting 9 units into an empty field passes (9 < 10), while 10 units do
    // not and are appended and cut by the caller. One unit typed at position 3 of a full field
    // passes the first test (4 < 10) but fails the second (11 > 10).
    return range.location + board::utf16Length(replacement) < limit &&
           board::utf16Length(formReplaced(text, range, replacement)) <= limit;
}

bool BoardPublicForm::shouldChangeCharactersInRange(kit::TextField& field, kit::Range range,
                                                    const std::string& replacement) {
    const auto limit = limitOf(field.tag);
    // A deletion arrives as an empty replacement and is let through before the limit is looked at,
    // so a text that is too long can still be shortened. Fields without a limit take anything.
    if (!limit || replacement.empty() || formTakesAtCaret(field.text(), range, replacement, *limit)) {
        return true;
    }
    // With a limit of 10, "abcdefgh" plus "xyz" becomes "abcdefghxy". The answer is then false
    // because the text is already set; true would let the control insert the replacement as well.
    field.setText(board::cutToLength(field.text() + replacement, *limit));
    return false;
}

bool BoardPublicForm::textFieldShouldReturn(kit::TextField&) {
    formEndEditing();
    return true;
}

bool BoardPublicForm::shouldChangeTextInRange(kit::TextView& textView, kit::Range range,
                                              const std::string& replacement) {
    // The Done key arrives as a lone line break and closes the keyboard. Pasted text that merely
    // contains a line break does not match and goes on to the length test.
    if (replacement == "\n") {
        formEndEditing();
        return false;
    }
    if (replacement.empty() || formTakesAtCaret(textView.text(), range, replacement, kDetailLimit)) {
        return true;
    }
    mainBodyTextView->setText(board::cutToLength(textView.text() + replacement, kDetailLimit));
    // The text was set in code and not by typing, so the counter is brought up to date by hand.
    textViewDidChange(textView);
    return false;
}

void BoardPublicForm::textViewDidChange(kit::TextView& textView) {
    // Counts in UTF-16 units, as the limit test does, so the number shown agrees with the point
    // where text is cut. The 100 is part of the text here and in buildForm and does not follow
    // kDetailLimit.
    surplusLabel->setText(
        kit::format("%lu/100", static_cast<unsigned long>(board::utf16Length(textView.text()))));
}

// ---- Photos ------------------------------------------------------------------------------------

void BoardPublicForm::selectImag() {
    if (endsEditingForPhotos()) {
        formEndEditing();
    }
    // The sheet is kept in a member because clickedButtonAtIndex recognises it by its address.
    sourceSheet_ = kit::create<kit::ActionSheet>(
        std::nullopt, std::static_pointer_cast<kit::ActionSheetDelegate>(sharedAs<BoardPublicForm>()),
        std::string("取消"), std::nullopt, std::vector<std::string>{"拍照", "从相册中选择"});
    sourceSheet_->actionSheetStyle = kit::ActionSheetStyle::BlackTranslucent;
    sourceSheet_->showInView(view());
}

// One delegate method answers several sheets: the failed tile's, the photo source's and those of a
// subclass, which go to otherSheetAnswered. Within a sheet the choice is made by button title, so
// the titles here must match those given when the sheet was created.
void BoardPublicForm::clickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex) {
    if (&sheet == tileSheet_.get()) {
        // The tile is held weakly while its sheet is open; if it has gone by the time of the
        // answer, neither button does anything.
        auto tile = tileInQuestion_.lock();
        const auto title = sheet.buttonTitleAtIndex(buttonIndex).value_or("");
        if (tile && title == "重新上传") {
            // Clearing both flags makes the tile look not yet started, so layoutTiles uploads it
            // again, at once or after the one now running.
            tile->isUploadFailed = false;
            tile->isUploadDoing = false;
            layoutTiles();
        } else if (tile && title == "删除") {
            removeTile(tile);
        }
        return;
    }
    if (&sheet != sourceSheet_.get()) {
        otherSheetAnswered(sheet, buttonIndex);
        return;
    }
    const auto title = sheet.buttonTitleAtIndex(buttonIndex).value_or("");
    if (title != "拍照" && title != "从相册中选择") {
        return;
    }
    if (!photoTool_) {
        photoTool_ = kit::create<PhotoChooseTool>();
    }
    auto take = kit::weakly(sharedAs<BoardPublicForm>(), [](BoardPublicForm& me, const PhotoList& photos) {
        if (photos) {
            me.addPictures(*photos);
        }
    });
    if (title == "拍照") {
        photoTool_->showCameraWithVC(sharedAs<kit::ViewController>(), take);
    } else {
        // Both counts become signed before the subtraction. Stored photos are added without a
        // limit check, so 5 tiles with a maximum of 4 give -1, which is raised to 0; unsigned
        // numbers would wrap to a huge count.
        const int left = static_cast<int>(maxPhotos()) - static_cast<int>(upLoadViewList.size());
        photoTool_->showAlbumWithVC(sharedAs<kit::ViewController>(), std::max(left, 0), take);
    }
}

void BoardPublicForm::addPictures(const std::vector<kit::ImagePtr>& pictures) {
    auto self = sharedAs<BoardPublicForm>();
    for (const auto& picture : pictures) {
        // The maximum is checked for every picture, since the camera path passes no count: with 4
        // of 5 places taken, three pictures add one tile. Null pictures are skipped.
        if (!picture || upLoadViewList.size() >= maxPhotos()) {
            continue;
        }
        auto tile = kit::create<PWMainView>(kit::Rect(10, 10, 58, 58));
        tile->image = picture;
        tile->layer.cornerRadius = 5;
        tile->setClipsToBounds(true);
        tile->del = std::static_pointer_cast<UploadUpdateTableDelegate>(self);
        tile->createImageView();
        upLoadViewList.push_back(tile);
    }
    layoutTiles();
}

// Adds a photo that is already on the server, as a tile marked isUploadDo so that layoutTiles does
// not send it. Nothing is placed on the card yet; the caller runs layoutTiles once its photos are
// added.
void BoardPublicForm::addStoredPhoto(const std::optional<std::string>& url,
                                     const std::optional<std::string>& photoId) {
    auto tile = kit::create<PWMainView>(kit::Rect(10, 10, 58, 58));
    tile->layer.cornerRadius = 5;
    tile->setClipsToBounds(true);
    tile->errorReloadImage = true;
    tile->url = url;
    tile->photoId = photoId;
    tile->isUploadDo = true;
    tile->createURLImageView();
    upLoadViewList.push_back(tile);
}

// Called through the del link that addPictures sets on a tile. Laying out again is also what
// starts the next upload in line.
void BoardPublicForm::uploadUpdateTable() {
    layoutTiles();
}

// Can be run at any time and any number of times: it takes the listed tiles off the card, puts
// them back by position and starts at most one upload.
void BoardPublicForm::layoutTiles() {
    for (const auto& tile : upLoadViewList) {
        tile->removeFromSuperview();
    }
    if (!card) {
        return;
    }
    bool busy = std::any_of(upLoadViewList.begin(), upLoadViewList.end(),
                            [](const auto& tile) { return tile->isUploadDoing && !tile->isUploadFailed; });
    const double w = 58;
    for (std::size_t i = 0; i < upLoadViewList.size(); ++i) {
        const auto& tile = upLoadViewList[i];
        // Tiles stand 63 apart: x is 10, 73, 136 and so on. The tag is renewed with the position,
        // so after a removal a tap still yields the right index for showMaxImage.
        tile->setFrame(kit::Rect(10 + static_cast<double>(i) * (w + 5), 10, w, w));
        tile->tag = kTileTagBase + static_cast<int>(i);
        card->addSubview(tile);
        // One upload at a time, in order; a failed tile waits for the user and holds no one up.
        if (!busy && tile->image && !tile->isUploadDo && !tile->isUploadDoing && !tile->isUploadFailed) {
            // Both marks are set before the upload starts, so a report that comes straight back
            // finds this tile busy and the loop starts no second one.
            tile->isUploadDoing = true;
            busy = true;
            auto& defaults = kit::UserDefaults::standard();
            tile->uploadImage(PortAPI::serverURL(PortAPI::kRestServerSetting, uploadPath()),
                              defaults.stringForKey("userSchoolId").value_or(""),
                              defaults.stringForKey("userIdNumber").value_or(""));
        }
        // The attached value marks a tile that already has its tap recogniser. Without this test
        // each new layout would add another, and one tap would be answered several times.
        if (!tile->attached("boardTap").isNil()) {
            continue;
        }
        tile->userInteractionEnabled = true;
        auto tap = kit::create<kit::TapGestureRecognizer>(
            kit::weakly(sharedAs<BoardPublicForm>(),
                        [tileWeak = std::weak_ptr<PWMainView>(tile)](
                            const std::shared_ptr<BoardPublicForm>& me, kit::GestureRecognizer&) {
                            // The tile owns the recogniser and thereby this block, so the block
                            // refers to the tile weakly to avoid a cycle.
                            auto tapped = tileWeak.lock();
                            if (!tapped) {
                                return;
                            }
                            // The state is read at the moment of the tap: a finished tile opens
                            // the viewer, a failed one offers retry or delete, and one that is
                            // waiting or uploading does nothing.
                            if (formFinished(*tapped)) {
                                me->showMaxImage(tapped->tag - kTileTagBase);
                            } else if (tapped->isUploadFailed) {
                                me->tileInQuestion_ = tapped;
                                me->tileSheet_ = kit::create<kit::ActionSheet>(
                                    std::string("图片上传失败"),
                                    std::static_pointer_cast<kit::ActionSheetDelegate>(me),
                                    std::string("取消"), std::nullopt,
                                    std::vector<std::string>{"重新上传", "删除"});
                                me->tileSheet_->showInView(me->view());
                            }
                        }),
            "showMaxImage:");
        tile->addGestureRecognizer(tap);
        tile->attach("boardTap", kit::Value(tap));
    }
    uploadImagButton->setHidden(upLoadViewList.size() >= maxPhotos());
    // The add button takes the place after the last tile, for example x = 136 with two tiles, and
    // is hidden once the maximum is reached.
    uploadImagButton->setFrame(
        kit::Rect(10 + static_cast<double>(upLoadViewList.size()) * (w + 5), 10, w, w));
    if (busy) {
        watchUploads();
    }
}

void BoardPublicForm::watchUploads() {
    // A failed upload does not tell the form: look again shortly, so the next tile starts and
    // the failed one offers its retry.
    if (watching_) {
        return;
    }
    watching_ = true;
    kit::dispatch::after(
        0.5, kit::weakly(sharedAs<BoardPublicForm>(), [](BoardPublicForm& me) {
            // Cleared before layoutTiles runs, because that call comes back to watchUploads and
            // must be able to set the next timer. The chain ends when a layout finds no upload
            // running.
            me.watching_ = false;
            const bool pending =
                std::any_of(me.upLoadViewList.begin(), me.upLoadViewList.end(), [](const auto& tile) {
                    return tile->isUploadDoing || (tile->isUploadFailed && tile->image && !tile->isUploadDo);
                });
            if (pending) {
                me.layoutTiles();
            }
        }));
}

// The viewer shows finished photos alone, so the tile index has to be translated. With tiles A
// finished, B uploading and C finished, index 2 gives the records A and C and start 1.
void BoardPublicForm::showMaxImage(long index) {
    auto window = kit::Application::shared().keyWindow();
    if (!window) {
        return;
    }
    std::vector<std::shared_ptr<PictureRecord>> records;
    std::vector<std::shared_ptr<PWMainView>> shown;
    long start = 0;
    for (std::size_t i = 0; i < upLoadViewList.size(); ++i) {
        if (formFinished(*upLoadViewList[i])) {
            if (static_cast<long>(i) <= index) {
                start = static_cast<long>(records.size());
            }
            records.push_back(kit::create<PictureRecord>(*upLoadViewList[i]->url));
            shown.push_back(upLoadViewList[i]);
        }
    }
    if (records.empty()) {
        return;
    }
    auto viewer = kit::create<CheekPicDetailVC>(
        std::make_shared<PictureImageSource>(std::move(records)), start,
        kit::weakly(sharedAs<BoardPublicForm>(),
                    [shown](BoardPublicForm& me, long deleted) {
                        // The viewer reports a position among its own records. The captured list
                        // turns it back into the tile, even if upLoadViewList has changed since
                        // the viewer opened.
                        if (deleted >= 0 && static_cast<std::size_t>(deleted) < shown.size()) {
                            me.removeTile(shown[static_cast<std::size_t>(deleted)]);
                        }
                    }),
        nullptr);
    // The window receives just the view, so the viewer itself is attached to the form to keep it
    // alive while it is on screen.
    attach("imageViewController", kit::Value(viewer));
    window->addSubview(viewer->view());
}

// Pass a pointer held outside upLoadViewList, as both callers do: std::erase shifts elements while
// it compares them with this reference. The tile leaves the card here because layoutTiles detaches
// just those still listed.
void BoardPublicForm::removeTile(const std::shared_ptr<PWMainView>& tile) {
    tile->removeFromSuperview();
    std::erase(upLoadViewList, tile);
    layoutTiles();
}

// ---- Sending -----------------------------------------------------------------------------------

void BoardPublicForm::submit() {
    formEndEditing();
    if (sending_ || !validateFields()) {
        return;
    }
    std::vector<std::string> imageIds;
    // Every picture the form shows goes with it: one still uploading, or whose upload failed
    // (its tile offers retry and delete), holds the form back.
    for (const auto& tile : upLoadViewList) {
        // These refusals return before sending_ is set, so the user can press the button again as
        // soon as the uploads are done.
        if (!formFinished(*tile)) {
            HUD::showToast(sharedAs<kit::ViewController>(), std::string("图片上传中，请等待！"));
            return;
        }
        imageIds.push_back(*tile->photoId);
    }
    if (imageIds.empty() && photosRequired()) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string("必须上传一张图片"));
        return;
    }
    HUD::showLoadingWithMessage(sharedAs<kit::ViewController>(),
                                std::string(editing() ? "修改中..." : "发布中..."));
    // Set before send is called, so that an answer arriving during the call can clear it again.
    sending_ = true;
    send(imageIds,
         kit::weakly(sharedAs<BoardPublicForm>(),
                     [](const std::shared_ptr<BoardPublicForm>& self, const std::string& newId) {
                         self->sending_ = false;
                         HUD::hideLoading(self);
                         // When the form sits in a navigation controller, that controller is the
                         // one to dismiss; otherwise the form is dismissed itself.
                         auto closing =
                             self->navigationController()
                                 ? std::static_pointer_cast<kit::ViewController>(self->navigationController())
                                 : std::static_pointer_cast<kit::ViewController>(self);
                         // The form is gone from the screen once dismissed: this block keeps it until it has
                         // told its opener.
                         closing->dismissViewController(false, [self, newId] { self->published(newId); });
                     }),
         kit::weakly(sharedAs<BoardPublicForm>(), [](const std::shared_ptr<BoardPublicForm>& self) {
             // A failure leaves the form open with its contents, and clearing the flag allows
             // another attempt.
             self->sending_ = false;
             HUD::hideLoading(self);
         }));
}

void BoardPublicForm::leaveForm() {
    formEndEditing();
    auto closing = navigationController()
                       ? std::static_pointer_cast<kit::ViewController>(navigationController())
                       : sharedAs<kit::ViewController>();
    // Blank means empty, not unchanged: a form filled from a stored record asks before closing
    // even if nothing was edited, and a single space counts as content.
    const bool blank =
        mainBodyTextView->text().empty() && upLoadViewList.empty() &&
        std::all_of(fields.begin(), fields.end(), [](const auto& field) { return field->text().empty(); });
    if (blank) {
        closing->dismissViewController(true);
        return;
    }
    MessageAlert::alert()
        ->setTitle("系统提示")
        ->setMessage(std::string(leaveMessage()))
        ->addButton("取消", nullptr, MessageAlert::ButtonRole::Cancel)
        ->addButton("确认", kit::weaklyAfter([](MessageAlert& alert) { alert.dismiss(); }, closing,
                                             [](kit::ViewController& screen, MessageAlert&) {
                                                 screen.dismissViewController(true);
                                             }))
        ->showAlert(0);
}

} // namespace pellak
