/*
 * Runs two pop-up choice lists over a darkened screen, both drawn with the same ticked cell. The
 * position sheet only marks a touched row and sends the change to the server on confirmation; the
 * name list passes the touched name to its delegate and closes at once. In both, visibleArray runs
 * parallel to dataArray_ with "YES" or "NO" for each row, and the two must change together.
 * currentName has to be set before setDataArray, which works out the first tick from it. The data
 * may come before or after the view loads, since each side checks for the other.
 */
#include "orgadmin/MemberChoosers.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "net/Object+HttpWithSession.h"
#include "net/WebTools.h"
#include "org/OrgCommon.h"
#include "org/OrgDetialInfoEditView.h"
#include "orgadmin/ApplicantRecords.h"
#include "orgadmin/MemberRecords.h"
#include "widgets/MyMBProgressHUD.h"

#include <algorithm>

namespace pellak {

namespace {

kit::Color chooserHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// Numbers become text and any other kind of value becomes an empty string. An id of 7 is therefore
// sent as "7", and a missing name shows as an empty row.
std::string chooserText(const kit::Value& row, const char* key) {
    const kit::Value value = row[key];
    return value.isText() || value.isNumber() ? value.stringValue() : std::string();
}

} // namespace

// One choice with its tick (also the choice list of the information editing).
class OrgDetailInfoChoseCell : public kit::TableViewCell {
public:
    // The identifier must stay equal to the one makeChoseCell dequeues with, or no cell would ever
    // be reused.
    OrgDetailInfoChoseCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, "ChoseCellId") {}
    void didCreate() override {
        kit::TableViewCell::didCreate();
        selectionStyle = kit::TableViewCellSelectionStyle::None;
        titleLabel = kit::create<kit::Label>(kit::Rect());
        titleLabel->setFont(kit::Font::systemFont(15));
        contentView()->addSubview(titleLabel);
        checkImage = kit::create<kit::ImageView>(kit::Rect());
        checkImage->setImage(kit::Image::named("gouxuan_2x_"));
        contentView()->addSubview(checkImage);
    }
    void layoutSubviews() override {
        kit::TableViewCell::layoutSubviews();
        const auto bounds = contentView()->bounds();
        // The title ends 35 points before the right edge and the tick starts 30 before it, so they
        // never overlap. At a width of 169 the title spans 15 to 134 and the tick 139 to 155.
        titleLabel->setFrame(kit::Rect(15, 0, bounds.width() - 50, bounds.height()));
        checkImage->setFrame(kit::Rect(bounds.width() - 30, bounds.height() / 2 - 8, 16, 16));
    }
    // Sets colour and tick for both states, because a reused cell still carries the look of the
    // row it showed before.
    void fill(const std::string& text, bool ticked) {
        titleLabel->setText(text);
        titleLabel->setTextColor(ticked ? chooserHex("#32CBBA") : kit::Color::blackColor());
        checkImage->setHidden(!ticked);
    }
    std::shared_ptr<kit::Label> titleLabel;
    std::shared_ptr<kit::ImageView> checkImage;
};

namespace {

std::shared_ptr<kit::TableViewCell> makeChoseCell(kit::TableView& table, const std::string& text,
                                                  bool ticked) {
    auto cell = std::dynamic_pointer_cast<OrgDetailInfoChoseCell>(
        table.dequeueReusableCellWithIdentifier("ChoseCellId"));
    // Reached when the table has no spare cell, or one of another type, for which the cast gives
    // null.
    if (!cell) {
        cell = kit::create<OrgDetailInfoChoseCell>();
    }
    cell->fill(text, ticked);
    return cell;
}

} // namespace

// Rows that are not dictionaries are dropped from both vectors, so their indexes keep matching. A
// value that is not an array clears the list and also hides the row of buttons.
void OrgDetailInfoPositionController::setDataArray(const kit::Value& positions) {
    dataArray_.clear();
    visibleArray.clear();
    positionsSet_ = positions.isArray();
    if (auto rows = positions.array()) {
        for (const auto& row : *rows) {
            if (row.isDictionary()) {
                dataArray_.push_back(row);
                // This tick only shows the present position. chosedModel stays as it is, so a
                // ticked row does not count as picked until choose() runs.
                visibleArray.push_back(chooserText(row, "name") == currentName ? "YES" : "NO");
            }
        }
    }
    // Before viewDidLoad there is no table to size; viewDidLoad calls buildList itself and picks
    // up the rows stored here.
    if (tableView) {
        buildList();
    }
}

