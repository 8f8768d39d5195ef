/*
 * Shows a club's activities as a paged table, with a strip of pin and delete buttons under each
 * row when the user is an officer of the club. A PagedList fetches the pages; on its reload
 * showRows turns the rows into the records the table reads, and the cells fill their labels from
 * those. Button taps travel from the cell to the tab through a weak delegate: the tab sends a pin
 * itself and hands a deletion to its own delegate. The club id and model have to be set before
 * loadCellData, as the request and the kind of row depend on them. The file also holds the
 * latest-news row, which shares the base layout and adds a source line and a badge.
 */
#include "org/ActivityTableView.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ToastCenter.h"
#include "net/WebTools.h"
#include "org/OrgCommon.h"
#include "org/OrgDetailTopView.h"
#include "org/OrgModels.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/PagedList.h"

#include <algorithm>

namespace pellak {

namespace {

constexpr const char* kActivityOfficerRowId = "DetailActivityCellId";
constexpr const char* kActivityDisplayRowId = "DetailActivityDispalyCellId";
constexpr const char* kActivityPublishHint = "发布社团活动请在电脑上进行登录操作";
constexpr const char* kPinFailed = "操作失败";

std::shared_ptr<kit::Label> activityRowLabel(double size, const char* colour) {
    auto label = kit::create<kit::Label>();
    label->setFont(kit::Font::systemFont(size));
    label->setTextColor(orgHex(colour));
    orgFitLabel(label);
    return label;
}

} // namespace

// ---- Rows --------------------------------------------------------------------------------------

void OrgActivityRow::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    setBackgroundColor(orgHex("#E7E7E7"));
    contentView()->setBackgroundColor(kit::Color::whiteColor());
    topSpaceLine = kit::create<kit::View>();
    topSpaceLine->setBackgroundColor(orgHex("#E7E7E7"));
    contentView()->addSubview(topSpaceLine);
    leftImage = kit::create<kit::ImageView>();
    leftImage->setClipsToBounds(true);
    leftImage->contentMode = kit::ContentMode::ScaleAspectFill;
    contentView()->addSubview(leftImage);
    cornerImage = kit::create<kit::ImageView>();
    cornerImage->setHidden(true);
    contentView()->addSubview(cornerImage);
    describeLabel = activityRowLabel(15, "#333333");
    contentView()->addSubview(describeLabel);
    topLine = kit::create<kit::View>();
    topLine->setBackgroundColor(orgHex("#E7E7E7"));
    contentView()->addSubview(topLine);
    // The order here is the order of places on the line, and layoutSubviews and the fill methods
    // address the tags by index. The last two share a colour, so a volunteer text moved into the
    // vote's place looks the same there.
    for (const char* colour : {"#6DF2EF", "#FD9379", "#F7C645", "#49D5A2", "#49D5A2"}) {
        auto tag = activityRowLabel(10, "#FFFFFF");
        tag->setBackgroundColor(orgHex(colour));
        tag->setTextAlignment(kit::TextAlignment::Center);
        tag->layer.cornerRadius = 4;
        tag->setClipsToBounds(true);
        contentView()->addSubview(tag);
        tags.push_back(tag);
    }
    activityTypeLabel = tags[0];
    activityOriginzerLabel = tags[1];
    activityOnlineNameLabel = tags[2];
    activityVoteNameLabel = tags[3];
    activityVolunterNameLabel = tags[4];
    activityHintLabel = activityRowLabel(12, "#999999");
    activityTime = activityRowLabel(12, "#999999");
    activityAddrLabel = activityRowLabel(12, "#999999");
    activityWatchNumLabel = activityRowLabel(12, "#999999");
    activityCommentLabel = activityRowLabel(12, "#999999");
    for (const auto& label :
         {activityHintLabel, activityTime, activityAddrLabel, activityWatchNumLabel, activityCommentLabel}) {
        contentView()->addSubview(label);
    }
}

