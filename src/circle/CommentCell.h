#pragma once
// CommentCell: a comment shown together with what was commented, in three layouts.
//  1. my circle's "我的评论": the signed-in user's head, name and comment with its time, over an
//     inset with the commented post's first picture (else its author's head), author and text;
//  2. the message centre's comment notices: the sender's head, name, sex and time, the sender's
//     text (a reply starts with "回复 <name>:"), a line naming what was answered, a reply button;
//  3. a notice drawn in the views of layout 1 (no screen shows it).
// The cell is made as one of its two kinds: Inset holds the views of layouts 1 and 3
// ("CommentCell1"), Notice those of layout 2 ("CommentCell2").

#include "kit/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

struct CircleListVO;
struct PushMessageVO;

class CommentCellDelegate {
public:
    virtual ~CommentCellDelegate() = default;
    virtual void clickDeleteButtonComment(const std::shared_ptr<CircleListVO>&) {}
    virtual void clickHuiFuButton(const std::shared_ptr<PushMessageVO>&) {}
    virtual void clickMyCommentHeadButton(const std::shared_ptr<CircleListVO>&) {}
    virtual void clickMyCommentHeadButton2(const std::shared_ptr<PushMessageVO>&) {}
};

class CommentCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier1 = "CommentCell1";
    static constexpr const char* kIdentifier2 = "CommentCell2";
    static constexpr const char* kSomeone = "某同学";
    static constexpr const char* kWomanColor = "#F729AC";
    static constexpr const char* kManColor = "#5AA6FF";
    static constexpr const char* kWomanIcon = "female_cirle_defult_";
    static constexpr const char* kManIcon = "male_circle_defult";
    static constexpr const char* kNameColor = "#333333";
    static constexpr const char* kReplyNameColor = "#007AFF";

    enum class Kind {
        // Layouts 1 and 3: a comment over an inset with what was commented.
        Inset,
        // Layout 2: a notice with its reply button.
        Notice,
    };

    explicit CommentCell(Kind kind = Kind::Inset);
    // As a table makes a registered cell: the kind by its reuse name (Inset for any other name).
    CommentCell(kit::TableViewCellStyle style, const std::string& identifier);
    void didCreate() override;
    void layoutSubviews() override;

    // Heights; the detail flag does not change them.
    static double caculateTextHeigh(const std::string& text, double maxWidth, bool showAll = false);
    static double caculateCellHeight1(const CircleListVO& post, bool showDetail);
    static double caculateCellHeight2(const PushMessageVO& notice, bool showDetail);
    static double caculateCellHeight3(const PushMessageVO& notice, bool showDetail);

    void setCellWithVO1(const std::shared_ptr<CircleListVO>& post, bool showDetail);
    void setCellWithVO2(const std::shared_ptr<PushMessageVO>& notice, bool showDetail);
    void setCellWithVO3(const std::shared_ptr<PushMessageVO>& notice, bool showDetail);
    // Does nothing.
    void setCellWithVO(const std::shared_ptr<CircleListVO>&, int, bool) {}

    // The actions of the buttons.
    void huifuClick1();
    void deleteClick1();
    void huifuClick2();
    void deleteClick2() {}
    void deleteButtonClick() {}
    void clickHeadrButton1();
    void clickHeaderButton2();

    Kind kind() const { return form_->kind; }

    std::weak_ptr<CommentCellDelegate> delegate;
    std::shared_ptr<PushMessageVO> currentVO;
    std::shared_ptr<CircleListVO> currentVO1;
    std::shared_ptr<CircleListVO> mineVO;

    // Layouts 1 and 3.
    std::shared_ptr<kit::View> backView1;
    std::shared_ptr<kit::Button> headerButton1;
    std::shared_ptr<kit::Button> nameButton1;
    std::shared_ptr<kit::ImageView> sexImage1;
    std::shared_ptr<kit::Label> timeLable1;
    std::shared_ptr<kit::Label> contentLable1;
    std::shared_ptr<kit::Button> huifuButton1;
    std::shared_ptr<kit::Button> deleteButton1;
    std::shared_ptr<kit::View> activeView1;
    std::shared_ptr<kit::ImageView> activeHeaderImage1;
    std::shared_ptr<kit::Label> activeNameLable1;
    std::shared_ptr<kit::Label> activeContentLable1;
    std::shared_ptr<kit::View> lineView;

    // Layout 2.
    std::shared_ptr<kit::View> backView2;
    std::shared_ptr<kit::Button> headerButton2;
    std::shared_ptr<kit::Button> nameButton2;
    std::shared_ptr<kit::ImageView> sexImage2;
    std::shared_ptr<kit::Label> timeLable2;
    std::shared_ptr<kit::Label> sendTitleLable;
    std::shared_ptr<kit::Button> huifuUserButton;
    std::shared_ptr<kit::Label> userContentLable;
    std::shared_ptr<kit::Button> huifuButton2;
    std::shared_ptr<kit::Button> deleteButton2;
    std::shared_ptr<kit::View> lineView2;
    // Views of the second cell that no layout fills.
    std::shared_ptr<kit::View> huifuView2;
    std::shared_ptr<kit::View> commentView2;
    std::shared_ptr<kit::Button> huifuNameButton2;
    std::shared_ptr<kit::Button> commentButton2;
    std::shared_ptr<kit::Label> huifuLable2;
    std::shared_ptr<kit::Label> commentLable2;
    std::shared_ptr<kit::View> activeView2;
    std::shared_ptr<kit::ImageView> activeHeaderImage2;
    std::shared_ptr<kit::Label> activeNameLable2;
    std::shared_ptr<kit::Label> activeContentLable2;

private:
    // What makes a kind: its reuse name and the views it builds.
    struct Form {
        Kind kind;
        const char* identifier;
        void (CommentCell::*build)();
    };
    static const Form& formOf(Kind kind);
    static const Form& formNamed(const std::string& identifier);

    void buildInset();
    void buildNotice();
    void roundHead(const std::shared_ptr<kit::Button>& head, const std::string& url);
    const Form* form_;
};

} // namespace pellak
