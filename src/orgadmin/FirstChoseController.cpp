#include "orgadmin/FirstChoseController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "app/BSNavigationController.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ToastCenter.h"
#include "net/Object+HttpWithSession.h"
#include "net/WebTools.h"
#include "orgadmin/ApplicantRecords.h"
#include "orgadmin/OrgDetailCommunityApply.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"

#include <algorithm>

namespace pellak {

namespace {

constexpr double kFirstChosePanelHeight = 268;
constexpr double kFirstChoseGridHeight = 170;

kit::Color panelHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

} // namespace

void FirstChoseController::setModel(std::vector<kit::Value> rows) {
    model_ = std::move(rows);
    if (model_.empty()) {
        if (presentingViewController()) {
            dismissViewController(true);
        }
        return;
    }
    if (panel) {
        reloadStrip();
    }
}

void FirstChoseController::viewDidLoad() {
    BSViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::colorWithWhite(1, 0));
    const auto bounds = view()->bounds();
    // A touch on the free area above the panel closes it.
    auto outside = kit::create<kit::Button>(
        kit::ButtonType::Custom, kit::Rect(0, 0, bounds.width(), bounds.height() - kFirstChosePanelHeight));
    std::weak_ptr<FirstChoseController> weak = sharedAs<FirstChoseController>();
    outside->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock()) {
            me->dismissViewController(true);
        }
    });
    view()->addSubview(outside);
    buildPanel();
    buildSecondPanel();
    reloadStrip();
    kit::NotificationCenter::defaultCenter().addObserver(
        std::weak_ptr<const void>(sharedAs<FirstChoseController>()), ClubNotes::kSetModelWhenSendMsg, nullptr,
        [weak](const kit::Notification& note) {
            auto me = weak.lock();
            auto list = std::dynamic_pointer_cast<ApplicantList>(note.object);
            if (me && list) {
                me->setModel(list->rows);
            }
        });
}

void FirstChoseController::buildPanel() {
    const auto bounds = view()->bounds();
    const double width = bounds.width();
    panel = kit::create<kit::View>(
        kit::Rect(0, bounds.height() - kFirstChosePanelHeight, width, kFirstChosePanelHeight));
    panel->setBackgroundColor(kit::Color::whiteColor());
    view()->addSubview(panel);

    firstChoseLabel = kit::create<kit::Label>(kit::Rect(15, 10, width - 110, 22));
    firstChoseLabel->setFont(kit::Font::systemFont(14));
    firstChoseLabel->setTextColor(panelHex("#32CBBA"));
    panel->addSubview(firstChoseLabel);
    redCycle = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 95 - 20, 13, 15, 15));
    redCycle->setBackgroundColor(panelHex("#FD5056"));
    redCycle->setTitleColor(kit::Color::whiteColor());
    redCycle->titleLabel()->setFont(kit::Font::systemFont(10));
    redCycle->layer.cornerRadius = 7.5;
    redCycle->setClipsToBounds(true);
    panel->addSubview(redCycle);
    moreBtn = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 75, 6, 60, 30));
    moreBtn->setTitle(std::string("更多"));
    moreBtn->setTitleColor(panelHex("#32CBBA"));
    moreBtn->titleLabel()->setFont(kit::Font::systemFont(14));
    std::weak_ptr<FirstChoseController> weak = sharedAs<FirstChoseController>();
    moreBtn->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock()) {
            me->moreBtnAction();
        }
    });
    panel->addSubview(moreBtn);

    strip = kit::create<kit::ScrollView>(kit::Rect(0, 40, width, 76));
    strip->showsHorizontalScrollIndicator = false;
    strip->alwaysBounceVertical = false;
    strip->setBackgroundColor(kit::Color::whiteColor());
    panel->addSubview(strip);

    inputTextView = kit::create<kit::TextView>(kit::Rect(15, 122, width - 30, 90));
    inputTextView->layer.borderWidth = 1;
    inputTextView->layer.borderColor = panelHex("#E3E3E3");
    inputTextView->setFont(kit::Font::systemFont(13));
    inputTextView->delegate =
        std::static_pointer_cast<kit::TextViewDelegate>(sharedAs<FirstChoseController>());
    // The invitation the officer edits before sending; the counter starts at its length.
    inputTextView->setText(std::string(kInvitation));
    panel->addSubview(inputTextView);
    textCountLabel = kit::create<kit::Label>(kit::Rect(15, 216, 80, 20));
    textCountLabel->setFont(kit::Font::systemFont(12));
    textCountLabel->setTextColor(panelHex("#999999"));
    panel->addSubview(textCountLabel);
    sendBtn = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 95, 220, 80, 36));
    sendBtn->setTitle(std::string("发送"));
    sendBtn->setTitleColor(kit::Color::whiteColor());
    sendBtn->setBackgroundColor(panelHex("#56C5FD"));
    sendBtn->titleLabel()->setFont(kit::Font::systemFont(15));
    sendBtn->layer.cornerRadius = 4;
    sendBtn->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock()) {
            me->sendQuickMsg();
        }
    });
    panel->addSubview(sendBtn);
    updateCounter();
}