void OrgActivityRow::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    // Everything below the grey gap is placed from topSpace, so a row with a gap of 5 has its
    // content 5 points lower than one with none, within the same row height.
    const double top = topSpace;
    topSpaceLine->setFrame(kit::Rect(0, 0, width, top));
    topLine->setFrame(kit::Rect(0, top, width, 1));
    leftImage->setFrame(kit::Rect(10, top + 14, 110, 110));
    cornerImage->setFrame(kit::Rect(10, top + 14, 30, 30));
    describeLabel->setFrame(kit::Rect(130, top + 14, width - 140, 20));
    // Each tag has its own place, hidden or not, so an empty one leaves its place empty and moves no
    // other: the organiser (a club's name) two shares of the line, the others one each; a text
    // longer than its place shrinks.
    constexpr double kShares[] = {1, 2, 1, 1, 1};
    constexpr double kGap = 4;
    // The 6 is the sum of kShares and the 140 is the left edge of 130 plus a margin of 10. At a
    // width of 375 a share is (375 - 140 - 16) / 6 = 36.5, so the tags start at 130, 170.5, 247.5,
    // 288 and 328.5 and the last ends at 365. The max keeps widths from going negative before the
    // row has its real size.
    const double share = std::max(0.0, width - 140 - kGap * 4) / 6;
    double x = 130;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const double tagWidth = share * kShares[i];
        tags[i]->setFrame(kit::Rect(x, top + 40, tagWidth, 16));
        x += tagWidth + kGap;
    }
    activityHintLabel->setFrame(kit::Rect(130, top + 62, width - 140, 15));
    activityTime->setFrame(kit::Rect(130, top + 80, width - 140, 15));
    activityAddrLabel->setFrame(kit::Rect(130, top + 98, width - 140, 15));
    activityWatchNumLabel->setFrame(kit::Rect(130, top + 134, 90, 15));
    activityCommentLabel->setFrame(kit::Rect(width - 100, top + 134, 90, 15));
}

namespace {

// A tag's text: an empty text hides the tag; a field the reply left out shows it with no text.
void showTag(kit::Label& tag, const std::optional<std::string>& text) {
    tag.setText(text.value_or(""));
    // Set both ways on each fill, as a reused row may arrive with the tag hidden by its last
    // record.
    tag.setHidden(text && text->empty());
}

} // namespace

// Fills what the two kinds of record have in common. The headline, the first two tags, the source
// line, the badge and the comment count are left to the caller, which must set them on each fill
// or a reused row keeps the old ones.
void OrgActivityRow::fillCommon(const std::optional<std::string>& picture,
                                const std::optional<std::string>& online,
                                const std::optional<std::string>& vote,
                                const std::optional<std::string>& volunteer,
                                const std::optional<std::string>& time,
                                const std::optional<std::string>& place,
                                const std::optional<std::string>& browse) {
    WebCache::setImageWithURL(leftImage, picture.value_or(""), kit::Image::named(kOrgDefaultPicture));
    showTag(*tags[2], online);
    // The vote and volunteer tags fill from the left: a volunteer text alone takes the vote's place.
    const bool noVote = vote && vote->empty();
    // Only an empty text counts as none; a missing one does not. With vote "" and volunteer "A",
    // the fourth tag shows "A" and the fifth is hidden; with vote "B" and volunteer "", the fourth
    // shows "B" and showTag hides the fifth; with both empty, both are hidden.
    const bool noVolunteer = volunteer && volunteer->empty();
    if (noVote && !noVolunteer) {
        showTag(*tags[3], volunteer);
        tags[4]->setHidden(true);
    } else {
        showTag(*tags[3], vote);
        if (noVote) {
            tags[4]->setHidden(true);
        } else {
            showTag(*tags[4], volunteer);
        }
    }
    activityTime->setText(kit::format("%@", kit::Value(time.value_or(""))));
    // An empty place is shown as the word for none, while a place the reply left out leaves the
    // label blank.
    activityAddrLabel->setText(place && place->empty() ? std::string("无") : place.value_or(""));
    activityWatchNumLabel->setText(kit::format("%@人浏览", kit::Value(browse.value_or(""))));
    // The table sets topSpace just before the model, so this request also covers a reused row
    // whose gap has changed.
    setNeedsLayout();
}

