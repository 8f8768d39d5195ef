#include "board/MarketPublicCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/MessageAlert.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/MarketEntity.h"
#include "board/BoardCommon.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"
#include "net/Object+PortAPI.h"
#include "net/PortAPI+Market.h"
#include "util/PellakUitlCommon.h"
#include "widgets/CheekPicDetailVC.h"
#include "widgets/PhotoChooseTool.h"
#include "widgets/YYPlaceholderTextView.h"

#include <algorithm>

namespace pellak {

namespace {

kit::Color publicHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

bool publicDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void publicEndEditing() {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

// A tile counts as finished once the server answered its address and photo id.
bool publicFinished(const PWMainView& tile) {
    return tile.url && !tile.url->empty() && tile.photoId && !tile.photoId->empty();
}

// The text as it would be after the replacement at the range (UTF-16 units).
std::string publicReplaced(const std::string& text, kit::Range range, const std::string& replacement) {
    const std::string head = board::cutToLength(text, range.location);
    const std::string through = board::cutToLength(text, range.location + range.length);
    return head + replacement + text.substr(through.size());
}

} // namespace

std::optional<std::string> normalisedPrice(const std::string& typed) {
    if (typed.empty()) {
        return std::nullopt;
    }
    const auto first = typed.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : typed.substr(first);
}

std::optional<std::string> priceRefusal(const std::string& typed) {
    if (typed.empty()) {
        return std::nullopt;
    }
    // The number a reader of the leading digits finds ("100000000a" reads as 100000000).
    std::size_t start = typed[0] == '-' || typed[0] == '+' ? 1 : 0;
    std::size_t end = start;
    while (end < typed.size() && typed[end] >= '0' && typed[end] <= '9') {
        ++end;
    }
    const std::string digits = typed.substr(start, end - start);
    const auto significant = digits.find_first_not_of('0');
    const bool negative = typed[0] == '-';
    if (!negative && significant != std::string::npos && digits.size() - significant > 8) {
        return std::string("价格不能大于99999999，请重新输入");
    }
    if (!publicDigits(typed)) {
        return std::string("价格只能是整数，请重新输入");
    }
    return std::nullopt;
}

void MarketPublicCon::setMyDatasType(const std::vector<std::string>& names) {
    datasType_ = names;
}

void MarketPublicCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    // "全部" is a filter choice, not a category of a good.
    if (auto all = std::find_if(datasType_.begin(), datasType_.end(),
                                [](const std::string& name) { return name.rfind("全部", 0) == 0; });
        all != datasType_.end()) {
        datasType_.erase(all);
    }
    setTitle(titleText);
    view()->setBackgroundColor(publicHex("#f0eff5"));
    buildForm();
    std::weak_ptr<MarketPublicCon> weak = sharedAs<MarketPublicCon>();
    NavBar::setRightButtonWithTitle(sharedAs<kit::ViewController>(), std::string(entity ? "保存" : "发布"),
                                    [weak] {
                                        if (auto me = weak.lock()) {
                                            me->submit();
                                        }
                                    });
    NavBar::setLeftButtonWithImage(sharedAs<kit::ViewController>(), kit::Image::named(kBackImage), nullptr,
                                   std::nullopt, [weak] {
                                       if (auto me = weak.lock()) {
                                           me->leaveForm();
                                       }
                                   });
    if (entity) {
        if (datas && !datas->empty() && entity->type) {
            if (auto name = PellakUitlCommon::getValueForDic((*datas)[0], *entity->type)) {
                titltTextField->setText(*name);
            }
        }
        phoneTextField->setText(entity->name.value_or(""));
        mainBodyTextView->setText(entity->detail.value_or(""));
        if (PellakUitlCommon::trimming(entity->price)) {
            timeTextField->setText(entity->price.value_or(""));
        }
        placeTextField->setText(entity->tel.value_or(""));
        for (const auto& photo : entity->photos) {
            if (!photo) {
                continue;
            }
            auto tile = kit::create<PWMainView>(kit::Rect(10, 10, 58, 58));
            tile->layer.cornerRadius = 5;
            tile->setClipsToBounds(true);
            tile->errorReloadImage = true;
            tile->url = photo->imgPath;
            tile->photoId = photo->idNumber;
            tile->isUploadDo = true;
            tile->createURLImageView();
            upLoadViewList.push_back(tile);
        }
    }
    surplusLabel->setText(
        kit::format("%lu/100", static_cast<unsigned long>(board::utf16Length(mainBodyTextView->text()))));
    layoutTiles();
}

void MarketPublicCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    kit::KeyboardManager::sharedManager()->enable = true;
    setDefaultPhone(placeTextField);
}

