/*
 * Shows a club's people as hand-placed tiles inside a single table row, with a normal and an edit
 * mode. topModel and positionModel have to be in place before setNormalModel, because its
 * reloadData throws the old views away and builds new ones from all three; layoutSubviews then
 * gives them their frames. Those frames and heightFor use the same size helpers, so the row's
 * height and its contents agree. Taps go from a tile to the grid and on to the grid's own
 * delegate, with position changes checked against the club record on the way. The same record
 * decides which button shows and can end edit mode.
 */
#include "org/OrgMemberGrid.h"

#include "kit/foundation/Format.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ToastCenter.h"
#include "org/OrgCommon.h"
#include "org/OrgInfoRecords.h"
#include "org/OrgModels.h"
#include "widgets/ImageView+WebCache.h"

#include <algorithm>
#include <cmath>

namespace pellak {

namespace {

constexpr double kTilesPerLine = 5;
constexpr double kTileInset = 10;
constexpr double kTileSpacing = 10;
constexpr double kTileLineSpacing = 20;
// Tile width divided by tile height.
constexpr double kTileAspect = 0.6;
constexpr double kGridHeaderHeight = 44;
constexpr double kSectionHeadingHeight = 24;

// What is left after both insets and the four gaps is split among five tiles and rounded down, so
// a line cannot come out wider than the row. At 375 points: (375 - 20 - 40) / 5 = 63.
double tileWidth(double width) {
    return std::floor((width - 2 * kTileInset - (kTilesPerLine - 1) * kTileSpacing) / kTilesPerLine);
}

// Line spacing counts between lines only, and the bottom inset is added once there is a line.
// Seven tiles at width 375 need ceil(7 / 5) = 2 lines of 63 / 0.6 = 105 points: 24 + 210 + 20 + 10
// = 264. An empty section still takes the 24 points of its heading.
double sectionHeight(std::size_t count, double width) {
    const double lines = std::ceil(static_cast<double>(count) / kTilesPerLine);
    const double tile = tileWidth(width) / kTileAspect;
    return kSectionHeadingHeight +
           (lines > 0 ? lines * tile + (lines - 1) * kTileLineSpacing + kTileInset : 0);
}

std::string ownUserId() {
    return std::to_string(orgStoredInteger("userIdNumber"));
}

} // namespace

// ---- Tiles -------------------------------------------------------------------------------------

void CollectionNormalCell::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kit::Color::whiteColor());
    headerImage = kit::create<kit::ImageView>(kit::Rect());
    headerImage->setClipsToBounds(true);
    headerImage->userInteractionEnabled = true;
    addSubview(headerImage);
    nameLabel = kit::create<kit::Label>(kit::Rect());
    nameLabel->setFont(kit::Font::systemFont(12));
    nameLabel->setTextAlignment(kit::TextAlignment::Center);
    nameLabel->setTextColor(orgHex("#333333"));
    orgFitLabel(nameLabel);
    addSubview(nameLabel);
    levelBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    levelBtn->setTitleColor(orgHex("#32CBBA"));
    levelBtn->titleLabel()->setFont(kit::Font::systemFont(11));
    orgFitLabel(levelBtn->titleLabel());
    addSubview(levelBtn);
    // The member is looked up when the tap comes, so the record can be set after this wiring. If
    // the delegate is gone, the tap does nothing.
    headerImage->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(
        kit::weakly(sharedAs<CollectionNormalCell>(), [](CollectionNormalCell& me, kit::GestureRecognizer&) {
            if (auto host = me.delegate.lock()) {
                const kit::Value info = me.memberInfo();
                host->headerPicClicked(me.userId(), info["header"].stringValue(), me.userName(),
                                       info["sex"].stringValue());
            }
        })));
}

void CollectionNormalCell::layoutSubviews() {
    kit::View::layoutSubviews();
    const double width = bounds().width();
    // The picture keeps three points free on either side and stops growing at 50. A corner radius
    // of half its side, with the clipping set in didCreate, makes it round. In a tile 63 wide it
    // is 50 wide and starts at x = 6.5.
    const double side = std::min(width - 6, 50.0);
    headerImage->setFrame(kit::Rect((width - side) / 2, 4, side, side));
    headerImage->layer.cornerRadius = side / 2;
    nameLabel->setFrame(kit::Rect(0, side + 8, width, 18));
    levelBtn->setFrame(kit::Rect(0, side + 28, width, 18));
}

