/*
 * Builds one table row for a post, measures it, and turns taps on it into record changes, server
 * requests and delegate calls. didCreate makes the views, setCellWithVO fills them from a post,
 * and layoutSubviews places them from currentVO and showDetail_. The static height functions serve
 * both the row height and the layout, so a change in spacing has to be made in both places. A like
 * or a collect writes to the post first and sends the request afterwards. Its callbacks hold the
 * post strongly and the cell weakly, because the row may show another post, or be gone, when the
 * answer arrives.
 */
#include "circle/CircleListCell.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+XTSize.h"
#include "Entity/CircleListVO.h"
#include "circle/internal/CircleValues.h"
#include "kit/foundation/Archiver.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Circle.h"
#include "util/Common.h"
#include "widgets/CheekPicDetailVC.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedPictureViewerController.h"

#include <algorithm>
#include <cmath>

namespace pellak {

namespace {

// Leaves room at the start of the first line for the pinned badge, which layoutSubviews lays over
// the text. The spaces, drawn in the 15 point content font, have to stay at least as wide as the
// 26 point badge.
constexpr const char* kPinnedPrefix = "        ";
// One character but several bytes in UTF-8, so code that steps over it has to advance by its byte
// length, not by 1.
constexpr const char* kLikersSeparator = "、";

double screenWidth() {
    return kit::Screen::main().bounds().width();
}

// Cuts the text at each separator and keeps empty parts, so the result holds at least one entry:
// an empty text gives one empty name, and "A、B" gives "A" and "B".
std::vector<std::string> splitNames(const std::string& names) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    const std::string separator = kLikersSeparator;
    while (true) {
        const auto at = names.find(separator, start);
        parts.push_back(names.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) {
            break;
        }
        start = at + separator.size();
    }
    return parts;
}

// The label, the layout and the row height all take their text from here. Measuring the bare text
// instead would miss a line break that the pinned prefix can cause.
std::string displayText(const CircleListVO& post) {
    const std::string text = post.text.value_or("");
    return post.settop ? kPinnedPrefix + text : text;
}

// The decoded groups of "kCircleGroup", kept while the archive stays the same: every row asks.
std::vector<std::pair<std::int64_t, std::string>> storedGroups() {
    static kit::Data lastArchive;
    static std::vector<std::pair<std::int64_t, std::string>> groups;
    const kit::Value archive = kit::UserDefaults::standard().objectForKey("kCircleGroup");
    // A missing or non-data value counts as empty bytes. Before anything has been stored this
    // equals the initial lastArchive, so the empty list is returned without decoding.
    const kit::Data bytes = archive.data() ? *archive.data() : kit::Data();
    if (bytes == lastArchive) {
        return groups;
    }
    // Remembered before decoding, so an archive that yields no groups is not decoded again for
    // each row either.
    lastArchive = bytes;
    groups.clear();
    const kit::Value list = Common::unarchiveObjectWithData(bytes);
    // An archive that is not an array gives no groups, and entries that are not a CircleGroupVO
    // are passed over.
    for (const auto& item : list.array().value_or(kit::Array())) {
        if (auto group = item.objectAs<CircleGroupVO>()) {
            groups.emplace_back(kit::Value(group->strGroupID.value_or("")).integerValue(),
                                group->name.value_or(""));
        }
    }
    return groups;
}

// Gives the buttons under a post their common colour and font. A null imageName makes a button
// with a title alone.
std::shared_ptr<kit::Button> makeBarButton(const char* imageName, const std::optional<std::string>& title) {
    auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
    if (imageName) {
        button->setImage(kit::Image::named(imageName), kit::ControlStateNormal);
    }
    button->setTitle(title, kit::ControlStateNormal);
    button->setTitleColor(circle::hex("#8a8f99"), kit::ControlStateNormal);
    button->titleLabel()->setFont(kit::Font::systemFont(13));
    return button;
}

// The row's own requests go out for a sender that outlives every row: a reused or released cell
// must not cancel a like or a collect on its way.
kit::Object& requestSender() {
    static auto sender = kit::create<kit::Object>();
    return *sender;
}

} // namespace

// ---- Pictures -----------------------------------------------------------------------------------