void MarketPublicCon::buildForm() {
    const auto bounds = view()->bounds();
    const double width = bounds.width();
    form_ = kit::create<kit::ScrollView>(kit::Rect(0, 0, width, bounds.height()));
    form_->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    view()->addSubview(form_);
    auto card = kit::create<kit::View>(kit::Rect(0, 0, width, 270));
    card->setBackgroundColor(kit::Color::whiteColor());
    form_->addSubview(card);
    uploadImagButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(10, 10, 58, 58));
    uploadImagButton->setImage(kit::Image::named("publish_add_pic"));
    uploadImagButton->setTitle(std::string("+"));
    uploadImagButton->setTitleColor(publicHex("#999999"));
    uploadImagButton->titleLabel()->setFont(kit::Font::systemFont(28));
    uploadImagButton->layer.borderWidth = 1;
    uploadImagButton->layer.borderColor = publicHex("#dddddd");
    std::weak_ptr<MarketPublicCon> weak = sharedAs<MarketPublicCon>();
    uploadImagButton->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock()) {
            me->selectImag();
        }
    });
    card->addSubview(uploadImagButton);
    struct FieldSpec {
        std::shared_ptr<kit::TextField>* field;
        const char* label;
        const char* placeholder;
        int tag;
        kit::KeyboardType keyboard;
    };
    const FieldSpec specs[] = {
        {&titltTextField, "分类", "请选择分类", 1, kit::KeyboardType::Default},
        {&phoneTextField, "标题", "宝贝标题，最多20个字", 2, kit::KeyboardType::Default},
        {&timeTextField, "价格", "整数，可不填", 3, kit::KeyboardType::NumberPad},
        {&placeTextField, "电话", "联系电话", 4, kit::KeyboardType::PhonePad},
    };
    double y = 80;
    auto self = sharedAs<MarketPublicCon>();
    for (const auto& spec : specs) {
        auto label = kit::create<kit::Label>(kit::Rect(10, y, 50, 44));
        label->setText(std::string(spec.label));
        label->setFont(kit::Font::systemFont(15));
        label->setTextColor(publicHex("#333333"));
        card->addSubview(label);
        auto field = kit::create<kit::TextField>(kit::Rect(65, y + 7, width - 75, 30));
        field->tag = spec.tag;
        field->setFont(kit::Font::systemFont(15));
        field->setPlaceholder(std::string(spec.placeholder));
        field->keyboardType = spec.keyboard;
        field->delegate = std::static_pointer_cast<kit::TextFieldDelegate>(self);
        card->addSubview(field);
        *spec.field = field;
        auto line = kit::create<kit::View>(kit::Rect(10, y + 44, width - 20, 0.5));
        line->setBackgroundColor(publicHex("#e5e5e5"));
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
    surplusLabel = kit::create<kit::Label>(kit::Rect(8, 180 - 22, width - 16, 14));
    surplusLabel->setFont(kit::Font::systemFont(13));
    surplusLabel->setTextAlignment(kit::TextAlignment::Right);
    surplusLabel->setTextColor(kit::Color(190.0 / 255, 190.0 / 255, 190.0 / 255, 1));
    panel->addSubview(surplusLabel);
    form_->setContentSize(kit::Size(width, 470));
}

// ---- Typing ------------------------------------------------------------------------------------

bool MarketPublicCon::textFieldShouldBeginEditing(kit::TextField& field) {
    if (field.tag == 1) {
        // The category is chosen from the list, never typed.
        chooseCategory();
        return false;
    }
    return true;
}

bool MarketPublicCon::shouldChangeCharactersInRange(kit::TextField& field, kit::Range range,
                                                    const std::string& replacement) {
    if (field.tag != 2 || replacement.empty()) {
        return true;
    }
    const std::string next = publicReplaced(field.text(), range, replacement);
    if (board::utf16Length(next) <= kTitleLimit) {
        return true;
    }
    field.setText(board::cutToLength(next, kTitleLimit));
    return false;
}

bool MarketPublicCon::textFieldShouldReturn(kit::TextField&) {
    publicEndEditing();
    return true;
}

