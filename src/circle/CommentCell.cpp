/*
 * Builds, fills, measures and lays out a table cell for a comment or a comment notice. The kind
 * picked at construction selects a build function, which didCreate runs once to create that kind's
 * views; the other kind's view pointers stay null, and the null card pointer is how the fillers
 * and layoutSubviews tell the kinds apart. A filler stores the record, puts its values into the
 * views and asks for a new layout, because the frames depend on the text height. The static height
 * functions repeat the arithmetic of layoutSubviews, so the two must change together. Taps go to
 * the weakly held delegate with the stored record.
 */
#include "circle/CommentCell.h"

#include "CoreLib/String+XTSize.h"
#include "Entity/CircleListVO.h"
#include "Entity/PushMessageVO.h"
#include "circle/CircleListCell.h"
#include "circle/internal/CircleValues.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "util/PellakUitlCommon.h"
#include "widgets/ImageView+WebCache.h"

#include <algorithm>
#include <initializer_list>

namespace pellak {

namespace {

// Part of the row height, not of the card: layoutSubviews takes it off the bottom, and the
// constants 180 and 135 in the height functions include it.
constexpr double kCommentGap = 8; // the grey between two cards

// The height functions are static and have no cell to ask for its width, so they use the screen's.
// Their result fits layoutSubviews, which uses the content view's width, as long as the row spans
// the screen.
double commentScreenWidth() {
    return kit::Screen::main().bounds().width();
}

// Looks at the first picture alone: if it is null, has no path or is not loadable, the result is
// empty even when later pictures would do. The caller then falls back to the author's head.
std::optional<std::string> commentFirstPicture(CircleListVO& post) {
    const auto* pictures = post.infoArray();
    if (pictures && !pictures->empty() && pictures->front()) {
        const std::string path = pictures->front()->path.value_or("");
        if (CirclePicScrollV::loadable(path)) {
            return path;
        }
    }
    return std::nullopt;
}

// A line count of 0 lets the label wrap without limit, which the comment text needs because its
// frame is made as tall as the measured text.
std::shared_ptr<kit::Label> commentLabel(double size, const char* color, int lines = 1) {
    auto made = kit::create<kit::Label>(kit::Rect());
    made->setFont(kit::Font::systemFont(size));
    made->setTextColor(circle::hex(color));
    made->setNumberOfLines(lines);
    return made;
}

// A null title leaves the title unset, for buttons whose text comes from a record later or never.
std::shared_ptr<kit::Button> commentTextButton(const char* title, double size) {
    auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
    if (title) {
        button->setTitle(std::string(title), kit::ControlStateNormal);
    }
    button->titleLabel()->setFont(kit::Font::systemFont(size));
    return button;
}

// The name button reads like a label: its title starts at its left edge.
std::shared_ptr<kit::Button> commentNameButton() {
    auto button = commentTextButton(nullptr, 15);
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    button->setTitleColor(circle::hex(CommentCell::kNameColor), kit::ControlStateNormal);
    return button;
}

void commentReplyBorder(const std::shared_ptr<kit::Button>& button) {
    PellakUitlCommon::setFlat(button, 5, circle::hex("36bbad"), 0.3);
}

// The line is black at an alpha of 0.01, so barely visible; callers choose just the width. The
// fillers skip this call when showDetail is set.
void commentCardBorder(const std::shared_ptr<kit::View>& card, double width) {
    PellakUitlCommon::setFlat(card, 5, kit::Color(0, 0, 0, 0.01), width);
}

// The sex icon and the name's colour: "2" her icon and colour, "1" his; otherwise the icon is
// hidden and the name takes the other colour.
void commentShowSex(const std::string& sex, const std::shared_ptr<kit::ImageView>& icon,
                    const std::shared_ptr<kit::Button>& name, const char* otherColor) {
    // Both outcomes set the icon's visibility and the name's colour, so a reused cell keeps
    // nothing of the previous record's sex.
    if (sex == "2" || sex == "1") {
        const bool woman = sex == "2";
        icon->setImage(kit::Image::named(woman ? CommentCell::kWomanIcon : CommentCell::kManIcon));
        icon->setHidden(false);
        name->setTitleColor(circle::hex(woman ? CommentCell::kWomanColor : CommentCell::kManColor),
                            kit::ControlStateNormal);
        return;
    }
    icon->setHidden(true);
    name->setTitleColor(circle::hex(otherColor), kit::ControlStateNormal);
}

// "回复 <name>:<text>": "回复 " and the text in #333333, the name in #007AFF, the colon in the
// label's own colour.
kit::AttributedString commentReplyText(const std::string& name, const std::string& text) {
    // Built with the same pattern as the ranges below assume: prefix, name, one colon, then the
    // text.
    const std::string head = kit::format("回复 %@:", kit::Value(name));
    kit::AttributedString whole(head + text);
    kit::TextAttributes plain;
    plain.foregroundColor = circle::hex("#333333");
    kit::TextAttributes named;
    named.foregroundColor = circle::hex(CommentCell::kReplyNameColor);
    // Ranges are counted with length16 rather than std::string::size(), which counts bytes: "回复 "
    // is 3 UTF-16 units but 7 bytes in UTF-8. For the name "Li" and the text "ok" the prefix is 0
    // to 2, the name 3 to 4, the colon 5 and the text starts at 6, the length of the head.
    const std::size_t prefix = kit::text::length16("回复 ");
    const std::size_t nameLength = kit::text::length16(name);
    whole.addAttributes(plain, kit::Range(0, prefix));
    whole.addAttributes(named, kit::Range(prefix, nameLength));
    whole.addAttributes(plain, kit::Range(kit::text::length16(head), kit::text::length16(text)));
    return whole;
}

} // namespace

// The table is static, so the returned reference, and the form_ pointer a cell keeps to it, stay
// valid for the cell's whole life. A new kind needs an entry here and a place in the list in
// formNamed. A kind without an entry gets the first form, Inset.
const CommentCell::Form& CommentCell::formOf(Kind kind) {
    static const Form forms[] = {
        {Kind::Inset, kIdentifier1, &CommentCell::buildInset},
        {Kind::Notice, kIdentifier2, &CommentCell::buildNotice},
    };
    for (const auto& form : forms) {
        if (form.kind == kind) {
            return form;
        }
    }
    return forms[0];
}

// Compares the text of the names, since identifier is a std::string, and not the addresses of the
// constants.
const CommentCell::Form& CommentCell::formNamed(const std::string& identifier) {
    for (Kind kind : {Kind::Inset, Kind::Notice}) {
        if (identifier == formOf(kind).identifier) {
            return formOf(kind);
        }
    }
    return formOf(Kind::Inset);
}

// The reuse name handed to the base class comes from the same form that form_ points to, so a cell
// made by kind and one made by that name build the same views.
CommentCell::CommentCell(Kind kind)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, formOf(kind).identifier), form_(&formOf(kind)) {}