void FirstChoseController::buildSecondPanel() {
    const auto bounds = view()->bounds();
    const double width = bounds.width();
    choseSecond = kit::create<kit::View>(
        kit::Rect(0, bounds.height() - kFirstChoseGridHeight, width, kFirstChoseGridHeight));
    choseSecond->setBackgroundColor(kit::Color::whiteColor());
    view()->addSubview(choseSecond);
    std::weak_ptr<FirstChoseController> weak = sharedAs<FirstChoseController>();
    auto button = [&](const char* title, const char* colour, kit::Rect frame, std::function<void()> action) {
        auto made = kit::create<kit::Button>(kit::ButtonType::Custom, frame);
        made->setTitle(std::string(title));
        made->setTitleColor(panelHex(colour));
        made->titleLabel()->setFont(kit::Font::systemFont(14));
        made->addTarget(kit::ControlEventTouchUpInside, [action](kit::Control&) { action(); });
        choseSecond->addSubview(made);
        return made;
    };
    secondLabel = kit::create<kit::Label>(kit::Rect(15, 10, width - 190, 22));
    secondLabel->setFont(kit::Font::systemFont(14));
    secondLabel->setTextColor(panelHex("#32CBBA"));
    choseSecond->addSubview(secondLabel);
    secondRedCycle = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 190, 13, 13, 13));
    secondRedCycle->setBackgroundColor(panelHex("#FD5056"));
    secondRedCycle->setTitleColor(kit::Color::whiteColor());
    secondRedCycle->titleLabel()->setFont(kit::Font::systemFont(10));
    secondRedCycle->layer.cornerRadius = 6.5;
    secondRedCycle->setClipsToBounds(true);
    choseSecond->addSubview(secondRedCycle);
    quickInfoBtn = button("快捷通知", "#59C6FF", kit::Rect(width - 170, 6, 64, 30), [weak] {
        if (auto me = weak.lock()) {
            me->quickInfoBtnAciton();
        }
    });
    secondEditBtn = button("编辑", "#32CBBA", kit::Rect(width - 104, 6, 44, 30), [weak] {
        if (auto me = weak.lock()) {
            me->setSecondEditing(true);
        }
    });
    secondSaveBtn = button("保存", "#32CBBA", kit::Rect(width - 104, 6, 44, 30), [weak] {
        if (auto me = weak.lock()) {
            me->setSecondEditing(false);
        }
    });
    secondSaveBtn->setHidden(true);
    secondMoreBtn = button("更多", "#32CBBA", kit::Rect(width - 58, 6, 44, 30), [weak] {
        if (auto me = weak.lock()) {
            me->moreBtnAction();
        }
    });
    secondStrip = kit::create<kit::ScrollView>(kit::Rect(0, 44, width, 80));
    secondStrip->showsHorizontalScrollIndicator = false;
    secondStrip->alwaysBounceVertical = false;
    secondStrip->setBackgroundColor(kit::Color::whiteColor());
    choseSecond->addSubview(secondStrip);
    // The notice panel is the one shown.
    choseSecond->setHidden(true);
}

void FirstChoseController::setSecondEditing(bool editing) {
    isEditClicked = editing;
    secondEditBtn->setHidden(editing);
    secondSaveBtn->setHidden(!editing);
    reloadStrip();
}

