/*
 * Shows another user's page and keeps its blacklist state in step with the server and with other
 * screens. viewDidLoad finds out whose page it is from a user card, a blacklist entry or attached
 * values, builds the views, shows what the opener already knew and calls initData. The profile
 * that comes back is kept in entity, and its blackUserId then drives the menu title, the menu
 * action and whether the send-message button is visible. Changes made in the menu or announced by
 * notification update that same field and the button together, so both must be changed as a pair.
 */
#include "account/OtherHomeCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/BlackUserEntity.h"
#include "Entity/CommentEntity.h"
#include "Entity/OtherUserEntity.h"
#include "account/AccountHooks.h"
#include "account/AccountNotifications.h"
#include "account/AccountUI.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "net/PortAPI+Account.h"
#include "util/PellakUitlCommon.h"
#include "widgets/DownImageView.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/RightView.h"

namespace pellak {

namespace {

std::shared_ptr<kit::Label> otherLabel(const std::shared_ptr<kit::View>& parent, const kit::Rect& frame,
                                       double size) {
    auto label = kit::create<kit::Label>(frame);
    label->setFont(kit::Font::systemFont(size));
    parent->addSubview(label);
    return label;
}

// A missing picture address is passed on as an empty one together with the placeholder image, so
// callers can hand over optional fields unchecked.
void showPicture(const std::shared_ptr<kit::ImageView>& view, const std::optional<std::string>& url) {
    if (view) {
        WebCache::setImageWithURL(view, url.value_or(""), kit::Image::named(OtherHomeCon::kPlaceholder));
    }
}

} // namespace

// The card wins when both sources are set, the same order viewDidLoad uses to load the profile.
// The numeric id is turned into text because the notification handlers compare it with a string.
std::string OtherHomeCon::shownUserId() const {
    if (commentEntity) {
        return std::to_string(commentEntity->userId);
    }
    return blackUser ? blackUser->blackUserId.value_or("") : std::string();
}

void OtherHomeCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    // Openers that make the page by name hand it as attached values: the user card with the
    // type (the avatars of the base screen), or only the user's id with the type (a page).
    if (!commentEntity && !blackUser) {
        // Attached values count only when the opener set neither field. A full card is preferred;
        // a bare user id becomes a card holding nothing but that id, so the name and pictures stay
        // blank or on the placeholder until initData is answered.
        if (auto card = attached("commentEntity").objectAs<CommentEntity>()) {
            commentEntity = card;
            type = attached("type").integerValue();
        } else if (!attached("userId").isNil()) {
            commentEntity = std::make_shared<CommentEntity>();
            commentEntity->userId = attached("userId").integerValue();
            type = attached("type").integerValue();
        }
    }
    const double w = view()->bounds().width();
    view()->setBackgroundColor(Custom::colorWithHexString(kit::Value("efeff4")));
    headBackImageV = kit::create<GaussImageView>(kit::Rect(0, 0, w, 200));
    view()->addSubview(headBackImageV);
    userHeadImageView = kit::create<kit::ImageView>(kit::Rect((w - 80) / 2, 40, 80, 80));
    view()->addSubview(userHeadImageView);
    userNickLabelView = otherLabel(view(), kit::Rect(0, 130, w, 24), 17);
    userNickLabelView->setTextAlignment(kit::TextAlignment::Center);
    cicrleImageV = kit::create<kit::ImageView>(kit::Rect(w / 2 + 60, 134, 16, 16));
    view()->addSubview(cicrleImageV);
    double y = 210;
    // The order of this array decides which value stands in which row: the tops are 210, 255, 300
    // and 345. The captions below repeat these numbers by hand, so moving a row means changing
    // both.
    for (auto* row : {&schoolNameLabel, &yuanXiLabel, &zhuanYeLabel, &banJiLabel}) {
        *row = otherLabel(view(), kit::Rect(100, y, w - 115, 44), 15);
        y += 45;
    }
    otherLabel(view(), kit::Rect(15, 210, 80, 44), 15)->setText(std::string("学校"));
    otherLabel(view(), kit::Rect(15, 255, 80, 44), 15)->setText(std::string("院系"));
    zhuanYeNameLable = otherLabel(view(), kit::Rect(15, 300, 80, 44), 15);
    zhuanYeNameLable->setText(std::string("专业"));
    classNameLable = otherLabel(view(), kit::Rect(15, 345, 80, 44), 15);
    classNameLable->setText(std::string("班级"));
    // Separators at the bottom edges of the third and fourth rows: 300 + 44 = 344 and 345 + 44 =
    // 389.
    spider3 = kit::create<kit::View>(kit::Rect(15, 344, w - 15, 0.5));
    spider4 = kit::create<kit::View>(kit::Rect(15, 389, w - 15, 0.5));
    view()->addSubview(spider3);
    view()->addSubview(spider4);
    // A starting value only. initUI lowers it, and the button gets its frame after that call.
    sendButtonTopConstrain = 410;
    senMessageButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    senMessageButton->setTitle(std::string("发小纸条"));
    senMessageButton->setBackgroundColor(Custom::colorWithHexString(kit::Value("32cbbb")));
    view()->addSubview(senMessageButton);
    const auto owner = sharedAs<OtherHomeCon>();
    senMessageButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(owner, [](OtherHomeCon& me, kit::Control&) { me.sendMessageButtonClick(); }));

    PellakUitlCommon::setLayImageView(userHeadImageView);
    PellakUitlCommon::setFlat(senMessageButton, 4);
    // Has to come after the labels and separators exist, since initUI dereferences them unchecked,
    // and before the frame below, which reads the position it changes.
    initUI();
    senMessageButton->setFrame(kit::Rect(15, sendButtonTopConstrain, w - 30, 44));

    // Shows the opener's data at once so the page is not empty while the request runs; the profile
    // then replaces it. A blacklist entry fills only the head picture, and the background waits
    // for the profile.
    if (commentEntity) {
        setTitle(commentEntity->userName);
        userNickLabelView->setText(commentEntity->userName);
        showPicture(userHeadImageView, commentEntity->userPic);
        showPicture(headBackImageV, commentEntity->userPic);
        initData(std::to_string(commentEntity->userId));
    } else if (blackUser) {
        setTitle(blackUser->name);
        userNickLabelView->setText(blackUser->name);
        showPicture(userHeadImageView, blackUser->headImg);
        initData(blackUser->blackUserId.value_or(""));
    }
    // The button starts hidden because the blacklist state is not known yet. initData's answer
    // shows it if type is not 0 and the user is not blacklisted.
    senMessageButton->setHidden(true);
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(
        owner, account::kAddBlackNameNotification, nullptr,
        kit::weakly(owner, [](OtherHomeCon& me, const kit::Notification& n) { me.addBlackNameScussess(n); }));
    center.addObserver(owner, account::kDeleteBlackNameNotification, nullptr,
                       kit::weakly(owner, [](OtherHomeCon& me, const kit::Notification& n) {
                           me.deleteBlackNameScussess(n);
                       }));
}