bool CirclePicScrollV::loadable(const std::string& address) {
    return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

// Without detail the tiles stand in one row, 90 apart after a margin of 10, so index 2 starts at x
// 190. With detail a single picture gets a larger frame, and several fill three columns 85 apart:
// index 4 is column 1, row 1, at x 85, y 85. The divisions run on integers before the cast, since
// a fractional row would shift the tiles.
kit::Rect CirclePicScrollV::tileFrame(std::size_t index, std::size_t count, bool showDetail) {
    const double i = static_cast<double>(index);
    if (!showDetail) {
        return kit::Rect(10 + i * 90, 0, 80, 100);
    }
    if (count == 1) {
        return kit::Rect(0, 0, 150, 200);
    }
    return kit::Rect(static_cast<double>(index % 3) * 85, static_cast<double>(index / 3) * 85, 80, 100);
}

// Rebuilds the tiles from nothing on each call, so none of the previous post's pictures remain. A
// null post leaves the area empty.
void CirclePicScrollV::setUIWithVO(const std::shared_ptr<CircleListVO>& post, bool showDetail) {
    currentVO = post;
    // A copy of the list, because removing a view changes the parent's children while the loop
    // runs.
    const auto views = subviews();
    for (const auto& view : views) {
        view->removeFromSuperview();
    }
    if (!post) {
        return;
    }
    const auto* pictures = post->infoArray();
    const std::size_t count = pictures ? std::min(pictures->size(), kMaxPictures) : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& picture = (*pictures)[i];
        const std::string path = picture ? picture->path.value_or("") : "";
        // A picture that is null or has an unusable address still gets a tile. Tile numbers thus
        // stay equal to positions in infoArray, which checkBigPic relies on.
        auto tile = PicShowView::initWithFrame(tileFrame(i, count, showDetail), loadable(path) ? path : "",
                                               picture ? picture->size.value_or("") : "");
        tile->index = static_cast<std::int32_t>(i);
        tile->delegate = std::dynamic_pointer_cast<PicShowViewDelegate>(sharedAs<CirclePicScrollV>());
        addSubview(tile);
    }
    if (count == 0) {
        return;
    }
    // The detail grid is laid out in full and needs no scrolling. The single row scrolls sideways:
    // nine pictures give a width of 810, exactly where the last tile ends (10 + 8 * 90 + 80). The
    // height of 0 leaves nothing to scroll vertically.
    if (showDetail) {
        setContentSize(kit::Size(0, 0));
        showsHorizontalScrollIndicator = false;
    } else {
        setContentSize(kit::Size(static_cast<double>(count) * 90, 0));
        showsHorizontalScrollIndicator = true;
    }
}

// Opens the viewer over the key window at the tapped tile, with the post's other pictures
// alongside. It does nothing without a post or pictures, or when the index is out of range.
void CirclePicScrollV::checkBigPic(std::int32_t index) {
    if (!currentVO) {
        return;
    }
    const auto* pictures = currentVO->infoArray();
    if (!pictures || index < 0) {
        return;
    }
    std::vector<std::shared_ptr<PictureRecord>> records;
    // Uses the same limit as the tiles and adds a record for unusable pictures too, with an empty
    // address. Skipping them would make index point at a later picture than the one tapped.
    for (std::size_t i = 0; i < std::min(pictures->size(), kMaxPictures); ++i) {
        const std::string path = (*pictures)[i] ? (*pictures)[i]->path.value_or("") : "";
        records.push_back(kit::create<PictureRecord>(loadable(path) ? path : ""));
    }
    // The cast is sound because negative values were turned away above; -1 would otherwise become
    // a huge number.
    if (static_cast<std::size_t>(index) >= records.size()) {
        return;
    }
    // This view owns the viewer until the closing callback drops it. The callback holds this view
    // weakly, since a strong hold would tie the two into a cycle that keeps both alive.
    imageViewController =
        kit::create<CheekPicDetailVC>(std::make_shared<PictureImageSource>(records), index,
                                      kit::weakly(sharedAs<CirclePicScrollV>(), [](CirclePicScrollV& self) {
                                          self.imageViewController.reset();
                                      }));
    auto window = kit::Application::shared().keyWindow();
    if (!window) {
        return;
    }
    auto viewer = imageViewController->view();
    viewer->setFrame(window->bounds());
    // Added fully transparent, so that the animation can fade it in over half a second.
    viewer->setAlpha(0);
    window->addSubview(viewer);
    kit::View::animate(0.5, [viewer] { viewer->setAlpha(1); });
}

// ---- Cell ---------------------------------------------------------------------------------------

CircleListCell::CircleListCell(kit::TableViewCellStyle style, const std::string& identifier)
    : kit::TableViewCell(style, identifier) {}