CommentCell::CommentCell(kit::TableViewCellStyle style, const std::string& identifier)
    : kit::TableViewCell(style, identifier), form_(&formNamed(identifier)) {}

// The views are built here and not in the constructor because the build functions call sharedAs on
// the cell, which needs the cell to be owned by a shared pointer already. Until this has run both
// card pointers are null, and the fillers return without doing anything.
void CommentCell::didCreate() {
    kit::TableViewCell::didCreate();
    setBackgroundColor(circle::hex("#E7E7E7"));
    contentView()->setBackgroundColor(circle::hex("#E7E7E7"));
    (this->*form_->build)();
}

void CommentCell::buildInset() {
    // The action receives the cell as a parameter and captures nothing but the member pointer; the
    // shared pointer in bind itself is a local that ends with this function. Capturing self in the
    // action would make a cycle: cell, button, handler, cell.
    const auto bind = [self = sharedAs<CommentCell>()](void (CommentCell::*action)()) {
        return kit::weakly(self, [action](CommentCell& me, kit::Control&) { (me.*action)(); });
    };
    backView1 = kit::create<kit::View>(kit::Rect());
    backView1->setBackgroundColor(kit::Color::whiteColor());
    headerButton1 = kit::Button::buttonWithType(kit::ButtonType::Custom);
    // The head's frame is fixed here and layoutSubviews does not touch it. roundHead reads its
    // width, so it has to be set before a filler runs.
    headerButton1->setFrame(kit::Rect(10, 10, 40, 40));
    headerButton1->addTarget(kit::ControlEventTouchUpInside, bind(&CommentCell::clickHeadrButton1));
    sexImage1 = kit::create<kit::ImageView>(kit::Rect(60, 35, 14, 14));
    nameButton1 = commentNameButton();
    timeLable1 = commentLabel(12, "#999999");
    contentLable1 = commentLabel(15, "#333333", 0);
    huifuButton1 = commentTextButton("回复", 13);
    huifuButton1->setTitleColor(circle::hex("36bbad"), kit::ControlStateNormal);
    huifuButton1->addTarget(kit::ControlEventTouchUpInside, bind(&CommentCell::huifuClick1));
    deleteButton1 = commentTextButton("删除", 13);
    deleteButton1->setTitleColor(circle::hex("#999999"), kit::ControlStateNormal);
    deleteButton1->addTarget(kit::ControlEventTouchUpInside, bind(&CommentCell::deleteClick1));
    activeView1 = kit::create<kit::View>(kit::Rect());
    activeView1->setBackgroundColor(circle::hex("#F2F2F2"));
    // 64 points with a margin of 8 on each side fill the inset's height of 80. The picture is
    // scaled to fill that square, so masksToBounds is needed to cut off what reaches past it.
    activeHeaderImage1 = kit::create<kit::ImageView>(kit::Rect(8, 8, 64, 64));
    activeHeaderImage1->contentMode = kit::ContentMode::ScaleAspectFill;
    activeHeaderImage1->layer.masksToBounds = true;
    activeNameLable1 = commentLabel(14, "#32cbbb");
    activeContentLable1 = commentLabel(13, "#666666", 2);
    // A reminder of the commented post, cut to its two lines on purpose.
    activeContentLable1->truncationIntended = true;
    lineView = kit::create<kit::View>(kit::Rect());
    lineView->setBackgroundColor(circle::hex("#EEEEEE"));
    for (const auto& view : std::initializer_list<std::shared_ptr<kit::View>>{
             activeHeaderImage1, activeNameLable1, activeContentLable1}) {
        activeView1->addSubview(view);
    }
    contentView()->addSubview(backView1);
    for (const auto& view : std::initializer_list<std::shared_ptr<kit::View>>{
             headerButton1, sexImage1, nameButton1, timeLable1, huifuButton1, deleteButton1, lineView,
             contentLable1, activeView1}) {
        backView1->addSubview(view);
    }
    // Both buttons get the same frame in layoutSubviews, so at most one may be visible. They start
    // hidden, and the fillers decide: setCellWithVO1 hides both, setCellWithVO3 shows the reply
    // button.
    huifuButton1->setHidden(true);
    deleteButton1->setHidden(true);
}