// Null is accepted: it replaces the stored record but leaves the views as they are, and an officer
// tile's accessors then return empty values.
void CollectionNormalCell::setTopModel(const std::shared_ptr<OrgDetailInfoTopLevelModel>& record) {
    topModel_ = record;
    if (record) {
        fill(record->header, record->name, record->position);
    }
}

void CollectionNormalCell::setNormalModel(const std::shared_ptr<OrgDetailInfoNormalLevelModel>& record) {
    normalModel_ = record;
    if (record) {
        fill(record->header, record->name, record->position);
    }
}

void CollectionNormalCell::fill(const std::optional<std::string>& header,
                                const std::optional<std::string>& name,
                                const std::optional<std::string>& position) {
    // The placeholder covers a missing or empty address. Name and position are written even when
    // missing, so no text of an earlier record stays on the tile.
    const auto placeholder = kit::Image::named(kOrgHeadPlaceholder);
    if (header && !header->empty()) {
        WebCache::setImageWithURL(headerImage, *header, placeholder);
    } else {
        headerImage->setImage(placeholder);
    }
    nameLabel->setText(name.value_or(""));
    levelBtn->setTitle(position.value_or(""));
}

// cellType picks the record, whichever pointer is set, so it has to match the setter that was
// used: an officer's record on a tile left at the default 2 reads as empty. userName and
// memberInfo follow the same rule.
std::string CollectionNormalCell::userId() const {
    if (cellType == 1) {
        return topModel_ ? topModel_->userId.value_or("") : std::string();
    }
    return normalModel_ ? normalModel_->userId.value_or("") : std::string();
}

std::string CollectionNormalCell::userName() const {
    if (cellType == 1) {
        return topModel_ ? topModel_->name.value_or("") : std::string();
    }
    return normalModel_ ? normalModel_->name.value_or("") : std::string();
}

kit::Value CollectionNormalCell::memberInfo() const {
    if (cellType == 1) {
        return topModel_ ? kit::Value(topModel_->toDictionary()) : kit::Value();
    }
    return normalModel_ ? kit::Value(normalModel_->toDictionary()) : kit::Value();
}

void CollectionEditCell::didCreate() {
    // The base call has to come first, because it creates the picture and the position button
    // changed below.
    CollectionNormalCell::didCreate();
    // The base class has put its tap handler on the picture; without touches an edit tile does not
    // open the member's card.
    headerImage->userInteractionEnabled = false;
    levelBtn->layer.borderWidth = 1;
    levelBtn->layer.borderColor = orgHex("#32CBBA");
    levelBtn->layer.cornerRadius = 3;
    deleteBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    deleteBtn->setTitle(std::string("×"));
    deleteBtn->setTitleColor(kit::Color::whiteColor());
    deleteBtn->setBackgroundColor(orgHex("#FD5056"));
    deleteBtn->titleLabel()->setFont(kit::Font::systemFont(12));
    addSubview(deleteBtn);
    // positionModel is read at the tap, so it can be filled in after the tile is created, as
    // reloadData does.
    levelBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<CollectionEditCell>(), [](CollectionEditCell& me, kit::Control&) {
            if (auto host = me.editDelegate.lock()) {
                host->levelBtnAction(me, me.positionModel);
            }
        }));
    deleteBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<CollectionEditCell>(), [](CollectionEditCell& me, kit::Control&) {
            if (auto host = me.editDelegate.lock()) {
                host->deleteBtnAction(me);
            }
        }));
}

void CollectionEditCell::layoutSubviews() {
    CollectionNormalCell::layoutSubviews();
    deleteBtn->setFrame(kit::Rect(bounds().width() - 18, 0, 18, 18));
    deleteBtn->layer.cornerRadius = 9;
}

// ---- The grid ----------------------------------------------------------------------------------

InfoSecondCell::InfoSecondCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kReuseId) {}

void InfoSecondCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    setBackgroundColor(kit::Color::whiteColor());
    contentView()->setBackgroundColor(kit::Color::whiteColor());
    groupMemLine = kit::create<kit::View>(kit::Rect(12, 14, 3, 16));
    groupMemLine->setBackgroundColor(orgHex("#32CBBA"));
    contentView()->addSubview(groupMemLine);
    titleLabel = kit::create<kit::Label>(kit::Rect(20, 10, 200, 24));
    titleLabel->setFont(kit::Font::systemFont(14));
    titleLabel->setTextColor(orgHex("#999999"));
    contentView()->addSubview(titleLabel);
    auto button = [this](const char* title) {
        auto made = kit::create<kit::Button>(kit::ButtonType::Custom);
        made->setTitle(std::string(title));
        made->setTitleColor(orgHex("#32CBBA"));
        made->titleLabel()->setFont(kit::Font::systemFont(14));
        contentView()->addSubview(made);
        return made;
    };
    editButton = button("编辑");
    saveButton = button("保存");
    editButton->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<InfoSecondCell>(),
                                      [](InfoSecondCell& me, kit::Control&) { me.editButtonClicked(); }));
    saveButton->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<InfoSecondCell>(),
                                      [](InfoSecondCell& me, kit::Control&) { me.saveButtonClicked(); }));
    cellType = 1;
    // No club is set at this point, which counts as an outsider, so both buttons start hidden. The
    // call needs both buttons to exist.
    applyButtonRule();
}

void InfoSecondCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    // The two buttons share one place; applyButtonRule lets at most one of them show.
    editButton->setFrame(kit::Rect(width - 65, 8, 50, 28));
    saveButton->setFrame(kit::Rect(width - 65, 8, 50, 28));
    const double tile = tileWidth(width);
    double y = kGridHeaderHeight;
    std::size_t heading = 0;
    std::size_t next = 0;
    // The sections come in the order in which reloadData filled tiles_, and next runs on across
    // both, while i starts again so that the members begin on a line of their own.
    for (const std::size_t count : {topModel.size(), normalModel_.size()}) {
        if (heading < headings_.size()) {
            headings_[heading++]->setFrame(kit::Rect(15, y, 120, kSectionHeadingHeight));
        }
        const double top = y + kSectionHeadingHeight;
        // topModel is public and can change before the next reloadData, so a count may exceed the
        // tiles built; the second test keeps the index inside tiles_.
        for (std::size_t i = 0; i < count && next < tiles_.size(); ++i, ++next) {
            const double column = static_cast<double>(i % 5);
            const double line = std::floor(static_cast<double>(i) / kTilesPerLine);
            tiles_[next]->setFrame(kit::Rect(kTileInset + column * (tile + kTileSpacing),
                                             top + line * (tile / kTileAspect + kTileLineSpacing), tile,
                                             tile / kTileAspect));
        }
        y += sectionHeight(count, width);
    }
}

// Pass the content view's width, since layoutSubviews measures with that. Seven officers and no
// members at 375 points need 44 + 264 + 24 + 10 = 342.
double InfoSecondCell::heightFor(std::size_t officers, std::size_t members, double width) {
    return kGridHeaderHeight + sectionHeight(officers, width) + sectionHeight(members, width) + kTileInset;
}

void InfoSecondCell::setNormalModel(std::vector<std::shared_ptr<OrgDetailInfoNormalLevelModel>> members) {
    normalModel_ = std::move(members);
    reloadData();
}

// A null record counts as an outsider. While the new role may still edit, the mode and the tiles
// stay as they are; levelBtnAction reads the record at each tap, so the tiles need no rebuilding
// for a changed role.
void InfoSecondCell::setOrgModel(const std::shared_ptr<OrgDetailVCModel>& record) {
    orgModel_ = record;
    // Someone who may no longer edit is not left in edit mode.
    if (!orgRoleIsOfficer(orgRoleOf(orgModel_)) && cellType == 2) {
        cellType = 1;
        reloadData();
    }
    applyButtonRule();
}

// Has to run after each change of cellType or orgModel_, the two values it reads.
void InfoSecondCell::applyButtonRule() {
    const bool officer = orgRoleIsOfficer(orgRoleOf(orgModel_));
    editButton->setHidden(!officer || cellType == 2);
    saveButton->setHidden(!officer || cellType != 2);
}