void LatestNewsCell::didCreate() {
    OrgActivityRow::didCreate();
    bottomLine = kit::create<kit::View>();
    bottomLine->setBackgroundColor(orgHex("#F2F2F2"));
    contentView()->addSubview(bottomLine);
}

void LatestNewsCell::layoutSubviews() {
    OrgActivityRow::layoutSubviews();
    const auto bounds = contentView()->bounds();
    bottomLine->setFrame(kit::Rect(0, bounds.height() - 1, bounds.width(), 1));
}

// A null record replaces the kept one but returns before any view is touched, so the labels stay
// as they were.
void LatestNewsCell::setLatestNewsModel(const std::shared_ptr<SchoolOrgLatestNewsModel>& record) {
    record_ = record;
    if (!record) {
        return;
    }
    fillCommon(record->listImage, record->online, record->vote, record->volunteer, record->time,
               record->place, record->browse);
    // These three are shown even when their text is empty, unlike in
    // ActivityDisplayCell::setModel, which may hide them.
    for (const auto& [label, text] :
         {std::pair{describeLabel, record->title}, std::pair{tags[0], record->type},
          std::pair{tags[1], record->sponsor}}) {
        label->setText(text.value_or(""));
        label->setHidden(false);
    }
    activityHintLabel->setText(kit::format("来自:%@", kit::Value(record->comefrom.value_or(""))));
    activityHintLabel->setHidden(false);
    activityCommentLabel->setText(record->comments.value_or(""));
    const std::string belongs = record->belongs.value_or("");
    // The comparison is by exact text: "1", "2" and "3" have a badge, and a missing or different
    // value hides the corner picture and clears its image, so none is left over from the row's
    // last record.
    const char* badge = belongs == "1"   ? "mezuzhi@2x.png"
                        : belongs == "2" ? "meshetuan@2x.png"
                        : belongs == "3" ? "biaoqian@2x.png"
                                         : nullptr;
    cornerImage->setHidden(badge == nullptr);
    cornerImage->setImage(badge ? kit::Image::named(badge) : nullptr);
}

void ActivityDisplayCell::setModel(const std::shared_ptr<OrgActivityModel>& record) {
    record_ = record;
    if (!record) {
        return;
    }
    fillCommon(record->listImage, record->online, record->vote, record->volunteer, record->time,
               record->place, record->browse);
    // A club's activity row shows no source line and no badge.
    activityHintLabel->setHidden(true);
    cornerImage->setHidden(true);
    // The comment count is a number in this record, whereas the latest-news record brings it as
    // text.
    activityCommentLabel->setText(kit::format("%ld", kit::Value(record->comments)));
    for (const auto& [label, text] :
         {std::pair{describeLabel, record->title}, std::pair{tags[0], record->type},
          std::pair{tags[1], record->sponsor}}) {
        label->setText(text.value_or(""));
        // An empty text hides its label only if hidesEmptyHeadline() agrees; a missing text leaves
        // the label visible and blank. The result is assigned either way, which brings back a
        // label hidden for the previous record.
        label->setHidden(hidesEmptyHeadline() && text && text->empty());
    }
}

ActivityCell::ActivityCell(const std::string& reuseIdentifier)
    : ActivityDisplayCell(kit::TableViewCellStyle::Default, reuseIdentifier) {}