// Creates the views with empty frames, connects the buttons and stacks everything on backV. Sizes
// come later from layoutSubviews, and the contents from setCellWithVO.
void CircleListCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    // The grey shows through below the white backV, which layoutSubviews makes 8 points shorter
    // than the row. That strip is the gap between posts.
    setBackgroundColor(circle::hex("#E7E7E7"));
    contentView()->setBackgroundColor(circle::hex("#E7E7E7"));
    backV = kit::create<kit::View>(kit::Rect());
    backV->setBackgroundColor(kit::Color::whiteColor());
    headBackButton = kit::create<ImageButton>(kit::ButtonType::Custom);
    headBadkImageV = kit::create<kit::ImageView>(kit::Rect());
    topImageV = kit::create<kit::Label>(kit::Rect());
    topImageV->setText(std::string("置顶"));
    topImageV->setFont(kit::Font::systemFont(10));
    topImageV->setTextColor(kit::Color::whiteColor());
    topImageV->setTextAlignment(kit::TextAlignment::Center);
    topImageV->setBackgroundColor(circle::hex("#FF7F3F"));
    topImageV->layer.cornerRadius = 3;
    topImageV->layer.masksToBounds = true;
    nameLabel = kit::create<kit::Label>(kit::Rect());
    nameLabel->setFont(kit::Font::systemFont(15));
    tagLabel = kit::create<kit::Label>(kit::Rect());
    tagLabel->setFont(kit::Font::systemFont(12));
    tagLabel->setTextColor(circle::hex("#32cbbb"));
    tagLabel->setTextAlignment(kit::TextAlignment::Right);
    dateLabel = kit::create<kit::Label>(kit::Rect());
    dateLabel->setFont(kit::Font::systemFont(12));
    dateLabel->setTextColor(circle::hex("#999999"));
    contentLabel = kit::create<kit::Label>(kit::Rect());
    contentLabel->setFont(kit::Font::systemFont(15));
    // 0 lifts the limit on lines, so the frame height from caculateTextHeigh decides how much text
    // shows.
    contentLabel->setNumberOfLines(0);
    contentLabel->setTextColor(circle::hex("#333333"));
    picView = kit::create<CirclePicScrollV>(kit::Rect());
    picView->setBackgroundColor(kit::Color::whiteColor());
    likeButton = makeBarButton("like_unselect", std::string("0"));
    messageButton = makeBarButton("message", std::string("0"));
    deleteButton = makeBarButton(nullptr, std::string("删除"));
    collectButton = makeBarButton(nullptr, std::string("取消收藏"));
    reportButton = makeBarButton(nullptr, std::string("举报"));

    // Wraps a member function as a button handler that holds the cell weakly. The cell owns the
    // buttons, so a strong hold in a handler would keep the cell alive for good.
    auto bind = [self = sharedAs<CircleListCell>()](void (CircleListCell::*action)()) {
        return kit::weakly(self, [action](CircleListCell& me, kit::Control&) { (me.*action)(); });
    };
    headBackButton->addTarget(kit::ControlEventTouchUpInside, bind(&CircleListCell::clickHead));
    likeButton->addTarget(kit::ControlEventTouchUpInside, bind(&CircleListCell::clickLikeButton));
    messageButton->addTarget(kit::ControlEventTouchUpInside, bind(&CircleListCell::clickMessageButton));
    deleteButton->addTarget(kit::ControlEventTouchUpInside, bind(&CircleListCell::clickDelete));
    collectButton->addTarget(kit::ControlEventTouchUpInside, bind(&CircleListCell::clickCollect));
    reportButton->addTarget(kit::ControlEventTouchUpInside, bind(&CircleListCell::clickReport));

    contentView()->addSubview(backV);
    // Later views lie above earlier ones: headBadkImageV has to follow headBackButton, whose
    // corner it covers, and topImageV has to follow contentLabel, whose first line it overlaps.
    for (const std::shared_ptr<kit::View>& view : std::initializer_list<std::shared_ptr<kit::View>>{
             headBackButton, headBadkImageV, nameLabel, tagLabel, dateLabel, contentLabel, topImageV, picView,
             likeButton, messageButton, deleteButton, collectButton, reportButton}) {
        backV->addSubview(view);
    }
}