void FirstChoseController::quickInfoBtnAciton() {
    choseSecond->setHidden(true);
    panel->setHidden(false);
}

void FirstChoseController::reloadStrip() {
    if (!strip) {
        return;
    }
    fillStrip(strip, stripItems_, true);
    const std::string count = kit::format("%ld", static_cast<long>(model_.size()));
    firstChoseLabel->setText(kit::format("已通过初次筛选 %ld 人", static_cast<long>(model_.size())));
    redCycle->setHidden(model_.empty());
    redCycle->setTitle(count);
    if (secondStrip) {
        fillStrip(secondStrip, secondItems_, isEditClicked);
        secondLabel->setText(firstChoseLabel->text());
        secondRedCycle->setHidden(model_.empty());
        secondRedCycle->setTitle(count);
    }
}

void FirstChoseController::fillStrip(const std::shared_ptr<kit::ScrollView>& into,
                                     std::vector<std::shared_ptr<kit::View>>& items, bool removable) {
    for (const auto& item : items) {
        item->removeFromSuperview();
    }
    items.clear();
    std::weak_ptr<FirstChoseController> weak = sharedAs<FirstChoseController>();
    double x = 15;
    for (const auto& row : model_) {
        auto record = OrgDetailOrgApplyModel::fromDictionary(row);
        auto item = kit::create<kit::View>(kit::Rect(x, 3, 48, 70));
        auto head = kit::create<kit::ImageView>(kit::Rect(4, 4, 40, 40));
        head->layer.cornerRadius = 20;
        head->setClipsToBounds(true);
        const auto placeholder = kit::Image::named("user_head_defalut@2x.png");
        if (record->header && !record->header->empty()) {
            WebCache::setImageWithURL(head, *record->header, placeholder);
        } else {
            head->setImage(placeholder);
        }
        item->addSubview(head);
        auto name = kit::create<kit::Label>(kit::Rect(0, 48, 48, 18));
        name->setText(record->name.value_or(""));
        name->setFont(kit::Font::systemFont(11));
        name->setTextAlignment(kit::TextAlignment::Center);
        item->addSubview(name);
        if (removable) {
            auto remove = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(32, 0, 16, 16));
            remove->setTitle(std::string("×"));
            remove->setTitleColor(kit::Color::whiteColor());
            remove->setBackgroundColor(panelHex("#FD5056"));
            remove->titleLabel()->setFont(kit::Font::systemFont(12));
            remove->layer.cornerRadius = 8;
            remove->addTarget(kit::ControlEventTouchUpInside, [weak, row](kit::Control&) {
                if (auto me = weak.lock()) {
                    me->removeApplicant(row);
                }
            });
            item->addSubview(remove);
        }
        into->addSubview(item);
        items.push_back(item);
        x += 58;
    }
    into->setContentSize(kit::Size(x + 5, into->bounds().height()));
}

void FirstChoseController::updateCounter() {
    if (textCountLabel && inputTextView) {
        textCountLabel->setText(
            kit::format("%ld/80", static_cast<long>(kit::text::length16(inputTextView->text()))));
    }
}

bool FirstChoseController::shouldChangeTextInRange(kit::TextView& textView, kit::Range range,
                                                   const std::string& replacement) {
    // The limit only warns: every change is taken. A change that begins past the limit says so
    // and leaves the counter as it was; any other shows the length the text will have.
    if (range.location > kLimit) {
        kit::ToastCenter::defaultCenter().addToast(std::string(kTooLong));
        return true;
    }
    const std::size_t now = kit::text::length16(textView.text());
    const std::size_t after = now - std::min(range.length, now) + kit::text::length16(replacement);
    if (textCountLabel) {
        textCountLabel->setText(kit::format("%ld/80", static_cast<long>(after)));
    }
    return true;
}

void FirstChoseController::textViewDidChange(kit::TextView&) {}

