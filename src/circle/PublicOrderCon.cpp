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

    const double width = view()->bounds().width() - 20;
    const double height = 300;
    backMainView = kit::create<kit::View>(kit::Rect(10, 10, width, height));
    backMainView->setBackgroundColor(kit::Color::whiteColor());
    backMainView->layer.cornerRadius = 5;
    backMainView->layer.masksToBounds = true;
    view()->addSubview(backMainView);
    mainBodyTextView = kit::create<YYPlaceholderTextView>(kit::Rect(0, 0, width, 0.55 * height));
    mainBodyTextView->setFont(kit::Font::systemFont(17));
    mainBodyTextView->setPlaceholder(std::string("获奖感言"));
    mainBodyTextView->setTextColor(circle::hex("666666"));
    backMainView->addSubview(mainBodyTextView);
    auto line = kit::create<kit::View>(kit::Rect(0, 0.55 * height, width, 1));
    line->setBackgroundColor(circle::hex("e3e1e2"));
    backMainView->addSubview(line);
    tipsLable = kit::create<kit::Label>(kit::Rect(6, 0.55 * height + 1, width - 12, 30));
    tipsLable->setFont(kit::Font::systemFont(17));
    tipsLable->setTextColor(circle::hex("666666"));
    backMainView->addSubview(tipsLable);
    addButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    addButton->setImage(kit::Image::named("addBtn"), kit::ControlStateNormal);
    addButton->setBackgroundColor(circle::hex("e3e1e2"));
    addButton->layer.cornerRadius = 2;
    addButton->addTarget(kit::ControlEventTouchUpInside,
                         kit::weakly(sharedAs<PublicOrderCon>(),
                                     [](PublicOrderCon& self, kit::Control&) { self.clickAdd(); }));
    backMainView->addSubview(addButton);
    reloadImageScrollV();
}

void PublicOrderCon::reloadImageScrollV() {
    for (const auto& tile : tempBtnArray) {
        tile->removeFromSuperview();
    }
    tempBtnArray.clear();
    const double width = backMainView->bounds().width();
    const double top = tipsLable->frame().origin.y + tipsLable->frame().size.height + 3;
    const double side = (width - 6 * 3) / 5;
    for (std::size_t i = 0; i < upLoadViewList.size(); ++i) {
        auto tile = kit::create<ImageButton>(kit::ButtonType::Custom);
        tile->setFrame(kit::Rect(3 + (side + 3) * static_cast<double>(i), top, side, side));
        tile->setBackgroundColor(kit::Color::redColor());
        tile->setBackgroundImage(upLoadViewList[i], kit::ControlStateNormal);
        tile->strID = std::to_string(i);
        tile->layer.cornerRadius = 2;
        tile->addTarget(kit::ControlEventTouchUpInside,
                        kit::weakly(sharedAs<PublicOrderCon>(),
                                    [i](PublicOrderCon& self, kit::Control&) { self.checkBigPic(i); }));
        backMainView->addSubview(tile);
        tempBtnArray.push_back(tile);
    }
    const std::size_t count = upLoadViewList.size();
    addButton->setFrame(kit::Rect(3 + (side + 3) * static_cast<double>(count % kMaxPhotos), top, side, side));
    addButton->setHidden(count >= kMaxPhotos);
    tipsLable->setText(kit::format("添加图片（%lu/5）:", kit::Value(static_cast<std::int64_t>(count))));
}

void PublicOrderCon::clickAdd() {
    view()->endEditing(true);
    auto sheet = kit::create<kit::ActionSheet>(
        std::nullopt, std::static_pointer_cast<kit::ActionSheetDelegate>(sharedAs<PublicOrderCon>()),
        std::string("取消"), std::nullopt, std::vector<std::string>{"拍照", "从相册中选择"});
    sheet->actionSheetStyle = kit::ActionSheetStyle::BlackOpaque;
    sheet->showInView(view());
}

void PublicOrderCon::clickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex) {
    const auto title = sheet.buttonTitleAtIndex(buttonIndex).value_or("");
    if (!photoTool) {
        photoTool = kit::create<PhotoChooseTool>();
    }
    auto take = kit::weakly(sharedAs<PublicOrderCon>(),
                            [](PublicOrderCon& self, const PhotoList& photos) { self.addPhotos(photos); });
    if (title == "拍照") {
        photoTool->showCameraWithVC(sharedAs<kit::ViewController>(), take);
    } else if (title == "从相册中选择") {
        photoTool->showAlbumWithVC(sharedAs<kit::ViewController>(),
                                   static_cast<int>(kMaxPhotos - upLoadViewList.size()), take);
    }
}

void PublicOrderCon::addPhotos(const std::optional<std::vector<std::shared_ptr<kit::Image>>>& photos) {
    if (!photos) {
        return;
    }
    for (const auto& image : *photos) {
        if (image && upLoadViewList.size() < kMaxPhotos) {
            upLoadViewList.push_back(image);
        }
    }
    reloadImageScrollV();
}

void PublicOrderCon::checkBigPic(std::size_t index) {
    if (index >= upLoadViewList.size()) {
        return;
    }
    view()->endEditing(true);
    std::vector<std::shared_ptr<PictureRecord>> records;
    for (const auto& image : upLoadViewList) {
        auto record = kit::create<PictureRecord>(std::string());
        record->image = image;
        records.push_back(record);
    }
    imageViewController = kit::create<CheekPicDetailVC>(
        std::make_shared<PictureImageSource>(records), static_cast<long>(index),
        kit::weakly(sharedAs<PublicOrderCon>(),
                    [](PublicOrderCon& self, long removed) {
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

void PublicOrderCon::done() {
    if (sending_) {
        return;
    }
    sending_ = true;
    MyMBProgressHUD::show(std::nullopt);
    if (upLoadViewList.empty()) {
        send(nullptr);
        return;
    }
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
                             self->sending_ = false;
                             HUD::showToast(self, std::string(kUploadFailed));
                         }));
}

void PublicOrderCon::send(const std::vector<std::shared_ptr<QiNiuImageVO>>* images) {
    PortAPI::shareOrderGoodsId(
        *this, goodsId, circleId, mainBodyTextView->text(), images && !images->empty() ? images : nullptr,
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<PublicOrderCon>(),
                         [](PublicOrderCon& self, const kit::Value&) {
                             self.sending_ = false;
                             self.BSViewController::bsBackAction();
                         }),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<PublicOrderCon>(),
                         [](const std::shared_ptr<PublicOrderCon>& self, const PortAPI::Failure& failure) {
                             self->sending_ = false;
                             HUD::showToast(self, failure.text());
                         }));
}

void PublicOrderCon::bsBackAction() {
    view()->endEditing(true);
    if (!Common::judgeValidString(kit::Value(mainBodyTextView->text())) && upLoadViewList.empty()) {
        BSViewController::bsBackAction();
        return;
    }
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