bool MarketPublicCon::shouldChangeTextInRange(kit::TextView& textView, kit::Range range,
                                              const std::string& replacement) {
    if (replacement == "\n") {
        publicEndEditing();
        return false;
    }
    if (replacement.empty()) {
        return true;
    }
    const std::string next = publicReplaced(textView.text(), range, replacement);
    if (board::utf16Length(next) <= kDetailLimit) {
        return true;
    }
    mainBodyTextView->setText(board::cutToLength(next, kDetailLimit));
    textViewDidChange(textView);
    return false;
}

void MarketPublicCon::textViewDidChange(kit::TextView& textView) {
    surplusLabel->setText(
        kit::format("%lu/100", static_cast<unsigned long>(board::utf16Length(textView.text()))));
}

void MarketPublicCon::chooseCategory() {
    publicEndEditing();
    categorySheet_ = kit::create<kit::ActionSheet>(
        std::string("选择分类"),
        std::static_pointer_cast<kit::ActionSheetDelegate>(sharedAs<MarketPublicCon>()), std::string("取消"),
        std::nullopt, datasType_);
    categorySheet_->showInView(view());
}

// ---- Photos ------------------------------------------------------------------------------------

void MarketPublicCon::selectImag() {
    publicEndEditing();
    sourceSheet_ = kit::create<kit::ActionSheet>(
        std::nullopt, std::static_pointer_cast<kit::ActionSheetDelegate>(sharedAs<MarketPublicCon>()),
        std::string("取消"), std::nullopt, std::vector<std::string>{"拍照", "从相册中选择"});
    sourceSheet_->actionSheetStyle = kit::ActionSheetStyle::BlackTranslucent;
    sourceSheet_->showInView(view());
}

void MarketPublicCon::clickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex) {
    if (&sheet == categorySheet_.get()) {
        if (buttonIndex != sheet.cancelButtonIndex()) {
            if (auto title = sheet.buttonTitleAtIndex(buttonIndex)) {
                titltTextField->setText(*title);
            }
        }
        return;
    }
    if (&sheet == tileSheet_.get()) {
        auto tile = tileInQuestion_.lock();
        const auto title = sheet.buttonTitleAtIndex(buttonIndex).value_or("");
        if (tile && title == "重新上传") {
            tile->isUploadFailed = false;
            tile->isUploadDoing = false;
            layoutTiles();
        } else if (tile && title == "删除") {
            removeTile(tile);
        }
        return;
    }
    const auto title = sheet.buttonTitleAtIndex(buttonIndex).value_or("");
    if (title != "拍照" && title != "从相册中选择") {
        return;
    }
    if (!photoTool_) {
        photoTool_ = kit::create<PhotoChooseTool>();
    }
    std::weak_ptr<MarketPublicCon> weak = sharedAs<MarketPublicCon>();
    auto take = [weak](const PhotoList& photos) {
        if (auto me = weak.lock(); me && photos) {
            me->addPictures(*photos);
        }
    };
    if (title == "拍照") {
        photoTool_->showCameraWithVC(sharedAs<kit::ViewController>(), take);
    } else {
        const int left = static_cast<int>(kMaxPhotos) - static_cast<int>(upLoadViewList.size());
        photoTool_->showAlbumWithVC(sharedAs<kit::ViewController>(), std::max(left, 0), take);
    }
}

void MarketPublicCon::addPictures(const std::vector<kit::ImagePtr>& pictures) {
    auto self = sharedAs<MarketPublicCon>();
    for (const auto& picture : pictures) {
        if (!picture || upLoadViewList.size() >= kMaxPhotos) {
            continue;
        }
        auto tile = kit::create<PWMainView>(kit::Rect(10, 10, 58, 58));
        tile->image = picture;
        tile->layer.cornerRadius = 5;
        tile->setClipsToBounds(true);
        tile->del = std::static_pointer_cast<UploadUpdateTableDelegate>(self);
        if (tileUploader) {
            tile->uploader = tileUploader;
        }
        tile->createImageView();
        upLoadViewList.push_back(tile);
    }
    layoutTiles();
}

void MarketPublicCon::uploadUpdateTable() {
    layoutTiles();
}