void OrgDetailInfoPositionController::viewDidLoad() {
    BSViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::colorWithWhite(0, 0.8));
    // A touch outside the list closes the sheet.
    auto outside = kit::create<kit::Button>(kit::ButtonType::Custom, view()->bounds());
    outside->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<OrgDetailInfoPositionController>(),
                    [](OrgDetailInfoPositionController& me, kit::Control&) { me.cancelBtnAction(); }));
    // Added before the table, so the table lies above it and touches on the list do not close the
    // sheet.
    view()->addSubview(outside);
    tableView = kit::create<kit::TableView>(kit::Rect(), kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(kit::Color::whiteColor());
    tableView->layer.cornerRadius = 5;
    tableView->setClipsToBounds(true);
    auto self = sharedAs<OrgDetailInfoPositionController>();
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    view()->addSubview(tableView);
    // One row of the two buttons for the sheet's life.
    buttonsCell_ = kit::create<OrgDetailInfoButtonsCell>();
    buttonsCell_->delegate = std::static_pointer_cast<OrgDetailInfoButtonsCellDelegate>(
        sharedAs<OrgDetailInfoPositionController>());
    cancelButton = buttonsCell_->cancelButton;
    confirmButton = buttonsCell_->confirmButton;
    buildList();
    // Escape gives up as 取消 does (which may be scrolled out of sight on a long list).
    kit::markOverlay(*view(), kit::weakly(sharedAs<OrgDetailInfoPositionController>(),
                                          &OrgDetailInfoPositionController::cancelBtnAction));
}

void OrgDetailInfoPositionController::buildList() {
    const auto bounds = view()->bounds();
    // Room for all positions, the row of buttons and a fifth of a row to spare: 3 positions ask
    // for 4.2 rows.
    const double wanted = (static_cast<double>(dataArray_.size()) + 1.2) * kRowHeight;
    const double top = bounds.height() / 2 - 100;
    // A long list scrolls inside the room below its top.
    const double height = std::min(wanted, std::max(kRowHeight * 2, bounds.height() - top - 20));
    tableView->setFrame(kit::Rect(bounds.width() / 2 - 84.5, top, 169, height));
    tableView->scrollEnabled = wanted > height;
    tableView->reloadData();
}

std::size_t OrgDetailInfoPositionController::numberOfRowsInSection(kit::TableView&, std::size_t) {
    // The extra row holds the buttons. An empty array still gives that one row, so the sheet can
    // be cancelled; before an array has been set there are no rows at all.
    return positionsSet_ ? dataArray_.size() + 1 : 0;
}

std::optional<double> OrgDetailInfoPositionController::heightForRowAtIndexPath(kit::TableView&,
                                                                               const kit::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<kit::TableViewCell>
OrgDetailInfoPositionController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    if (path.row < dataArray_.size()) {
        return makeChoseCell(table, chooserText(dataArray_[path.row], "name"),
                             visibleArray[path.row] == "YES");
    }
    return buttonsCell_;
}

void OrgDetailInfoPositionController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    // The row of buttons has the index dataArray_.size() and is no choice; its buttons report
    // through the cell's delegate.
    if (path.row < dataArray_.size()) {
        choose(path.row);
    }
}

// Moves the single tick and remembers the whole row, from which confirmBtnAction later reads id
// and level. Nothing is sent yet, so the choice can be changed any number of times.
void OrgDetailInfoPositionController::choose(std::size_t index) {
    if (index >= dataArray_.size()) {
        return;
    }
    std::fill(visibleArray.begin(), visibleArray.end(), std::string("NO"));
    visibleArray[index] = "YES";
    chosedModel = dataArray_[index];
    tableView->reloadData();
}

// Picks live only in this controller until they are confirmed, so closing is all it takes to give
// them up.
void OrgDetailInfoPositionController::cancelBtnAction() {
    dismissViewController(false);
}