// The mode changes first because both calls below read it: one swaps the buttons, the other builds
// edit tiles. saveButtonClicked goes back in the same order.
void InfoSecondCell::editButtonClicked() {
    cellType = 2;
    applyButtonRule();
    reloadData();
}

void InfoSecondCell::saveButtonClicked() {
    cellType = 1;
    applyButtonRule();
    // Every change went to the server when it was made.
    kit::ToastCenter::defaultCenter().addToast(std::string(kOrgInfoSaved));
    reloadData();
}

// Tiles are replaced, not refilled, so a tile handed to the delegate earlier is no longer part of
// the grid after this call.
void InfoSecondCell::reloadData() {
    // The views have to leave the content view before the vectors are cleared, or the old tiles
    // would stay visible with nothing here left to remove them.
    for (const auto& view : headings_) {
        view->removeFromSuperview();
    }
    for (const auto& view : tiles_) {
        view->removeFromSuperview();
    }
    headings_.clear();
    tiles_.clear();
    titleLabel->setText(
        kit::format("社团成员（%ld人）", static_cast<long>(topModel.size() + normalModel_.size())));
    auto self = sharedAs<InfoSecondCell>();
    const bool editing = cellType == 2;
    // The loops below see only the base type, so what an edit tile needs beyond it is set here. It
    // takes the positions at this moment; a new positionModel on the grid reaches the tiles with
    // the next reload.
    auto make = [&]() -> std::shared_ptr<CollectionNormalCell> {
        if (editing) {
            auto tile = kit::create<CollectionEditCell>();
            tile->positionModel = positionModel;
            tile->editDelegate = std::static_pointer_cast<CollectionEditCellDelegate>(self);
            return tile;
        }
        return kit::create<CollectionNormalCell>();
    };
    // Both headings are made even for an empty section, matching the 24 points sectionHeight
    // reserves for it.
    for (const char* title : {"干部", "成员"}) {
        auto heading = kit::create<kit::Label>(kit::Rect());
        heading->setText(std::string(title));
        heading->setFont(kit::Font::systemFont(12));
        heading->setTextColor(orgHex("#999999"));
        contentView()->addSubview(heading);
        headings_.push_back(heading);
    }
    for (const auto& officer : topModel) {
        auto tile = make();
        // On a tile, 1 and 2 mean officer and member; on the grid the same numbers mean normal and
        // edit mode.
        tile->cellType = 1;
        tile->setTopModel(officer);
        tile->delegate = std::static_pointer_cast<CollectionNormalCellDelegate>(self);
        contentView()->addSubview(tile);
        tiles_.push_back(tile);
    }
    for (const auto& member : normalModel_) {
        auto tile = make();
        tile->cellType = 2;
        tile->setNormalModel(member);
        tile->delegate = std::static_pointer_cast<CollectionNormalCellDelegate>(self);
        contentView()->addSubview(tile);
        tiles_.push_back(tile);
    }
    // The new views have no frames until layoutSubviews runs.
    setNeedsLayout();
}

void InfoSecondCell::headerPicClicked(const std::string& userId, const std::string& header,
                                      const std::string& name, const std::string& sex) {
    if (auto host = delegate.lock()) {
        host->headerClicked(userId, header, name, sex);
    }
}

void InfoSecondCell::levelBtnAction(CollectionEditCell& tile, const kit::Value& positions) {
    // orgRoleOf puts "1" and "2" together as Officer, so the raw role text is needed below to tell
    // them apart.
    const OrgRole role = orgRoleOf(orgModel_);
    if (role != OrgRole::Head) {
        // Only "1" besides the head changes positions, and never on its own officer tile.
        if (!orgModel_ || orgModel_->roleText() != "1") {
            return;
        }
        // For role "1" with stored id 42, the officer tile of user "42" ignores the tap, while
        // other tiles go on to the delegate.
        if (tile.cellType == 1 && tile.userId() == ownUserId()) {
            return;
        }
    }
    if (auto host = delegate.lock()) {
        host->choseLevelBtnAction(tile, positions);
    }
}

// Every edit tile's tap is passed on; the finer rule for positions does not apply to deleting.
void InfoSecondCell::deleteBtnAction(CollectionEditCell& tile) {
    if (auto host = delegate.lock()) {
        host->deletePersonBtnAction(tile);
    }
}

} // namespace pellak