void MarketPublicCon::layoutTiles() {
    for (const auto& tile : upLoadViewList) {
        tile->removeFromSuperview();
    }
    auto card = uploadImagButton->superview();
    if (!card) {
        return;
    }
    bool busy = std::any_of(upLoadViewList.begin(), upLoadViewList.end(),
                            [](const auto& tile) { return tile->isUploadDoing && !tile->isUploadFailed; });
    const double w = 58;
    std::weak_ptr<MarketPublicCon> weak = sharedAs<MarketPublicCon>();
    for (std::size_t i = 0; i < upLoadViewList.size(); ++i) {
        const auto& tile = upLoadViewList[i];
        tile->setFrame(kit::Rect(10 + static_cast<double>(i) * (w + 5), 10, w, w));
        tile->tag = kTileTagBase + static_cast<int>(i);
        card->addSubview(tile);
        // One upload at a time, in order; a failed tile waits for the user and holds no one up.
        if (!busy && tile->image && !tile->isUploadDo && !tile->isUploadDoing && !tile->isUploadFailed) {
            tile->isUploadDoing = true;
            busy = true;
            tile->uploadImage(PortAPI::serverURL(PortAPI::kRestServerSetting, "rest/schoolMarket/upload"),
                              kit::UserDefaults::standard().stringForKey("userSchoolId").value_or(""),
                              kit::UserDefaults::standard().stringForKey("userIdNumber").value_or(""));
        }
        if (!tile->attached("boardTap").isNil()) {
            continue;
        }
        tile->userInteractionEnabled = true;
        auto tap = kit::create<kit::TapGestureRecognizer>(
            [weak, tileWeak = std::weak_ptr<PWMainView>(tile)](kit::GestureRecognizer&) {
                auto me = weak.lock();
                auto tapped = tileWeak.lock();
                if (!me || !tapped) {
                    return;
                }
                if (publicFinished(*tapped)) {
                    me->showMaxImage(tapped->tag - kTileTagBase);
                } else if (tapped->isUploadFailed) {
                    me->tileInQuestion_ = tapped;
                    me->tileSheet_ = kit::create<kit::ActionSheet>(
                        std::string("图片上传失败"), std::static_pointer_cast<kit::ActionSheetDelegate>(me),
                        std::string("取消"), std::nullopt, std::vector<std::string>{"重新上传", "删除"});
                    me->tileSheet_->showInView(me->view());
                }
            },
            "showMaxImage:");
        tile->addGestureRecognizer(tap);
        tile->attach("boardTap", kit::Value(tap));
    }
    uploadImagButton->setHidden(upLoadViewList.size() >= kMaxPhotos);
    uploadImagButton->setFrame(
        kit::Rect(10 + static_cast<double>(upLoadViewList.size()) * (w + 5), 10, w, w));
    if (busy) {
        watchUploads();
    }
}

void MarketPublicCon::watchUploads() {
    // A failed upload does not tell the form: look again shortly, so the next tile starts.
    if (watching_) {
        return;
    }
    watching_ = true;
    std::weak_ptr<MarketPublicCon> weak = sharedAs<MarketPublicCon>();
    kit::dispatch::after(0.5, [weak] {
        auto me = weak.lock();
        if (!me) {
            return;
        }
        me->watching_ = false;
        const bool failedRunning = std::any_of(me->upLoadViewList.begin(), me->upLoadViewList.end(),
                                               [](const auto& tile) { return tile->isUploadFailed; });
        const bool running =
            std::any_of(me->upLoadViewList.begin(), me->upLoadViewList.end(),
                        [](const auto& tile) { return tile->isUploadDoing && !tile->isUploadFailed; });
        if (failedRunning || running) {
            me->layoutTiles();
        }
    });
}