void ActivityCell::didCreate() {
    ActivityDisplayCell::didCreate();
    bottomView = kit::create<kit::View>();
    bottomView->setBackgroundColor(kit::Color::whiteColor());
    contentView()->addSubview(bottomView);
    auto make = [&](const char* title, bool left) {
        auto button = kit::create<kit::Button>(kit::ButtonType::Custom);
        button->setTitle(std::string(title));
        button->titleLabel()->setFont(kit::Font::systemFont(14));
        button->setTitleColor(orgHex(left ? "#32CBBA" : "#FD5056"));
        // The cell holds the button through its view tree and the button holds this action, so the
        // action refers to the cell weakly; a strong reference would keep both alive for good.
        button->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<ActivityCell>(), [left](ActivityCell& me, kit::Control&) {
                              left ? me.leftBtnClicked() : me.rightBtnClicked();
                          }));
        bottomView->addSubview(button);
        return button;
    };
    dingBtn = make("置顶", true);
    deleteBtn = make("删除", false);
    spaceHView = kit::create<kit::View>();
    spaceVView = kit::create<kit::View>();
    for (const auto& line : {spaceHView, spaceVView}) {
        line->setBackgroundColor(orgHex("#F2F2F2"));
        bottomView->addSubview(line);
    }
}

void ActivityCell::layoutSubviews() {
    ActivityDisplayCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double bottom = contentView()->bounds().height();
    // The strip is measured from the bottom of the row, so it stays clear of the content above
    // only while officer rows are 40 points taller than the others (see heightForRowAtIndexPath).
    bottomView->setFrame(kit::Rect(0, bottom - 40, width, 40));
    spaceHView->setFrame(kit::Rect(0, 0, width, 1));
    dingBtn->setFrame(kit::Rect(0, 1, width / 2, 39));
    spaceVView->setFrame(kit::Rect(width / 2, 8, 1, 24));
    // Starts one point past the middle to leave room for the dividing line: at a width of 375 the
    // left button ends at 187.5, the line takes one point and this button runs from 188.5 to 375.
    deleteBtn->setFrame(kit::Rect(width / 2 + 1, 1, width / 2 - 1, 39));
}

void ActivityCell::leftBtnClicked() {
    // The delegate is weak: once the tab is gone, a tap does nothing.
    if (auto host = delegate.lock()) {
        host->leftBtnAction(sharedAs<ActivityCell>());
    }
}

void ActivityCell::rightBtnClicked() {
    if (auto host = delegate.lock()) {
        host->rightBtnAction(sharedAs<ActivityCell>());
    }
}

// ---- The tab -----------------------------------------------------------------------------------

std::shared_ptr<ActivityTableView> ActivityTableView::activityTableView() {
    // The height of 300 is just a starting value; layoutSubviews fits the table to whatever bounds
    // the owner gives the view.
    return kit::create<ActivityTableView>(kit::Rect(0, 0, orgScreenWidth(), 300));
}

void ActivityTableView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(orgHex("#E7E7E7"));
    tableView = kit::create<kit::RefreshTableView>(bounds(), kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(orgHex("#E7E7E7"));
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    auto self = sharedAs<ActivityTableView>();
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    // The pull handlers use list_, which is made further down in makeList; that works because they
    // run on a later pull and not during this setup.
    onListPulls(
        *tableView, self, [](ActivityTableView& me) { me.loadCellData(); },
        [](ActivityTableView& me) { me.loadMoreCellData(); });
    addSubview(tableView);
    // Has to come after the table is created, since makeList binds the list to it.
    makeList();
    emptyHint()->setHidden(true);
}

// Builds the hint on the first call and reuses it afterwards. Each call passes it to addSubview,
// so callers need not add it themselves.
std::shared_ptr<EmptyHintView> ActivityTableView::emptyHint() {
    if (!emptyHint_) {
        emptyHint_ = EmptyHintView::emptyHintView();
    }
    addSubview(emptyHint_);
    return emptyHint_;
}

void ActivityTableView::layoutSubviews() {
    kit::View::layoutSubviews();
    tableView->setFrame(kit::Rect(0, 0, bounds().width(), bounds().height()));
    // Tests the field instead of calling emptyHint(), which would create the hint and add a
    // subview in the middle of layout.
    if (emptyHint_) {
        emptyHint_->setFrame(kit::Rect((orgScreenWidth() - 140) / 2, (bounds().height() - 60) / 2, 140, 60));
    }
}

