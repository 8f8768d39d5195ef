#pragma once
// The post row of the feed, the post detail and my circle (CircleListCell), and the picture area
// inside it (CirclePicScrollV).
//
// The cell shows the shared post record itself: a like or a collect changes the record at once
// (every list holding it sees the change), goes to the server, and is taken back with a message
// when the server refuses it. A like never takes the count below 0, and taking one back removes
// exactly the user's own name from the likers.
//
// Pictures: at most nine are laid out (a post never holds more); an address that is not http(s)
// draws an empty tile rather than reading a local file.

#include "kit/ui/ScrollView.h"
#include "kit/ui/TableViewCell.h"
#include "widgets/DownImageView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

struct CircleListVO;
class CheekPicDetailVC;

inline constexpr const char* kCircleInfoChangedNotify = "CircleInfoChangedNotify";
inline constexpr const char* kAddNewCircleSuccessNotify = "AddNewCircleSuccessNotify";
inline constexpr const char* kDeleteMyCircleSuccessNotify = "DeleteMyCircleSuccessNotify";

// The object of "AddNewCircleSuccessNotify": the new post's id, a text (its description).
class CircleIdText : public kit::Object {
public:
    explicit CircleIdText(std::string id) : text(std::move(id)) {}
    std::string description() const override { return text; }
    const std::string text;
};

class CirclePicScrollV : public kit::ScrollView, public PicShowViewDelegate {
public:
    static constexpr std::size_t kMaxPictures = 9;
    using kit::ScrollView::ScrollView;

    std::shared_ptr<CircleListVO> currentVO;
    std::shared_ptr<CheekPicDetailVC> imageViewController;

    void setUIWithVO(const std::shared_ptr<CircleListVO>& post, bool showDetail);
    void checkBigPic(std::int32_t index) override;
    // The frame of tile i among n pictures.
    static kit::Rect tileFrame(std::size_t index, std::size_t count, bool showDetail);
    // Only http(s) addresses are loaded.
    static bool loadable(const std::string& address);
};

class CircleListCellDelegate {
public:
    virtual ~CircleListCellDelegate() = default;
    virtual void clickLikeButton(const std::shared_ptr<CircleListVO>&) {}
    virtual void clickMessageButton(const std::shared_ptr<CircleListVO>&) {}
    virtual void clickCollectButton(const std::shared_ptr<CircleListVO>&) {}
    virtual void clickHeadButton(const std::shared_ptr<CircleListVO>&) {}
    virtual void clickDeleteButton(const std::shared_ptr<CircleListVO>&) {}
};

class CircleListCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "CircleListCell";
    static constexpr const char* kReportFailed = "举报失败，请稍后再试";
    static constexpr const char* kLikeFailed = "点赞失败，请稍后再试";
    static constexpr const char* kCollectFailed = "收藏失败，请稍后再试";
    static constexpr double kFixedHeight = 114;

    explicit CircleListCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                            const std::string& identifier = kIdentifier);
    void didCreate() override;
    void layoutSubviews() override;

    // A new cell as the feed, the detail and my circle make it; nothing in the app asks for one.
    static std::shared_ptr<CircleListCell> getInstance();
    static kit::Size caculateTextHeigh(const std::optional<std::string>& text, bool showAll);
    static double caculateCellHeight(CircleListVO& post, bool showDetail);
    // The name of the stored group with that id (both read as integers); nothing when unknown.
    static std::optional<std::string> groupString(const std::optional<std::string>& groupId);
    // The likers after the user's own like or its removal.
    static std::optional<std::string> likersAfterLike(const std::optional<std::string>& likers,
                                                      const std::string& own);
    static std::string likersAfterUnlike(const std::optional<std::string>& likers, const std::string& own);

    void setCellWithVO(const std::shared_ptr<CircleListVO>& post, std::int32_t cellStyle, bool showDetail);

    void clickLikeButton();
    void clickMessageButton();
    void clickHead();
    void clickDelete();
    void clickCollect();
    void clickReport();

    std::weak_ptr<CircleListCellDelegate> delegate;
    std::shared_ptr<CircleListVO> currentVO;

    std::shared_ptr<kit::View> backV;
    std::shared_ptr<ImageButton> headBackButton;
    std::shared_ptr<kit::ImageView> headBadkImageV;
    std::shared_ptr<kit::Label> topImageV;
    std::shared_ptr<kit::Label> nameLabel;
    std::shared_ptr<kit::Label> tagLabel;
    std::shared_ptr<kit::Label> dateLabel;
    std::shared_ptr<kit::Label> contentLabel;
    std::shared_ptr<CirclePicScrollV> picView;
    std::shared_ptr<kit::Button> likeButton;
    std::shared_ptr<kit::Button> messageButton;
    std::shared_ptr<kit::Button> deleteButton;
    std::shared_ptr<kit::Button> collectButton;
    std::shared_ptr<kit::Button> reportButton;

private:
    void showLike();
    bool showDetail_ = true;
};

} // namespace pellak