void FirstChoseController::sendQuickMsg() {
    if (!isConnectNet(false)) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(ApplyTexts::kOffline));
        return;
    }
    std::vector<std::string> ids;
    for (const auto& row : model_) {
        ids.push_back(row["userId"].stringValue());
    }
    const std::string joined = joinIds(ids);
    if (joined.empty()) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kNoStudent));
        return;
    }
    // Sent as it stands, also when it was cleared.
    const std::string content = inputTextView->text();
    MyMBProgressHUD::show(std::string(ApplyTexts::kWait));
    kit::Dictionary params;
    params.set(
        "schoolId",
        kit::Value(kit::UserDefaults::standard().stringForKey("userSchoolId").value_or(std::string())));
    params.set("clubId", kit::Value(clubId));
    params.set("push", kit::Value(ApplyPush::kQuickNotice));
    params.set("userId", kit::Value(joined));
    params.set("content", kit::Value(content));
    std::weak_ptr<FirstChoseController> weak = sharedAs<FirstChoseController>();
    OriginizationWebTool::Org_GetRequest(
        HttpWithSession::routeServer() + ClubRoutes::kSendQuickNotice, kit::Value(std::move(params)),
        [weak](const kit::Value& reply) {
            MyMBProgressHUD::hidden();
            auto me = weak.lock();
            if (!me) {
                return;
            }
            HUD::showToast(me, reply["message"].stringValue());
            if (reply.isDictionary() && reply["error"] && reply["error"].integerValue() == 0) {
                kit::NotificationCenter::defaultCenter().post(ClubNotes::kApplySendMsgRefresh);
            }
        },
        [weak](const kit::Error&) {
            MyMBProgressHUD::hidden();
            if (auto me = weak.lock()) {
                HUD::showToast(me, std::string(ApplyTexts::kFailed));
            }
        });
}

void FirstChoseController::removeApplicant(const kit::Value& row) {
    const std::string id = row["userId"].stringValue();
    auto alert = kit::AlertController::alertController(std::string("你确定要取消该学生的资格?"),
                                                       std::string(), kit::AlertControllerStyle::Alert);
    alert->addAction(kit::AlertAction::actionWithTitle(std::string("取消"), kit::AlertActionStyle::Cancel));
    std::weak_ptr<FirstChoseController> weak = sharedAs<FirstChoseController>();
    alert->addAction(kit::AlertAction::actionWithTitle(
        std::string("确定"), kit::AlertActionStyle::Default, [weak, id](kit::AlertAction&) {
            auto me = weak.lock();
            if (!me) {
                return;
            }
            if (!me->isConnectNet(false)) {
                HUD::showToast(me, std::string(ApplyTexts::kOffline));
                return;
            }
            MyMBProgressHUD::show(std::string(ApplyTexts::kWait));
            OriginizationWebTool::Org_GetRequest(
                HttpWithSession::routeServer() + ClubRoutes::kApplyManage,
                kit::Value(applyChangeParams(me->clubId, id, ApplyState::kNew, ApplyPush::kRefused)),
                [weak, id](const kit::Value& reply) {
                    MyMBProgressHUD::hidden();
                    auto again = weak.lock();
                    if (!again) {
                        return;
                    }
                    if (applyChangeDone(reply)) {
                        HUD::showToast(again, std::string(ApplyTexts::kDone));
                        again->modifyModelWithUserId(id);
                    } else {
                        HUD::showToast(again, std::string(ApplyTexts::kFailed));
                    }
                },
                [weak](const kit::Error&) {
                    MyMBProgressHUD::hidden();
                    if (auto again = weak.lock()) {
                        HUD::showToast(again, std::string(ApplyTexts::kFailed));
                    }
                });
        }));
    presentViewController(alert, true);
}

void FirstChoseController::modifyModelWithUserId(const std::string& userId) {
    auto found = std::find_if(model_.begin(), model_.end(),
                              [&](const kit::Value& row) { return row["userId"].stringValue() == userId; });
    if (found == model_.end()) {
        return;
    }
    model_.erase(found);
    reloadStrip();
    kit::NotificationCenter::defaultCenter().post(ClubNotes::kApplyRefresh);
}

void FirstChoseController::moreBtnAction() {
    auto manager = kit::create<OrgDetailFirstChoseManage>();
    manager->setTitle(std::string("初次筛选管理"));
    manager->clubId = clubId;
    auto navigation = kit::create<BSNavigationController>(manager);
    presentViewController(navigation, true);
}

} // namespace pellak