// Worked out from orgModel at each call, and both the class of a row and its height depend on it.
// After orgModel changes the table must be reloaded, or rows on screen keep the old kind.
bool ActivityTableView::officer() const {
    return orgRoleIsOfficer(orgRoleOf(orgModel));
}

void ActivityTableView::makeList() {
    PagedListSpec spec;
    spec.route = OrgRoutes::kInfoActList;
    spec.rowsPath = {"data"};
    spec.sendFirstPage = true;
    spec.pageSize = 10;
    spec.idKey = "activityId";
    spec.changeRefusedText = kPinFailed;
    spec.changeFailedText = kPinFailed;
    list_ = kit::create<PagedList>(std::move(spec));
    list_->send = pagedSendThrough(&OriginizationWebTool::Org_GetRequest);
    // Org_GetRequest leaves userId to its caller, so it is set here along with the school. The
    // second argument is ignored: all requests of the list get the same three fields.
    list_->decorate = [](kit::Dictionary& params, bool) {
        orgSetStored(params, "userId", "userIdNumber");
        orgSetStored(params, "schoolId", "userSchoolId");
        params.set("type", kit::Value(3));
    };
    bindPagedTable(list_->view, tableView);
    // The tab owns the list and the list keeps this block, so the tab is bound weakly to avoid a
    // cycle.
    list_->view.reload = kit::weakly(sharedAs<ActivityTableView>(), &ActivityTableView::showRows);
    // The tab has no screen of its own: its texts (a pin that failed) are the app's toasts.
    list_->view.toast = [](const std::string& text) { kit::ToastCenter::defaultCenter().addToast(text); };
}

// The table's data methods read activityModel and not the list, so the records are replaced and
// the table reloaded in one step; otherwise the row count and the rows could disagree.
void ActivityTableView::showRows() {
    activityModel = OrgActivityModel::listFromArray(kit::Value(kit::Array(list_->rows())));
    tableView->reloadData();
}

void ActivityTableView::loadCellData() {
    // The club id is copied into the list at each first load. A changed clubId therefore takes
    // effect here and not in loadMoreCellData, which goes on with the club last loaded.
    list_->mutableSpec().fixedParams = kit::Dictionary{{"clubId", kit::Value(clubId)}};
    list_->loadFirst(false);
}

void ActivityTableView::loadMoreCellData() {
    list_->loadMore();
}

void ActivityTableView::pin(const std::shared_ptr<ActivityCell>& cell) {
    if (!cell || !cell->model()) {
        return;
    }
    // The host is told as soon as the button is tapped, before the request is sent, so this call
    // does not mean that the pin succeeded.
    if (auto host = delegate.lock()) {
        host->moveToTop(cell);
    }
    PagedList::Change change;
    change.route = OrgRoutes::kClubActTop;
    // The id is read now and not when the answer comes, as the cell may be showing another record
    // by then.
    change.params.set("activityId", kit::Value(cell->model()->activityId.value_or("")));
    const auto self = sharedAs<ActivityTableView>();
    change.applied = kit::weakly(self, [](ActivityTableView& me, const kit::Value& reply) {
        // A reply that counts as successful can still report that nothing was pinned: data of 1 or
        // more gives the success toast and reloads the list from its first page, so the new order
        // comes from the server, while 0 is treated like a refusal.
        if (reply["data"].integerValue() >= 1) {
            kit::ToastCenter::defaultCenter().addToast(std::string("操作成功"));
            me.loadCellData();
        } else {
            me.pinFailed();
        }
    });
    change.refused = kit::weakly(self, [](ActivityTableView& me, const kit::Value&) { me.pinFailed(); });
    // A pin answered after a newer list request is dropped: that request's answer shows the list.
    change.staleReloads = false;
    list_->change(std::move(change));
}

void ActivityTableView::pinFailed() {
    // Ends the table's refresh indicator too, as no reload follows a failed pin.
    tableView->endRefreshing();
    kit::ToastCenter::defaultCenter().addToast(std::string(kPinFailed));
}

void ActivityTableView::leftBtnAction(const std::shared_ptr<ActivityCell>& cell) {
    pin(cell);
}

