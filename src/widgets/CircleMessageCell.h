#pragma once
// CircleMessageCell: the table row of one comment: the author's round head picture, the nickname
// coloured by sex, the floor ("%d楼"), the relative time and the text, which starts with a light
// grey reply prefix when the comment answers another user. The row measures its own height from
// the comment, so lists can size rows before they fill them; a tap on the head picture goes to the
// delegate with the row's index.

#include "kit/ui/TableViewCell.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class AttributedString;
class Button;
class Label;
} // namespace kit

namespace pellak {

struct CommentVO;

class CircleMessageCellDelegate {
public:
    virtual ~CircleMessageCellDelegate() = default;
    virtual void clickCommentHeadButton(std::int32_t) {}
};

class CircleMessageCell : public kit::TableViewCell {
public:
    static constexpr const char* kLayoutName = "CircleMessageCell";
    static constexpr const char* kReplyPrefixFormat = "回复 %@：";
    static constexpr const char* kFloorFormat = "%d楼";
    static constexpr const char* kFemaleColor = "#F729AC";
    static constexpr const char* kMaleColor = "#5AA6FF";
    static constexpr const char* kTextColor = "#414862";
    // Room of the row besides the text: head, names, time and margins.
    static constexpr double kRowExtra = 50 + 9;
    static constexpr double kTextInset = 66;

    using kit::TableViewCell::TableViewCell;

    // A new row from the layout, with a separator under it.
    static std::shared_ptr<CircleMessageCell> getInstance();
    // Registers the layout the rows are built from (tables register it under its own name).
    static void registerLayout();

    static std::string displayedText(const CommentVO& comment);
    static kit::AttributedString displayedAttributedText(const CommentVO& comment);
    static float caculateContentHeight(const CommentVO& comment);
    static float caculateHeight(const CommentVO& comment);

    void setCellWithVO(const CommentVO& comment, long floor);
    void clickHead();

    std::weak_ptr<kit::Button> headButton;
    std::weak_ptr<kit::Label> titleLabel;
    std::weak_ptr<kit::Label> orgLabel;
    std::weak_ptr<kit::Label> dateLabel;
    std::weak_ptr<kit::Label> contentLabel;
    std::shared_ptr<kit::View> sperateLine;
    std::int32_t index = 0;
    std::weak_ptr<CircleMessageCellDelegate> delegate;
};

} // namespace pellak