void OtherHomeCon::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

// Hides the major and class rows, captions included. The button's top goes from 410 to 352. The
// shift is relative, so a second call would move it again, to 294.
void OtherHomeCon::initUI() {
    for (const auto& label : {zhuanYeNameLable, classNameLable, zhuanYeLabel, banJiLabel}) {
        label->setHidden(true);
    }
    spider3->setHidden(true);
    spider4->setHidden(true);
    // The button moves up by the two rows left out.
    sendButtonTopConstrain += -58;
}

void OtherHomeCon::initData(const std::string& userId) {
    MyMBProgressHUD::showView(std::nullopt, view());
    auto self = sharedAs<OtherHomeCon>();
    PortAPI::getOtherUser(
        *this, userId,
        [self](const std::shared_ptr<OtherUserEntity>& profile) {
            MyMBProgressHUD::hidden();
            // Without a profile the opener's data stays on screen and entity stays null, which
            // keeps the menu from being offered.
            if (!profile) {
                return;
            }
            self->entity = profile;
            self->schoolNameLabel->setText(profile->schoolName);
            self->yuanXiLabel->setText(profile->organizationName);
            self->zhuanYeLabel->setText(profile->professionalName);
            self->userNickLabelView->setText(profile->nickName);
            const kit::Value grade(profile->grade);
            const kit::Value className(profile->className);
            // An empty part is left out together with its suffix: grade 2015 and class 3 give
            // "2015级3班", class 3 alone gives "3班". The label is filled although initUI has hidden
            // it.
            const std::string gradePart =
                Formatter::isNullOrEmpty(grade) ? std::string() : kit::format("%@级", grade);
            const std::string classPart =
                Formatter::isNullOrEmpty(className) ? std::string() : kit::format("%@班", className);
            self->banJiLabel->setText(gradePart + classPart);
            showPicture(self->userHeadImageView, profile->headImageUrl);
            showPicture(self->headBackImageV, profile->headImageUrl);
            // A page whose type was left at 0 gets neither the menu nor a visible send button from
            // this answer.
            if (self->type != 0) {
                NavBar::setRightButtonWithImage(
                    self, kit::Image::named("right_image"), nullptr,
                    kit::weakly(self, [](OtherHomeCon& me) { me.rightConfig(); }));
                self->senMessageButton->setHidden(profile->blackUserId != kNotBlacklisted);
            }
            // Only 1 and 2 have a picture; with another value the mark is hidden, so no wrong sex
            // is shown.
            if (profile->sex == 1 || profile->sex == 2) {
                self->cicrleImageV->setHidden(false);
                self->cicrleImageV->setImage(
                    kit::Image::named(profile->sex == 1 ? "male_circle" : "female_circle"));
            } else {
                self->cicrleImageV->setHidden(true);
            }
        },
        [](const PortAPI::Failure&) { MyMBProgressHUD::hidden(); });
}