// No request is sent and no row is removed here; the host carries out the deletion, and the row
// stays until the list is loaded again.
void ActivityTableView::rightBtnAction(const std::shared_ptr<ActivityCell>& cell) {
    if (auto host = delegate.lock()) {
        host->deleteActivity(cell);
    }
}

std::size_t ActivityTableView::numberOfRowsInSection(kit::TableView&, std::size_t) {
    // The hint is switched here because the table asks for the row count when it reloads, which
    // keeps the hint in step with activityModel.
    emptyHint()->setHidden(!activityModel.empty());
    return activityModel.size();
}

std::shared_ptr<kit::TableViewCell> ActivityTableView::cellForRowAtIndexPath(kit::TableView& table,
                                                                             const kit::IndexPath& path) {
    if (path.row >= activityModel.size()) {
        return nullptr;
    }
    // The first row has no gap while the hint header stands above it and 5 points once the hint is
    // closed; later rows have 5 in both cases.
    const double topSpace = path.row == 0 ? (isCancelClicked ? 5 : 0) : 5;
    if (!officer()) {
        auto row = std::dynamic_pointer_cast<ActivityDisplayCell>(
            table.dequeueReusableCellWithIdentifier(kActivityDisplayRowId));
        if (!row) {
            row = kit::create<ActivityDisplayCell>(kit::TableViewCellStyle::Default, kActivityDisplayRowId);
        }
        row->topSpace = topSpace;
        row->setModel(activityModel[path.row]);
        return row;
    }
    // Officer and plain rows are queued under separate ids. The cast gives null for an empty queue
    // or a cell of another class, and a new cell is made in either case.
    auto cell = std::dynamic_pointer_cast<ActivityCell>(
        table.dequeueReusableCellWithIdentifier(kActivityOfficerRowId));
    if (!cell) {
        cell = kit::create<ActivityCell>(kActivityOfficerRowId);
    }
    cell->delegate = std::static_pointer_cast<ActivityCellDelegate>(sharedAs<ActivityTableView>());
    cell->topSpace = topSpace;
    cell->setModel(activityModel[path.row]);
    return cell;
}

std::optional<double> ActivityTableView::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
    // The content ends at 149 points plus a gap of up to 5, which fits in 174; an officer's row
    // adds the 40 points of the button strip, giving 214.
    return officer() ? 214.0 : 174.0;
}

std::optional<double> ActivityTableView::heightForHeaderInSection(kit::TableView&, std::size_t) {
    // Must agree with viewForHeaderInSection: 17 points while the hint is open, and none once it
    // is closed and no view is returned.
    return isCancelClicked ? 0.0 : 17.0;
}

std::shared_ptr<kit::View> ActivityTableView::viewForHeaderInSection(kit::TableView&, std::size_t) {
    if (isCancelClicked) {
        return nullptr;
    }
    // A new hint is built each time the table asks, so its text and delegate are set on every
    // request.
    auto hint = TableViewTopHintView::tableViewTopHintView();
    hint->setFrame(kit::Rect(0, 0, orgScreenWidth(), 17));
    if (auto label = hint->hintLabel.lock()) {
        label->setText(std::string(kActivityPublishHint));
    }
    hint->delegate = std::static_pointer_cast<TableViewTopHintViewDelegate>(sharedAs<ActivityTableView>());
    return hint;
}

void ActivityTableView::hintCancelBtnAction() {
    // The reload makes the table ask again, and the flag then changes three answers: the header's
    // height, its view and the gap above the first row.
    isCancelClicked = true;
    tableView->reloadData();
}

void ActivityTableView::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    // The bound is checked as in cellForRowAtIndexPath, so a tap on a row that activityModel no
    // longer has is ignored. A record without an id opens the page with an empty one.
    if (path.row < activityModel.size()) {
        orgOpenActivityPage(orgScreenOf(sharedAs<kit::View>()),
                            activityModel[path.row]->activityId.value_or(""));
    }
}

} // namespace pellak