// Places the views from top to bottom, with the same heights caculateCellHeight adds up. Its fixed
// 114 is 60 above the text, 8 before the buttons, 30 for the buttons, 8 below them and the 8 point
// gap. With a text height of 36 and no pictures the row is 150: the buttons run from 104 to 134
// and the white area ends at 142.
void CircleListCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double height = contentView()->bounds().height();
    // Keeps the height from going negative while the row is still smaller than the gap.
    backV->setFrame(kit::Rect(0, 0, width, std::max(0.0, height - 8)));
    headBackButton->setFrame(kit::Rect(10, 10, 40, 40));
    // Half of the 40 point side, which makes the picture round once the layer is masked.
    headBackButton->layer.cornerRadius = 20;
    headBackButton->layer.masksToBounds = true;
    headBadkImageV->setFrame(kit::Rect(38, 38, 14, 14));
    nameLabel->setFrame(kit::Rect(60, 12, width - 170, 20));
    tagLabel->setFrame(kit::Rect(width - 110, 12, 100, 18));
    dateLabel->setFrame(kit::Rect(60, 34, width - 80, 16));
    const double textHeight = currentVO ? caculateTextHeigh(displayText(*currentVO), showDetail_).height : 0;
    contentLabel->setFrame(kit::Rect(20, 60, width - 40, textHeight));
    topImageV->setFrame(kit::Rect(20, 62, 26, 16));
    double y = 60 + textHeight;
    double pictures = 0;
    if (currentVO && currentVO->getType() == 2 && currentVO->infoArray() &&
        !currentVO->infoArray()->empty()) {
        // Takes the picture height back out of the row height, so the rule for it is written once.
        // For a row without detail and a text of 36 that is 235 - 114 - 36 = 85, and picView gets
        // 81 of it below a gap of 4.
        pictures = caculateCellHeight(*currentVO, showDetail_) - kFixedHeight - textHeight;
    }
    picView->setFrame(kit::Rect(20, y + 4, width - 40, std::max(0.0, pictures - 4)));
    y += pictures;
    likeButton->setFrame(kit::Rect(14, y + 8, 70, 30));
    messageButton->setFrame(kit::Rect(94, y + 8, 70, 30));
    // The three buttons share one place, which works because setCellWithVO shows at most one of
    // them.
    deleteButton->setFrame(kit::Rect(width - 90, y + 8, 80, 30));
    collectButton->setFrame(kit::Rect(width - 90, y + 8, 80, 30));
    reportButton->setFrame(kit::Rect(width - 90, y + 8, 80, 30));
}

std::shared_ptr<CircleListCell> CircleListCell::getInstance() {
    return kit::create<CircleListCell>();
}

// Measures at the width contentLabel has when the content view spans the screen. The 15 point font
// and the margin of 40 have to match the label's, or text is cut off or leaves a gap. A missing or
// invalid text takes no height.
kit::Size CircleListCell::caculateTextHeigh(const std::optional<std::string>& text, bool showAll) {
    if (!text || !Common::judgeValidString(kit::Value(*text))) {
        return kit::Size(0, 0);
    }
    kit::Size size = XTSize::sizeWithFontByWidth(*text, kit::Font::systemFont(15), screenWidth() - 40);
    // Whole points, as views are sized from a measured text: the rows below the text (the
    // pictures, the buttons, the next post) then stay on the pixel grid rather than each edge
    // being blended across a fraction of a pixel.
    size.height = std::ceil(size.height);
    // Without detail the text is cut at 80 points: a height of 133 becomes 80, while 36 stays as
    // it is.
    if (!showAll) {
        size.height = std::min(size.height, 80.0);
    }
    return size;
}

// Adds the text, the fixed parts and the pictures. Pictures count only for type 2 with a non-empty
// list, the same test layoutSubviews makes; if the two differed, the buttons would slide out of
// the row.
double CircleListCell::caculateCellHeight(CircleListVO& post, bool showDetail) {
    double height = caculateTextHeigh(displayText(post), showDetail).height + kFixedHeight;
    const auto* pictures = post.infoArray();
    if (post.getType() == 2 && pictures && !pictures->empty()) {
        const std::size_t count = std::min(pictures->size(), CirclePicScrollV::kMaxPictures);
        if (!showDetail) {
            height += 85;
        } else if (count == 1) {
            height += 150;
        } else {
            // Rounds up to full rows of three: 3 pictures give one row (85), 4 give two (170) and
            // 9 give three (255). count is at least 1 here, so count - 1 cannot wrap around.
            height += 85.0 * static_cast<double>((count - 1) / 3 + 1);
        }
    }
    return height;
}