// The menu is built anew at each opening, so its single title follows the current blackUserId.
// With one item there is no need for the index, and the tap goes straight to menuItemTapped.
void OtherHomeCon::rightConfig() {
    if (!isLogin() || !entity) {
        return;
    }
    moreView = kit::create<RightView>();
    moreView->init(kit::Value(), false);
    moreView->titles = {entity->blackUserId == kNotBlacklisted ? kAddTitle : kRemoveTitle};
    moreView->images = {"show_pic_detail_edit"};
    moreView->TapActionBlock =
        kit::weakly(sharedAs<OtherHomeCon>(), [](OtherHomeCon& me, long) { me.menuItemTapped(); });
    moreView->creatButton();
    moreView->show();
}

// Chooses between three requests. The page and entity change only in the success handlers, so a
// failed request leaves the title and button as they were.
void OtherHomeCon::menuItemTapped() {
    if (!entity) {
        return;
    }
    MyMBProgressHUD::showView(std::nullopt, view());
    auto self = sharedAs<OtherHomeCon>();
    auto hideOnly = [](const PortAPI::Failure&) { MyMBProgressHUD::hidden(); };
    // Opened from the blacklist without a card: the entry's idNumber names the record to remove.
    // TapBackBlock tells the opener before the page closes.
    if (blackUser && !commentEntity) {
        PortAPI::deleteBlack(
            *this, blackUser->idNumber,
            [self] {
                MyMBProgressHUD::hidden();
                if (self->TapBackBlock) {
                    self->TapBackBlock(kit::Value());
                }
                self->senMessageButton->setHidden(false);
                account::popScreen(self);
            },
            hideOnly);
    } else if (entity->blackUserId == kNotBlacklisted) {
        // The card can be dereferenced here: viewDidLoad loads a profile only for a card or an
        // entry, and the branch above has taken the case of an entry alone.
        PortAPI::addBlack(
            *this, std::to_string(commentEntity->userId),
            [self](const std::string& recordId) {
                MyMBProgressHUD::hidden();
                // The server's record id is kept because deleteBlack is called with it, not with
                // the user's id. The next tap can then undo this one without loading the profile
                // again.
                self->entity->blackUserId = recordId;
                self->senMessageButton->setHidden(true);
            },
            hideOnly);
    } else {
        PortAPI::deleteBlack(
            *this, entity->blackUserId,
            [self] {
                MyMBProgressHUD::hidden();
                self->entity->blackUserId = kNotBlacklisted;
                self->senMessageButton->setHidden(false);
            },
            hideOnly);
    }
}

void OtherHomeCon::sendMessageButtonClick() {
    if (!isLogin()) {
        return;
    }
    // The screen that opens the chat is supplied from outside through this hook; while none is
    // set, a tap does nothing.
    auto& open = account::accountHooks().toSendMessage;
    if (!open) {
        return;
    }
    // Both sources pass id, picture and name in the same order, with empty text for what is
    // missing. Only a blacklist entry can supply the last argument, its record id.
    if (commentEntity) {
        open(sharedAs<kit::ViewController>(), std::to_string(commentEntity->userId),
             commentEntity->userPic.value_or(""), commentEntity->userName.value_or(""), "");
    } else if (blackUser) {
        open(sharedAs<kit::ViewController>(), blackUser->blackUserId.value_or(""),
             blackUser->headImg.value_or(""), blackUser->name.value_or(""), blackUser->idNumber.value_or(""));
    }
}

void OtherHomeCon::addBlackNameScussess(const kit::Notification& notification) {
    // The chat tells which user it blacklisted; another user's change is not this page's.
    if (notification.userInfo[account::kBlackUserIdKey].stringValue() != shownUserId() || !entity) {
        return;
    }
    // The notification carries two ids: the user's, compared above, and the blacklist record's,
    // stored here so that the menu can later remove the entry. In entity, blackUserId means the
    // record, whereas in a blacklist entry the field of that name is the user.
    entity->blackUserId = notification.userInfo[account::kBlackIdKey].stringValue();
    senMessageButton->setHidden(true);
}

void OtherHomeCon::deleteBlackNameScussess(const kit::Notification& notification) {
    if (notification.userInfo[account::kBlackUserIdKey].stringValue() != shownUserId()) {
        return;
    }
    // The state can be updated only once a profile has arrived.
    if (entity) {
        entity->blackUserId = kNotBlacklisted;
    }
    senMessageButton->setHidden(false);
}

} // namespace pellak
