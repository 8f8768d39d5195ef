/*
 * Builds a person's profile card, fills it from a server reply and sends messages from it.
 * openUserCard sets the picture, name and sex before setOtherId, which forces the view to exist
 * and then starts the request; the reply handler combines those fields with the server's data. The
 * message button passes on the person held in commentEntity or, failing that, blackUser, while
 * text from the input bar goes to otherId_. The profile request keeps the card alive until it
 * ends, whereas message replies hold it weakly.
 */
#include "orgadmin/ShowUserDetailCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/BlackUserEntity.h"
#include "Entity/CommentEntity.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "net/Object+HttpWithSession.h"
#include "net/WebTools.h"
#include "org/OrgCommon.h"
#include "orgadmin/ApplicantRecords.h"
#include "util/PellakUitlCommon.h"
#include "widgets/DownImageView.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace {

constexpr const char* kCardPlaceholder = "user_head_defalut";

kit::Color cardHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// A key that was never stored reads as an empty string, so callers can use the result directly as
// label text or as a request parameter.
std::string cardStored(const char* key) {
    return kit::UserDefaults::standard().stringForKey(key).value_or("");
}

// Text and numbers both become label text, so a class sent as 3 shows as "3". Null, a missing key,
// an array or an object gives nothing, and the callers turn that into an empty label.
std::optional<std::string> cardText(const kit::Value& value) {
    if (value.isText() || value.isNumber()) {
        return value.stringValue();
    }
    return std::nullopt;
}

} // namespace

// Set header, name and sex before calling this: the reply handler reads them from the card when it
// runs, and a reply that came first would show blanks. Each call sends a new request, even for the
// same id.
void ShowUserDetailCon::setOtherId(const std::string& userId) {
    otherId_ = userId;
    // The card's view is made here, so the reply always has its labels to fill.
    view();
    initData(userId);
}

void ShowUserDetailCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    buildCard();
}