void CommentCell::buildNotice() {
    const auto bind = [self = sharedAs<CommentCell>()](void (CommentCell::*action)()) {
        return kit::weakly(self, [action](CommentCell& me, kit::Control&) { (me.*action)(); });
    };
    backView2 = kit::create<kit::View>(kit::Rect());
    backView2->setBackgroundColor(kit::Color::whiteColor());
    headerButton2 = kit::Button::buttonWithType(kit::ButtonType::Custom);
    // Same fixed head and sex icon frames as in the Inset kind; only the views whose size follows
    // the cell are placed in layoutSubviews.
    headerButton2->setFrame(kit::Rect(10, 10, 40, 40));
    headerButton2->addTarget(kit::ControlEventTouchUpInside, bind(&CommentCell::clickHeaderButton2));
    sexImage2 = kit::create<kit::ImageView>(kit::Rect(60, 35, 14, 14));
    nameButton2 = commentNameButton();
    timeLable2 = commentLabel(12, "#999999");
    sendTitleLable = commentLabel(15, "#333333", 0);
    huifuUserButton = commentTextButton(nullptr, 15);
    userContentLable = commentLabel(13, "#666666");
    userContentLable->setBackgroundColor(circle::hex("#F2F2F2"));
    // A reminder of what was answered, cut to its line on purpose.
    userContentLable->truncationIntended = true;
    huifuButton2 = commentTextButton("回复", 13);
    huifuButton2->setBackgroundColor(circle::hex("#32cbbb"));
    huifuButton2->addTarget(kit::ControlEventTouchUpInside, bind(&CommentCell::huifuClick2));
    deleteButton2 = commentTextButton("删除", 13);
    deleteButton2->addTarget(kit::ControlEventTouchUpInside, bind(&CommentCell::deleteClick2));
    lineView2 = kit::create<kit::View>(kit::Rect());
    lineView2->setBackgroundColor(circle::hex("#E7E7E7"));
    // It gets a frame in layoutSubviews, but nothing here shows it.
    lineView2->setHidden(true);
    contentView()->addSubview(backView2);
    for (const auto& view : std::initializer_list<std::shared_ptr<kit::View>>{
             headerButton2, sexImage2, nameButton2, timeLable2, sendTitleLable, huifuUserButton,
             userContentLable, huifuButton2, deleteButton2, lineView2}) {
        backView2->addSubview(view);
    }
    // setCellWithVO2 keeps both of these hidden. The delete button shares its frame with the reply
    // button, which is the one shown.
    huifuUserButton->setHidden(true);
    deleteButton2->setHidden(true);
    // The second cell's remaining views: nothing fills them, so they stay out of sight.
    huifuView2 = kit::create<kit::View>(kit::Rect());
    commentView2 = kit::create<kit::View>(kit::Rect());
    huifuNameButton2 = commentTextButton(nullptr, 15);
    commentButton2 = commentTextButton(nullptr, 15);
    huifuLable2 = commentLabel(15, "#333333");
    commentLable2 = commentLabel(15, "#333333");
    activeView2 = kit::create<kit::View>(kit::Rect());
    activeHeaderImage2 = kit::create<kit::ImageView>(kit::Rect());
    activeNameLable2 = commentLabel(14, "#32cbbb");
    activeContentLable2 = commentLabel(13, "#666666");
    for (const auto& view : std::initializer_list<std::shared_ptr<kit::View>>{
             huifuView2, commentView2, huifuNameButton2, commentButton2, huifuLable2, commentLable2,
             activeView2, activeHeaderImage2, activeNameLable2, activeContentLable2}) {
        view->setHidden(true);
        backView2->addSubview(view);
    }
}