void MarketPublicCon::showMaxImage(long index) {
    auto window = kit::Application::shared().keyWindow();
    if (!window) {
        return;
    }
    std::vector<std::shared_ptr<PictureRecord>> records;
    std::vector<std::shared_ptr<PWMainView>> shown;
    long start = 0;
    for (std::size_t i = 0; i < upLoadViewList.size(); ++i) {
        if (publicFinished(*upLoadViewList[i])) {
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
    std::weak_ptr<MarketPublicCon> weak = sharedAs<MarketPublicCon>();
    auto viewer = kit::create<CheekPicDetailVC>(
        std::make_shared<PictureImageSource>(std::move(records)), start,
        [weak, shown](long deleted) {
            auto me = weak.lock();
            if (me && deleted >= 0 && static_cast<std::size_t>(deleted) < shown.size()) {
                me->removeTile(shown[static_cast<std::size_t>(deleted)]);
            }
        },
        nullptr);
    attach("imageViewController", kit::Value(viewer));
    window->addSubview(viewer->view());
}

void MarketPublicCon::removeTile(const std::shared_ptr<PWMainView>& tile) {
    tile->removeFromSuperview();
    std::erase(upLoadViewList, tile);
    layoutTiles();
}

// ---- Sending -----------------------------------------------------------------------------------

bool MarketPublicCon::validate() {
    publicEndEditing();
    auto self = sharedAs<kit::ViewController>();
    auto refuse = [&](const char* text) {
        HUD::showToast(self, std::string(text));
        return false;
    };
    if (Formatter::isNullOrEmpty(kit::Value(titltTextField->text()))) {
        return refuse("请选择分类");
    }
    if (Formatter::isNullOrEmpty(kit::Value(phoneTextField->text()))) {
        return refuse("标题不能为空");
    }
    if (!isPhoneNumber(placeTextField->text())) {
        return false;
    }
    if (auto refusal = priceRefusal(timeTextField->text())) {
        HUD::showToast(self, *refusal);
        return false;
    }
    const std::string detail = mainBodyTextView->text();
    if (Formatter::isNullOrEmpty(kit::Value(detail)) || board::utf16Length(detail) < 10) {
        return refuse("详细说明不能少于10个字符");
    }
    return true;
}

void MarketPublicCon::submit() {
    if (sending_ || !validate()) {
        return;
    }
    std::vector<std::string> imageIds;
    for (const auto& tile : upLoadViewList) {
        if (tile->isUploadFailed) {
            // A failed picture is not sent; the tile offers retry and delete.
            continue;
        }
        if (!publicFinished(*tile)) {
            HUD::showToast(sharedAs<kit::ViewController>(), std::string("图片上传中，请等待！"));
            return;
        }
        imageIds.push_back(*tile->photoId);
    }
    if (imageIds.empty()) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string("必须上传一张图片"));
        return;
    }
    const int doType = entity ? 1 : 0;
    HUD::showLoadingWithMessage(sharedAs<kit::ViewController>(),
                                std::string(doType == 0 ? "发布中..." : "修改中..."));
    std::optional<std::string> typeKey;
    if (datas && !datas->empty()) {
        typeKey = PellakUitlCommon::getKeyForDic2((*datas)[0], titltTextField->text());
    }
    sending_ = true;
    auto self = sharedAs<MarketPublicCon>();
    PortAPI::publicMarket(
        *this, entity ? entity->idNumber : std::nullopt, typeKey, doType, phoneTextField->text(),
        normalisedPrice(timeTextField->text()), placeTextField->text(), mainBodyTextView->text(), imageIds,
        [self, doType](const std::string& newId) {
            self->sending_ = false;
            HUD::hideLoading(self);
            auto del = self->del.lock();
            auto back = self->TapBackBlock;
            auto closing = self->navigationController()
                               ? std::static_pointer_cast<kit::ViewController>(self->navigationController())
                               : std::static_pointer_cast<kit::ViewController>(self);
            closing->dismissViewController(false, [del, back, doType, newId] {
                if (doType == 0 && del) {
                    del->updateNewTable(newId);
                } else if (doType == 1 && back) {
                    back();
                }
            });
        },
        [self](const PortAPI::Failure&) {
            self->sending_ = false;
            HUD::hideLoading(self);
        });
}

void MarketPublicCon::leaveForm() {
    publicEndEditing();
    auto closing = navigationController()
                       ? std::static_pointer_cast<kit::ViewController>(navigationController())
                       : sharedAs<kit::ViewController>();
    const bool blank = titltTextField->text().empty() && phoneTextField->text().empty() &&
                       timeTextField->text().empty() && placeTextField->text().empty() &&
                       mainBodyTextView->text().empty() && upLoadViewList.empty();
    if (blank) {
        closing->dismissViewController(true);
        return;
    }
    std::weak_ptr<kit::ViewController> weak = closing;
    MessageAlert::alert()
        ->setTitle("系统提示")
        ->setMessage("确认放弃当前填写的商品信息吗？")
        ->addButton("取消", nullptr)
        ->addButton("确认",
                    [weak](MessageAlert& alert) {
                        alert.dismiss();
                        if (auto screen = weak.lock()) {
                            screen->dismissViewController(true);
                        }
                    })
        ->showAlert(0);
}

} // namespace pellak
