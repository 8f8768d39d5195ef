#pragma once
// ShowUserDetailCon: the profile card of an applicant or a member, as an officer sees it: the
// picture (blurred behind the card too), name, sex mark, class, department and school, and a
// button that opens the private chat. Setting `otherId` asks the server for the profile at once;
// the card fills itself when the reply arrives, before or after it is shown.

#include "base/BSViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
struct Touch;
} // namespace kit

namespace pellak {

struct BlackUserEntity;
struct CommentEntity;

class ShowUserDetailCon : public BSViewController {
public:
    static constexpr const char* kSent = "发送成功";
    static constexpr const char* kSendFailed = "发送失败, 请重发";

    std::optional<std::string> header;
    std::optional<std::string> name;
    std::optional<std::string> sex;
    const std::optional<std::string>& otherId() const { return otherId_; }
    void setOtherId(const std::string& userId);
    std::shared_ptr<CommentEntity> commentEntity;
    std::shared_ptr<BlackUserEntity> blackUser;
    std::int64_t type = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // A touch ending on the card puts away the shared input bar, if one is shown.
    void touchesEnded(const std::vector<kit::Touch>& touches) override;

    // The profile request.
    void initData(const std::string& userId);
    void sendMessageButtonClick();
    // The input bar's text goes to the student as a club message.
    void donClick(const std::string& text, bool isReply) override;
    void sendSingleMessage(const std::string& text, const std::string& userId);

    std::shared_ptr<kit::ImageView> userHeadImageView;
    std::shared_ptr<kit::ImageView> headBackImageV;
    std::shared_ptr<kit::Label> userNickLabelView;
    std::shared_ptr<kit::ImageView> cicrleImageV;
    std::shared_ptr<kit::Label> schoolNameLabel;
    std::shared_ptr<kit::Label> yuanXiLabel;
    std::shared_ptr<kit::Label> zhuanYeLabel;
    std::shared_ptr<kit::Label> banJiLabel;
    std::shared_ptr<kit::Label> classNameLable;
    std::shared_ptr<kit::Button> senMessageButton;

private:
    void buildCard();
    std::optional<std::string> otherId_;
    bool built_ = false;
};

// Fills and pushes a card as every opener does; nothing without a navigation controller.
void openUserCard(const std::shared_ptr<kit::ViewController>& from, const std::string& userId,
                  const std::optional<std::string>& header, const std::optional<std::string>& name,
                  const std::optional<std::string>& sex);

} // namespace pellak