// The font size must equal that of contentLable1 and sendTitleLable, 15, because their frames and
// the row heights both come from this measure. The width passed in is the label's, 20 less than
// the row's for the margins of 10.
double CommentCell::caculateTextHeigh(const std::string& text, double maxWidth, bool) {
    return XTSize::sizeWithFontByWidth(text, kit::Font::systemFont(15), maxWidth).height;
}

// The 180 is what layoutSubviews puts around the text: 60 above it, 12 down to the inset, 80 for
// the inset, 20 below it and 8 for the gap between cards. A text 36 high gives a row of 216, a
// card of 208 and an inset from 108 to 188.
double CommentCell::caculateCellHeight1(const CircleListVO& post, bool) {
    return caculateTextHeigh(post.commentText.value_or(""), commentScreenWidth() - 20) + 180;
}

// The 135 is made of 60 above the text, 21 below it, 46 from the answered line's top to the card's
// foot and 8 for the gap. Type "1" is a reply, whose row shows the "回复" prefix before the text, so
// the prefix has to be measured too.
double CommentCell::caculateCellHeight2(const PushMessageVO& notice, bool) {
    std::string text = notice.sendtitle.value_or("");
    if (notice.messagetype.value_or("") == "1") {
        // Measured without the blank the row shows after "回复".
        text = kit::format("回复%@:", kit::Value(notice.commentUserNickName.value_or(""))) + text;
    }
    return caculateTextHeigh(text, commentScreenWidth() - 20) + 135;
}

// Uses the sum of caculateCellHeight1, since setCellWithVO3 fills the same views, with sendtitle
// in the place of the comment text.
double CommentCell::caculateCellHeight3(const PushMessageVO& notice, bool) {
    return caculateTextHeigh(notice.sendtitle.value_or(""), commentScreenWidth() - 20) + 180;
}

void CommentCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double height = contentView()->bounds().height();
    // The floor of 0 keeps the card's height from going negative when a layout runs before the
    // cell has its height.
    const double card = std::max(0.0, height - kCommentGap);
    if (backView1) {
        backView1->setFrame(kit::Rect(0, 0, width, card));
        // Name and time both end at width - 80, which leaves 20 points before the button at width
        // - 60. In a cell 320 wide the name runs from 60 to 240 and the button from 260 to 310.
        nameButton1->setFrame(kit::Rect(60, 10, width - 140, 22));
        // The sex icon stands under the name, the time beside it.
        timeLable1->setFrame(kit::Rect(78, 34, width - 158, 16));
        huifuButton1->setFrame(kit::Rect(width - 60, 14, 50, 26));
        deleteButton1->setFrame(kit::Rect(width - 60, 14, 50, 26));
        lineView->setFrame(kit::Rect(10, 56, width - 20, 0.5));
        // Measured again from the label's own text, so the inset below follows whatever the filler
        // put there. This is why each filler ends with setNeedsLayout.
        const double textHeight = caculateTextHeigh(contentLable1->text().value_or(""), width - 20);
        contentLable1->setFrame(kit::Rect(10, 60, width - 20, textHeight));
        activeView1->setFrame(kit::Rect(10, 60 + textHeight + 12, width - 20, 80));
        // The labels start 8 points after the picture, which ends at 72, and stop 10 short of the
        // inset's right edge: 80 + width - 110 is width - 30, in an inset width - 20 wide.
        activeNameLable1->setFrame(kit::Rect(80, 8, width - 110, 18));
        activeContentLable1->setFrame(kit::Rect(80, 30, width - 110, 40));
    }
    if (backView2) {
        backView2->setFrame(kit::Rect(0, 0, width, card));
        nameButton2->setFrame(kit::Rect(60, 10, width - 140, 22));
        timeLable2->setFrame(kit::Rect(78, 34, width - 158, 16));
        huifuButton2->setFrame(kit::Rect(width - 60, 14, 50, 26));
        deleteButton2->setFrame(kit::Rect(width - 60, 14, 50, 26));
        // What was answered stands at the foot of the card, the sender's text above it.
        const double answeredY = card - 46;
        userContentLable->setFrame(kit::Rect(10, answeredY, width - 20, 36));
        const double textHeight = caculateTextHeigh(sendTitleLable->text().value_or(""), width - 20);
        // The text's height is capped so that it ends at least 10 points above the answered line.
        // With a measured text of 36 the row is 171, the card 163 and answeredY 117; the cap is
        // then 47 and the text ends at 96.
        sendTitleLable->setFrame(kit::Rect(10, 60, width - 20, std::min(textHeight, answeredY - 70)));
        lineView2->setFrame(kit::Rect(0, card - 0.5, width, 0.5));
    }
}

// Half the width as corner radius turns the square head into a circle, 20 for the head of 40. The
// clipping makes the image follow that shape. An empty address is passed on as it is, along with
// the placeholder image.
void CommentCell::roundHead(const std::shared_ptr<kit::Button>& head, const std::string& url) {
    head->layer.cornerRadius = head->bounds().width() / 2;
    head->layer.masksToBounds = true;
    head->setClipsToBounds(true);
    WebCache::setBackgroundImageWithURL(head, url, kit::ControlStateNormal,
                                        kit::Image::named("user_head_defalut"));
}

// Shows the signed-in user's own comment: head, sex and name come from the stored values of the
// user, not from the post, whose nickname and text go into the inset. A null post or a cell of the
// Notice kind leaves everything unchanged.
void CommentCell::setCellWithVO1(const std::shared_ptr<CircleListVO>& post, bool showDetail) {
    if (!post || !backView1) {
        return;
    }
    // The same post is kept twice because the taps read different fields: the head button passes
    // currentVO1, the delete button mineVO.
    currentVO1 = post;
    mineVO = post;
    if (!showDetail) {
        commentCardBorder(backView1, 0.1);
    }
    roundHead(headerButton1, circle::stored("headImg").value_or(""));
    // Without a known sex the user's own name takes his colour.
    commentShowSex(circle::stored("sex").value_or(""), sexImage1, nameButton1, kManColor);
    commentReplyBorder(huifuButton1);
    timeLable1->setText(post->date());
    contentLable1->setText(post->commentText);
    activeContentLable1->setText(post->text);
    deleteButton1->setHidden(true);
    huifuButton1->setHidden(true);
    activeView1->setHidden(false);
    nameButton1->setTitle(circle::stored("nickName"), kit::ControlStateNormal);
    // Three steps of fallback: the post's first picture, then its author's head, then an empty
    // address.
    WebCache::setImageWithURL(activeHeaderImage1,
                              commentFirstPicture(*post).value_or(post->header.value_or("")),
                              kit::Image::named("user_head_defalut"));
    activeNameLable1->setText(circle::valid(post->nickname) ? *post->nickname : std::string(kSomeone));
    setNeedsLayout();
}