// Takes the first stored group whose number matches; a missing id is read like an empty text.
std::optional<std::string> CircleListCell::groupString(const std::optional<std::string>& groupId) {
    const std::int64_t id = kit::Value(groupId.value_or("")).integerValue();
    for (const auto& [groupNumber, name] : storedGroups()) {
        if (groupNumber == id) {
            return name;
        }
    }
    return std::nullopt;
}

// Adds the name only while a single other name is listed. With own "B", "A" becomes "A、B", while
// "A、C" stays as it is although the like counts. A missing or invalid list becomes just the own
// name, and a name already present is not added again.
std::optional<std::string> CircleListCell::likersAfterLike(const std::optional<std::string>& likers,
                                                           const std::string& own) {
    if (!likers || !Common::judgeValidString(kit::Value(*likers))) {
        return own;
    }
    const auto names = splitNames(*likers);
    if (names.size() <= 1 && std::find(names.begin(), names.end(), own) == names.end()) {
        return *likers + kLikersSeparator + own;
    }
    return likers;
}

// Drops the first exact match and joins the rest again, so taking "B" from "A、B、B" leaves "A、B". A
// person who shares the user's nickname therefore stays listed.
std::string CircleListCell::likersAfterUnlike(const std::optional<std::string>& likers,
                                              const std::string& own) {
    if (!likers) {
        return "";
    }
    std::string out;
    bool removed = false;
    for (const auto& name : splitNames(*likers)) {
        if (!removed && name == own) {
            removed = true;
            continue;
        }
        out += (out.empty() ? "" : kLikersSeparator) + name;
    }
    return out;
}

// cellStyle picks the button on the right: 1 shows delete, 2 collect and 3 report, and any other
// value hides all three. The post is stored before the null check, so that after a null post the
// like, collect and delegate taps find nothing to act on.
void CircleListCell::setCellWithVO(const std::shared_ptr<CircleListVO>& post, std::int32_t cellStyle,
                                   bool showDetail) {
    showDetail_ = showDetail;
    currentVO = post;
    if (!post) {
        return;
    }
    if (!showDetail) {
        backV->layer.cornerRadius = 5;
        backV->layer.borderWidth = 0.5;
        backV->layer.borderColor = kit::Color(0, 0, 0, 0.01);
    }
    messageButton->setImage(kit::Image::named("message"), kit::ControlStateNormal);
    nameLabel->setText(post->nickname);
    headBackButton->setImageLinke(post->header.value_or(""));
    headBackButton->strID = post->userId;
    dateLabel->setText(post->date());
    // The first two cases unhide the badge explicitly, because the default case may have hidden it
    // for the post shown before.
    switch (post->sexType()) {
    case 2:
        nameLabel->setTextColor(circle::hex("#F729AC"));
        headBadkImageV->setImage(kit::Image::named("female_cirle_defult_"));
        headBadkImageV->setHidden(false);
        break;
    case 1:
        nameLabel->setTextColor(circle::hex("#5AA6FF"));
        headBadkImageV->setImage(kit::Image::named("male_circle_defult"));
        headBadkImageV->setHidden(false);
        break;
    default:
        nameLabel->setTextColor(kit::Color::grayColor());
        headBadkImageV->setHidden(true);
        break;
    }
    tagLabel->setText(groupString(post->groupId).value_or(""));
    showLike();
    // The count is a text in the record and is passed through an integer; a missing one shows as
    // 0.
    messageButton->setTitle(
        kit::format("%@", kit::Value(kit::Value(post->comments.value_or("0")).integerValue())),
        kit::ControlStateNormal);
    topImageV->setHidden(!post->settop);
    contentLabel->setText(displayText(*post));
    picView->setUIWithVO(post, showDetail);
    deleteButton->setHidden(cellStyle != 1);
    collectButton->setHidden(cellStyle != 2);
    reportButton->setHidden(cellStyle != 3);
    // Text and picture heights differ from post to post, so without a new layout the views could
    // keep the previous post's frames.
    setNeedsLayout();
}

// Draws the like state from the record alone, so it serves the first fill, a tap and a taken-back
// like equally.
void CircleListCell::showLike() {
    if (!currentVO) {
        return;
    }
    likeButton->setTitle(std::to_string(currentVO->thumbs), kit::ControlStateNormal);
    likeButton->setImage(kit::Image::named(currentVO->thumbed ? "like_select" : "like_unselect"),
                         kit::ControlStateNormal);
}