// Lays the card out once with fixed frames computed from the view's width at this moment; nothing
// here recomputes them if the width changes later.
void ShowUserDetailCon::buildCard() {
    // A second pass would add another set of views on top of the first and point the fields at the
    // new ones.
    if (built_) {
        return;
    }
    built_ = true;
    const double width = view()->bounds().width();
    view()->setBackgroundColor(cardHex("#F2F2F2"));
    headBackImageV = kit::create<GaussImageView>(kit::Rect(0, 0, width, 190));
    headBackImageV->setBackgroundColor(cardHex("#32CBBA"));
    // Keeps a picture that is larger than the band from drawing over the rows below it.
    headBackImageV->setClipsToBounds(true);
    view()->addSubview(headBackImageV);
    // Half the picture's 80 points is taken from the middle, so a width of 320 puts it at x 120,
    // with 120 left on the right.
    userHeadImageView = kit::create<kit::ImageView>(kit::Rect(width / 2 - 40, 30, 80, 80));
    userHeadImageView->setImage(kit::Image::named(kCardPlaceholder));
    view()->addSubview(userHeadImageView);
    PellakUitlCommon::setLayImageView(userHeadImageView);
    userNickLabelView = kit::create<kit::Label>(kit::Rect(20, 122, width - 40, 24));
    userNickLabelView->setTextAlignment(kit::TextAlignment::Center);
    userNickLabelView->setTextColor(kit::Color::whiteColor());
    userNickLabelView->setFont(kit::Font::boldSystemFont(17));
    view()->addSubview(userNickLabelView);
    cicrleImageV = kit::create<kit::ImageView>(kit::Rect(width / 2 - 8, 152, 16, 16));
    // Hidden until a reply arrives and sexImageName finds an image for the person's sex.
    cicrleImageV->setHidden(true);
    view()->addSubview(cicrleImageV);

    // Three rows of 44 points make the height of 132; a further row needs a taller container as
    // well as new entries in both arrays below.
    auto rows = kit::create<kit::View>(kit::Rect(0, 200, width, 132));
    rows->setBackgroundColor(kit::Color::whiteColor());
    view()->addSubview(rows);
    const char* captions[] = {"班级", "院系", "学校"};
    // Pointers to the member fields, so that the loop can assign them. The order must match the
    // captions: schoolNameLabel holds the class, yuanXiLabel the department and zhuanYeLabel the
    // school, whatever their names suggest.
    std::shared_ptr<kit::Label>* values[] = {&schoolNameLabel, &yuanXiLabel, &zhuanYeLabel};
    for (int i = 0; i < 3; ++i) {
        auto caption = kit::create<kit::Label>(kit::Rect(15, 44.0 * i, 60, 44));
        caption->setText(std::string(captions[i]));
        caption->setFont(kit::Font::systemFont(15));
        caption->setTextColor(cardHex("#999999"));
        rows->addSubview(caption);
        auto value = kit::create<kit::Label>(kit::Rect(80, 44.0 * i, width - 95, 44));
        value->setFont(kit::Font::systemFont(15));
        value->setTextColor(cardHex("#333333"));
        rows->addSubview(value);
        *values[i] = value;
        // Separators go between rows only, at 44 and 88; the last row has none.
        if (i < 2) {
            auto line = kit::create<kit::View>(kit::Rect(15, 44.0 * (i + 1), width - 15, 0.5));
            line->setBackgroundColor(cardHex("#E7E7E7"));
            rows->addSubview(line);
        }
    }

    // A separate class caption and value, kept hidden: the information rows above show the class.
    classNameLable = kit::create<kit::Label>(kit::Rect(15, 340, 60, 20));
    classNameLable->setFont(kit::Font::systemFont(15));
    classNameLable->setHidden(true);
    view()->addSubview(classNameLable);
    banJiLabel = kit::create<kit::Label>(kit::Rect(80, 340, width - 95, 20));
    banJiLabel->setFont(kit::Font::systemFont(15));
    banJiLabel->setHidden(true);
    view()->addSubview(banJiLabel);

    senMessageButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(30, 360, width - 60, 44));
    senMessageButton->setTitle(std::string("发消息"));
    senMessageButton->setTitleColor(kit::Color::whiteColor());
    senMessageButton->setBackgroundColor(cardHex("#32CBBA"));
    senMessageButton->titleLabel()->setFont(kit::Font::systemFont(16));
    PellakUitlCommon::setFlat(senMessageButton, 4);
    senMessageButton->setHidden(false);
    // The card owns the button and the button owns this handler, so a strong reference to the card
    // here would form a cycle and neither would be freed.
    senMessageButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ShowUserDetailCon>(),
                    [](ShowUserDetailCon& me, kit::Control&) { me.sendMessageButtonClick(); }));
    view()->addSubview(senMessageButton);
}

void ShowUserDetailCon::touchesEnded(const std::vector<kit::Touch>&) {
    removeCustomTextView();
}

void ShowUserDetailCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    // There is no navigation controller when the card is shown outside a navigation stack. Inside
    // one, the bar is brought back in case the screen before had hidden it.
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

// The id comes as a parameter and otherId_ is left alone, so calling this directly reloads the
// labels without changing who receives the messages.
void ShowUserDetailCon::initData(const std::string& userId) {
    MyMBProgressHUD::showView(std::nullopt, view());
    kit::Dictionary params;
    params.set("userId", kit::Value(userId));
    // The strong reference keeps the card and its labels alive until the request ends, even if the
    // user has already left the screen.
    auto self = sharedAs<ShowUserDetailCon>();
    OriginizationWebTool::Org_GetRequest(
        HttpWithSession::routeServer() + ClubRoutes::kJoinerInfo, kit::Value(std::move(params)),
        [self](const kit::Value& reply) {
            // Hidden before the error check, so the progress view goes away on a refused request
            // too; the failure handler below does the same.
            MyMBProgressHUD::hidden();
            // On a server error the card stays as it was. After a first request that means the
            // placeholder picture and empty labels, the name included, because the name is filled
            // in only below.
            if (orgErrorOf(reply) != 0) {
                return;
            }
            const kit::Value data = reply["data"];
            self->schoolNameLabel->setText(cardText(data["classes"]).value_or(""));
            self->yuanXiLabel->setText(cardText(data["department"]).value_or(""));
            // The reply carries no school: the viewer's own school is the student's.
            self->zhuanYeLabel->setText(cardStored("userSchoolName"));
            self->userNickLabelView->setText(self->name.value_or(""));
            const auto placeholder = kit::Image::named(kCardPlaceholder);
            // Without a picture address both image views keep what they have, and no download is
            // started.
            if (self->header && !self->header->empty()) {
                WebCache::setImageWithURL(self->userHeadImageView, *self->header, placeholder);
                WebCache::setImageWithURL(self->headBackImageV, *self->header, placeholder);
            }
            if (auto mark = sexImageName(self->sex)) {
                self->cicrleImageV->setImage(kit::Image::named(*mark));
                self->cicrleImageV->setHidden(false);
            } else {
                // Needed on a repeated request, where an earlier reply may have left the mark
                // visible.
                self->cicrleImageV->setHidden(true);
            }
        },
        [](const kit::Error&) { MyMBProgressHUD::hidden(); });
}