// Fills the Notice kind; a null notice or an Inset cell is left unchanged. The message type
// chooses the wording: "0" is a comment on the user's post, "1" a reply to the user's comment.
void CommentCell::setCellWithVO2(const std::shared_ptr<PushMessageVO>& notice, bool showDetail) {
    if (!notice || !backView2) {
        return;
    }
    currentVO = notice;
    if (!showDetail) {
        commentCardBorder(backView2, 0.5);
    }
    PellakUitlCommon::setFlat(huifuButton2, 5);
    roundHead(headerButton2, notice->sendheader.value_or(""));
    timeLable2->setText(notice->date());
    nameButton2->setTitle(notice->sendnickname, kit::ControlStateNormal);
    sendTitleLable->setText(notice->sendtitle);
    const std::string type = notice->messagetype.value_or("");
    if (type == "0") {
        huifuUserButton->setHidden(true);
        userContentLable->setText(kit::format("  评论我的校园圈:%@", kit::Value(notice->contenttitle)));
    }
    commentReplyBorder(huifuButton2);
    if (type == "1") {
        huifuUserButton->setHidden(true);
        // Replaces the plain text set above, so it has to come after that setText.
        sendTitleLable->setAttributedText(
            commentReplyText(notice->commentUserNickName.value_or(""), notice->sendtitle.value_or("")));
        userContentLable->setText(kit::format("  回复我的评论:%@", kit::Value(notice->commentTitle)));
    }
    // A sender of unknown sex keeps the name's own colour (also in a reused cell).
    commentShowSex(notice->sendsex.value_or(""), sexImage2, nameButton2, kNameColor);
    huifuButton2->setHidden(false);
    deleteButton2->setHidden(true);
    setNeedsLayout();
}

// Puts a notice into the Inset views. The stored record is currentVO, which the reply button
// passes on, and that button is shown here, unlike in setCellWithVO1. The head picture is the
// signed-in user's, while the name and sex are the sender's.
void CommentCell::setCellWithVO3(const std::shared_ptr<PushMessageVO>& notice, bool showDetail) {
    if (!notice || !backView1) {
        return;
    }
    currentVO = notice;
    if (!showDetail) {
        commentCardBorder(backView1, 0.5);
    }
    roundHead(headerButton1, circle::stored("headImg").value_or(""));
    timeLable1->setText(notice->sendgmtCreate);
    contentLable1->setText(notice->sendtitle);
    activeContentLable1->setText(notice->contenttitle);
    WebCache::setImageWithURL(activeHeaderImage1, notice->contentHeader.value_or(""),
                              kit::Image::named("user_head_defalut"));
    activeNameLable1->setText(notice->contentnickname);
    deleteButton1->setHidden(true);
    activeView1->setHidden(false);
    // Needed in a reused cell, since both buildInset and setCellWithVO1 hide this button.
    huifuButton1->setHidden(false);
    commentReplyBorder(huifuButton1);
    nameButton1->setTitle(notice->sendnickname, kit::ControlStateNormal);
    commentShowSex(notice->sendsex.value_or(""), sexImage1, nameButton1, kNameColor);
    setNeedsLayout();
}

void CommentCell::huifuClick1() {
    // The delegate is held weakly, so a tap after the listener is gone is dropped. The locked
    // pointer also keeps the listener alive until its call returns; the other actions work the
    // same way.
    if (auto listener = delegate.lock()) {
        listener->clickHuiFuButton(currentVO);
    }
}

void CommentCell::deleteClick1() {
    if (auto listener = delegate.lock()) {
        listener->clickDeleteButtonComment(mineVO);
    }
}

// Same call as huifuClick1, with the notice stored by setCellWithVO2.
void CommentCell::huifuClick2() {
    if (auto listener = delegate.lock()) {
        listener->clickHuiFuButton(currentVO);
    }
}

void CommentCell::clickHeadrButton1() {
    if (auto listener = delegate.lock()) {
        listener->clickMyCommentHeadButton(currentVO1);
    }
}

void CommentCell::clickHeaderButton2() {
    auto listener = delegate.lock();
    if (!listener) {
        return;
    }
    // currentVO1 is set by setCellWithVO1, which returns early in a cell of the Notice kind.
    // Unless outside code assigns the public field, a tap here therefore takes the second branch
    // and reports the notice.
    if (currentVO1) {
        listener->clickMyCommentHeadButton(currentVO1);
    } else {
        listener->clickMyCommentHeadButton2(currentVO);
    }
}

} // namespace pellak