// Flips the like in the shared record and on screen at once, then sends the request and tells the
// observers and the delegate without waiting. If the request fails, revert restores the record and
// tells them again.
void CircleListCell::clickLikeButton() {
    auto post = currentVO;
    if (!post) {
        return;
    }
    const bool liked = post->thumbed != 0;
    // Taken before the three fields change. Restoring these values is exact where reversing the
    // arithmetic would not be: a liked post with a count of 0 stays at 0 when unliked, and adding
    // 1 back would give 1.
    const auto before = std::make_tuple(post->thumbs, post->thumbed, post->thumbsUser);
    const std::string own = circle::stored("nickName").value_or("");
    post->thumbs = liked ? std::max<std::int64_t>(0, post->thumbs - 1) : post->thumbs + 1;
    post->thumbed = liked ? 0 : 1;
    post->thumbsUser = liked ? std::optional<std::string>(likersAfterUnlike(post->thumbsUser, own))
                             : likersAfterLike(post->thumbsUser, own);
    showLike();
    // The first function needs only the post, so the record can be put right without the row. The
    // second redraws the row and informs its delegate.
    auto revert = kit::weaklyAfter(
        [post, before] {
            std::tie(post->thumbs, post->thumbed, post->thumbsUser) = before;
            kit::ToastCenter::defaultCenter().addToast(std::string(kLikeFailed));
            kit::NotificationCenter::defaultCenter().post(kCircleInfoChangedNotify, post);
        },
        sharedAs<CircleListCell>(),
        [post](CircleListCell& self, const PortAPI::Failure&) {
            // The cell may have been given another post in the meantime, and must then not report
            // this one as its own.
            if (self.currentVO != post) {
                return;
            }
            self.showLike();
            if (auto target = self.delegate.lock()) {
                target->clickLikeButton(post);
            }
        });
    // The flag carries the state before the tap: 1 when a like is being taken back, 0 when one is
    // given.
    PortAPI::likeRequest(requestSender(), circle::stored("userIdNumber"), circle::stored("userSchoolId"),
                         circle::stored("nickName"), circle::stored("headImg"), circle::stored("sex"),
                         circle::stored("organizationId"), circle::stored("organizationName"), post->circleId,
                         post->circleRedisKey, liked ? 1 : 0, nullptr, revert);
    kit::NotificationCenter::defaultCenter().post(kCircleInfoChangedNotify, post);
    if (auto target = delegate.lock()) {
        target->clickLikeButton(post);
    }
}

// Flips the record at once as a like does, but tells the delegate only after the server has
// accepted. The notification is posted here only when the request fails.
void CircleListCell::clickCollect() {
    auto post = currentVO;
    if (!post) {
        return;
    }
    const bool collected = post->collected != 0;
    post->collected = collected ? 0 : 1;
    MyMBProgressHUD::show(std::string("请等待"));
    // Passes on the post that was tapped, captured here, because currentVO may be a different one
    // by then.
    auto accepted = kit::weakly(sharedAs<CircleListCell>(), [post](CircleListCell& self) {
        if (auto target = self.delegate.lock()) {
            target->clickCollectButton(post);
        }
    });
    PortAPI::collectRequest(requestSender(), post->circleId, collected, accepted,
                            [post, collected](const PortAPI::Failure& failure) {
                                // Puts back the state from before the tap, then notifies so that
                                // views of this post can redraw.
                                post->collected = collected ? 1 : 0;
                                // A refusal has shown the server's message; a lost exchange is told here.
                                if (failure.error || !failure.value.isText()) {
                                    kit::ToastCenter::defaultCenter().addToast(std::string(kCollectFailed));
                                }
                                kit::NotificationCenter::defaultCenter().post(kCircleInfoChangedNotify, post);
                            });
}

void CircleListCell::clickReport() {
    // No server operation carries a report of a circle post, so nothing can be claimed as sent.
    kit::ToastCenter::defaultCenter().addToast(std::string(kReportFailed));
}

// Does nothing without a post or once the delegate is gone. The locked pointer keeps the delegate
// alive for the length of the call.
void CircleListCell::clickHead() {
    if (auto target = delegate.lock(); target && currentVO) {
        target->clickHeadButton(currentVO);
    }
}

// Leaves the deletion to the delegate; neither the record nor the row changes here.
void CircleListCell::clickDelete() {
    if (auto target = delegate.lock(); target && currentVO) {
        target->clickDeleteButton(currentVO);
    }
}

void CircleListCell::clickMessageButton() {
    if (auto target = delegate.lock(); target && currentVO) {
        target->clickMessageButton(currentVO);
    }
}

} // namespace pellak