// Builds the request from personInfo and the picked row, then leaves the sheet open unless the
// server reports a change. After a refusal or a failed request the pick is still there for another
// try.
void OrgDetailInfoPositionController::confirmBtnAction() {
    // A position not picked yet goes without its id and level: the server says what it makes of it.
    kit::Dictionary params;
    params.set("clubId", kit::Value(clubId));
    params.set("userId", kit::Value(chooserText(personInfo, "userId")));
    if (chosedModel) {
        params.set("positionId", kit::Value(chooserText(*chosedModel, "id")));
    }
    // Sent whether or not a position was picked; a person without this key sends an empty string.
    params.set("beforepId", kit::Value(chooserText(personInfo, "beforepId")));
    if (chosedModel) {
        params.set("clubLevel", kit::Value(chooserText(*chosedModel, "level")));
    }
    params.set(
        "schoolId",
        kit::Value(kit::UserDefaults::standard().stringForKey("userSchoolId").value_or(std::string())));
    params.set("push", kit::Value(ApplyPush::kMemberChanged));
    // Checked before the wait box appears: returning later would leave a box on screen that no
    // reply takes away.
    if (!isConnectNet(false)) {
        return;
    }
    MyMBProgressHUD::show(std::string(ApplyTexts::kWait));
    OriginizationWebTool::Org_GetRequest(
        HttpWithSession::routeServer() + ClubRoutes::kPositionEdit, kit::Value(std::move(params)),
        kit::weaklyAfter(
            [] { MyMBProgressHUD::hidden(); }, sharedAs<OrgDetailInfoPositionController>(),
            [](const std::shared_ptr<OrgDetailInfoPositionController>& me, const kit::Value& reply) {
                // Both conditions are needed: a reply without an error but with a data value of 0
                // is treated as refused, and the server's message is shown.
                if (orgErrorOf(reply) == 0 && reply["data"].integerValue() > 0) {
                    HUD::showToast(me, std::string(MemberTexts::kChanged));
                    // InfoTableView observes this note and loads its members again, so the grid
                    // shows the new position without a direct link between the two.
                    kit::NotificationCenter::defaultCenter().post(ClubNotes::kReloadInfoData);
                    me->dismissViewController(false);
                    return;
                }
                HUD::showToast(me, reply["message"].stringValue());
            }),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<OrgDetailInfoPositionController>(),
                         [](const std::shared_ptr<OrgDetailInfoPositionController>& me, const kit::Error&) {
                             HUD::showToast(me, std::string(MemberTexts::kChangeFailed));
                         }));
}

// ---- The choice list of the information editing ---------------------------------------------

void OrgDetailInfoChoseController::setDataArray(std::vector<std::string> names) {
    dataArray_ = std::move(names);
    visibleArray.clear();
    for (const auto& name : dataArray_) {
        visibleArray.push_back(name == currentName ? "YES" : "NO");
    }
    if (tableView) {
        // The list has a fixed height, so scrolling is switched on by count: 5 names stay still, 6
        // scroll. viewDidLoad repeats the test for names that were set before the table existed.
        tableView->scrollEnabled = dataArray_.size() > 5;
        tableView->reloadData();
    }
}

void OrgDetailInfoChoseController::viewDidLoad() {
    BSViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::colorWithWhite(0, 0.8));
    // A touch beside the list, and Escape, leave it unchosen.
    auto close = kit::weakly(sharedAs<OrgDetailInfoChoseController>(),
                             [](OrgDetailInfoChoseController& me) { me.dismissViewController(false); });
    auto outside = kit::create<kit::Button>(kit::ButtonType::Custom, view()->bounds());
    outside->addTarget(kit::ControlEventTouchUpInside, [close](kit::Control&) { close(); });
    view()->addSubview(outside);
    kit::markOverlay(*view(), close);
    const auto bounds = view()->bounds();
    tableView = kit::create<kit::TableView>(
        kit::Rect(bounds.width() / 8, bounds.height() / 2 - 100, bounds.width() * 0.75, 200),
        kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(kit::Color::whiteColor());
    tableView->layer.cornerRadius = 5;
    tableView->setClipsToBounds(true);
    tableView->scrollEnabled = dataArray_.size() > 5;
    auto self = sharedAs<OrgDetailInfoChoseController>();
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    view()->addSubview(tableView);
}

std::size_t OrgDetailInfoChoseController::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return dataArray_.size();
}

std::shared_ptr<kit::TableViewCell>
OrgDetailInfoChoseController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    if (path.row >= dataArray_.size()) {
        return nullptr;
    }
    return makeChoseCell(table, dataArray_[path.row], visibleArray[path.row] == "YES");
}

void OrgDetailInfoChoseController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    // The index goes on unchecked because choose() ignores one past the end.
    choose(path.row);
}

// Completes the choice in one touch: tick, delegate, then dismissal. The delegate is told while
// the list is still up, and clickType goes back to it just as it was set.
void OrgDetailInfoChoseController::choose(std::size_t index) {
    if (index >= dataArray_.size()) {
        return;
    }
    std::fill(visibleArray.begin(), visibleArray.end(), std::string("NO"));
    visibleArray[index] = "YES";
    chosedName = dataArray_[index];
    if (tableView) {
        tableView->reloadData();
    }
    // With the owner gone the name reaches nobody, but the list still closes.
    if (auto owner = delegate.lock()) {
        owner->getChosedName(chosedName, clickType);
    }
    dismissViewController(true);
}

} // namespace pellak