// commentEntity wins when both records are set, and with neither the tap does nothing. Only the
// blackUser path has an idNumber to pass on.
void ShowUserDetailCon::sendMessageButtonClick() {
    if (!isLogin()) {
        return;
    }
    if (commentEntity) {
        toSendMessage(std::to_string(commentEntity->userId), commentEntity->userPic, commentEntity->userName,
                      std::nullopt);
    } else if (blackUser) {
        toSendMessage(blackUser->blackUserId.value_or(""), blackUser->headImg, blackUser->name,
                      blackUser->idNumber);
    }
}

// The input bar is put away even when no id has been set; in that case the text is not sent.
void ShowUserDetailCon::donClick(const std::string& text, bool) {
    if (otherId_) {
        sendSingleMessage(text, *otherId_);
    }
    removeCustomTextView();
}

// The recipient is a parameter, while the sender and school come from the stored login values. A
// missing one is sent as an empty string, so all four keys are present in every request.
void ShowUserDetailCon::sendSingleMessage(const std::string& text, const std::string& userId) {
    kit::Dictionary params;
    params.set("selfId", kit::Value(cardStored("userIdNumber")));
    params.set("userId", kit::Value(userId));
    params.set("schoolId", kit::Value(cardStored("userSchoolId")));
    params.set("push", kit::Value(text));
    OriginizationWebTool::Org_GetRequest(
        HttpWithSession::routeServer() + ClubRoutes::kSendMsg, kit::Value(std::move(params)),
        kit::weakly(sharedAs<ShowUserDetailCon>(),
                    [](const std::shared_ptr<ShowUserDetailCon>& me, const kit::Value& reply) {
                        // A reply carrying an error and a request that failed outright show the
                        // same text, so the user sees one kind of failure.
                        const bool ok = orgErrorOf(reply) == 0;
                        HUD::showToast(me, std::string(ok ? kSent : kSendFailed));
                    }),
        kit::weakly(sharedAs<ShowUserDetailCon>(),
                    [](const std::shared_ptr<ShowUserDetailCon>& me, const kit::Error&) {
                        HUD::showToast(me, std::string(kSendFailed));
                    }));
}

void openUserCard(const std::shared_ptr<kit::ViewController>& from, const std::string& userId,
                  const std::optional<std::string>& header, const std::optional<std::string>& name,
                  const std::optional<std::string>& sex) {
    // Checked before anything is created, so without a place to push the card no request is sent.
    auto navigation = from ? from->navigationController() : nullptr;
    if (!navigation) {
        return;
    }
    auto card = kit::create<ShowUserDetailCon>();
    card->header = header;
    card->name = name;
    card->sex = sex;
    card->setOtherId(userId);
    card->setTitle(std::string(ApplyTexts::kProfileTitle));
    card->hidesBottomBarWhenPushed = true;
    auto entity = CommentEntity::create();
    // The entity holds the id as a number, and sendMessageButtonClick turns it back into text:
    // "42" is stored as 42 and passed on as "42".
    entity->userId = kit::Value(userId).integerValue();
    entity->userName = name;
    entity->userPic = header;
    card->commentEntity = entity;
    card->type = 1;
    navigation->pushViewController(card, true);
}

} // namespace pellak
