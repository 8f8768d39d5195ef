#pragma once
// Another user's page: round head picture over a blurred copy, nickname, sex mark, school and
// college, a menu that puts the user on the signed-in user's blacklist or takes them off, and the
// send-message button. Opened from every avatar with a user card (type 1) and from the blacklist
// with its entry (type 2).

#include "base/BSViewController.h"
#include "kit/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kit {
class Button;
class ImageView;
class Label;
struct Notification;
} // namespace kit

namespace pellak {

struct BlackUserEntity;
struct CommentEntity;
struct OtherUserEntity;
class RightView;

class OtherHomeCon : public BSViewController {
public:
    static constexpr const char* kAddTitle = "加入黑名单";
    static constexpr const char* kRemoveTitle = "从黑名单中移除";
    static constexpr const char* kPlaceholder = "user_head_defalut";

    std::shared_ptr<CommentEntity> commentEntity;
    std::shared_ptr<BlackUserEntity> blackUser;
    std::int64_t type = 0;
    std::function<void(const kit::Value&)> TapBackBlock;

    std::shared_ptr<OtherUserEntity> entity;
    std::shared_ptr<RightView> moreView;

    std::shared_ptr<kit::ImageView> userHeadImageView;
    std::shared_ptr<kit::ImageView> headBackImageV;
    std::shared_ptr<kit::Label> userNickLabelView;
    std::shared_ptr<kit::ImageView> cicrleImageV;
    std::shared_ptr<kit::Label> schoolNameLabel, yuanXiLabel;
    std::shared_ptr<kit::Label> zhuanYeLabel, zhuanYeNameLable, banJiLabel, classNameLable;
    std::shared_ptr<kit::View> spider3, spider4;
    double sendButtonTopConstrain = 0;
    std::shared_ptr<kit::Button> senMessageButton;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void initData(const std::string& userId);
    void initUI();
    void rightConfig();
    // The menu's item was tapped.
    void menuItemTapped();
    void sendMessageButtonClick();
    void addBlackNameScussess(const kit::Notification& notification);
    void deleteBlackNameScussess(const kit::Notification& notification);

    // The user whose page this is (the card's id, else the blacklist entry's user).
    std::string shownUserId() const;
};

} // namespace pellak
