/*
 * Fills a table with the people who liked a post, one page at a time. The table's pull and footer
 * events reach the delegate methods, which post refresh() or loadMore() to the main loop; both go
 * through request(), whose answer is appended to dataArray before the table reloads. A generation
 * number ties an answer to the refresh it belongs to. A tap on a head travels back from the cell
 * as a row number and is looked up in dataArray.
 */
#include "circle/ThumbListViewController.h"

#include "CoreLib/ViewController+HUD.h"
#include "Entity/CircleUserVO.h"
#include "Entity/UserInfoEntity.h"
#include "circle/internal/CircleValues.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "net/PortAPI+Misc.h"
#include "widgets/DownImageView.h"
#include "widgets/PagedList.h"

namespace pellak {

ThumbListCell::ThumbListCell(kit::TableViewCellStyle style, const std::string& identifier)
    : kit::TableViewCell(style, identifier) {}

void ThumbListCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    headButton = kit::create<ImageButton>(kit::ButtonType::Custom);
    headButton->setFrame(kit::Rect(12, 8, 36, 36));
    // Half of the 36 point side, which makes the head a circle; masksToBounds clips the picture to
    // it.
    headButton->layer.cornerRadius = 18;
    headButton->layer.masksToBounds = true;
    // The handler holds the cell weakly: the cell owns the button and the button keeps the
    // handler, so a strong reference would keep both alive for good.
    headButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ThumbListCell>(), [](ThumbListCell& self, kit::Control& control) {
            if (self.clickHeadButtonWithIndex) {
                self.clickHeadButtonWithIndex(control.tag);
            }
        }));
    nameLabel = kit::create<kit::Label>(kit::Rect(60, 8, 200, 20));
    nameLabel->setFont(kit::Font::systemFont(15));
    nameLabel->setTextColor(circle::hex("#333333"));
    dateLabel = kit::create<kit::Label>(kit::Rect(60, 28, 200, 16));
    dateLabel->setFont(kit::Font::systemFont(12));
    dateLabel->setTextColor(circle::hex("#999999"));
    contentView()->addSubview(headButton);
    contentView()->addSubview(nameLabel);
    contentView()->addSubview(dateLabel);
}

// Writes every part of the row even for a null liker, so a reused cell does not go on showing the
// person it held before. The button's tag carries the row to the tap handler.
void ThumbListCell::setCellUI(const std::shared_ptr<CircleUserVO>& liker, long index) {
    headButton->tag = static_cast<int>(index);
    headButton->setImageLinke(liker ? liker->header.value_or("") : "");
    nameLabel->setText(liker ? liker->nickname : std::nullopt);
    dateLabel->setText(liker ? liker->date() : std::nullopt);
}

void ThumbListViewController::viewDidLoad() {
    BSViewController::viewDidLoad();
    const kit::Value count = attached("thumbNum");
    // Any other kind of value leaves thumbNum at 0. The title is built from it once, so 12 gives
    // "有12人觉得很赞" however many rows load later.
    if (count.isNumber() || count.isText()) {
        thumbNum = count.integerValue();
    }
    for (auto [key, field] : {std::pair<const char*, std::optional<std::string>*>{"circleID", &circleID},
                              std::pair<const char*, std::optional<std::string>*>{"circleKey", &circleKey}}) {
        // An id may be attached as a number as well as text; if it is neither, the field stays
        // unset and is sent that way.
        const kit::Value value = attached(key);
        if (value.isText() || value.isNumber()) {
            *field = value.stringValue();
        }
    }
    setTitle(kit::format("有%d人觉得很赞", kit::Value(thumbNum)));
    dataArray.clear();
    const auto bounds = view()->bounds();
    aTableV = kit::create<kit::RefreshTableView>(kit::Rect(0, 0, bounds.width(), bounds.height()));
    aTableV->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    aTableV->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    aTableV->setBackgroundColor(kit::Color::whiteColor());
    aTableV->registerClass<ThumbListCell>(ThumbListCell::kIdentifier);
    auto self = sharedAs<ThumbListViewController>();
    aTableV->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    aTableV->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    aTableV->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    view()->addSubview(aTableV);
    // No request is sent from here directly: the first load is left to the pulling delegate, which
    // therefore has to be set before this call.
    aTableV->beginRefreshing();
}

// Empties the list itself because request() only appends. The end-of-list mark is cleared too, or
// loadMore() would go on refusing after the new first page.
void ThumbListViewController::refresh() {
    dataArray.clear();
    aTableV->resetNoMoreData();
    request(std::string("0"), true);
}

void ThumbListViewController::loadMore() {
    // With no rows there is no last like to page from, and back() on an empty vector is undefined.
    // The footer is ended by hand since no answer will come to end it.
    if (aTableV->isNoMoreData() || dataArray.empty()) {
        aTableV->endFooterRefreshing();
        return;
    }
    request(dataArray.back()->gmtCreate, false);
}

void ThumbListViewController::request(const std::optional<std::string>& cursor, bool first) {
    // A refresh starts a new generation and a further page joins the current one. If a page is
    // asked for in generation 3 and a refresh then makes it 4, the late page still carries 3 and
    // is dropped instead of landing in the new list.
    const std::uint64_t sent = first ? ++generation_ : generation_;
    PortAPI::getThumList(
        *this, kit::Value(circleID), kit::Value(circleKey), cursor, kPageSize,
        kit::weakly(sharedAs<ThumbListViewController>(),
                    [sent, first](ThumbListViewController& self,
                                  const std::vector<std::shared_ptr<CircleUserVO>>& likers) {
                        if (sent != self.generation_) {
                            return;
                        }
                        if (first) {
                            HUD::hideBGLoading(self.sharedAs<ThumbListViewController>());
                        }
                        self.dataArray.insert(self.dataArray.end(), likers.begin(), likers.end());
                        self.aTableV->reloadData();
                        // A short page is the last one. With exactly 40 likers the second page is
                        // full, so a third request is needed, and its 0 rows end the list.
                        if (likers.size() < static_cast<std::size_t>(kPageSize)) {
                            self.aTableV->noticeNoMoreData();
                        }
                        self.aTableV->endRefreshing();
                    }),
        kit::weakly(sharedAs<ThumbListViewController>(), [sent, first](ThumbListViewController& self,
                                                                       const PortAPI::Failure&) {
            if (sent != self.generation_) {
                return;
            }
            self.aTableV->endRefreshing();
            // A failure also ends paging, for a further page as well as the first; refresh() is
            // what opens it again.
            self.aTableV->noticeNoMoreData();
            // An empty list that could not be loaded says so, and a tap asks again.
            if (first && self.dataArray.empty()) {
                showPagedListFailed(
                    self.sharedAs<ThumbListViewController>(), PagedListSpec().failedStateText,
                    kit::weakly(self.sharedAs<ThumbListViewController>(), [](ThumbListViewController& again) {
                        // The failure panel is taken down first, then the retry runs through the
                        // same pull path as the first load.
                        HUD::hideBGLoading(again.sharedAs<ThumbListViewController>());
                        again.aTableV->beginRefreshing();
                    }));
            }
        }));
}

void ThumbListViewController::clickHeadButtonWithIndex(long index) {
    // The row comes from a button's tag, and a refresh may have emptied the list since the cell
    // was filled.
    if (index < 0 || static_cast<std::size_t>(index) >= dataArray.size()) {
        return;
    }
    const auto& liker = dataArray[index];
    auto user = UserInfoEntity::create();
    user->userId = liker->userId;
    user->name = liker->nickname;
    user->headImg = liker->header;
    showOtherHomeByUserInfo(user);
}

std::shared_ptr<kit::TableViewCell>
ThumbListViewController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<ThumbListCell>(
        table.dequeueReusableCellWithIdentifier(ThumbListCell::kIdentifier));
    if (!cell) {
        // Covers both an empty reuse queue and a cell of another type, as the cast gives null for
        // either.
        cell = kit::create<ThumbListCell>();
    }
    // refresh() empties dataArray without reloading the table, so a row may be asked for that is
    // no longer there; its cell is returned without new content.
    if (path.row < dataArray.size()) {
        cell->setCellUI(dataArray[path.row], static_cast<long>(path.row));
    }
    cell->clickHeadButtonWithIndex =
        kit::weakly(sharedAs<ThumbListViewController>(),
                    [](ThumbListViewController& self, long index) { self.clickHeadButtonWithIndex(index); });
    return cell;
}

void ThumbListViewController::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    // Posted to a later turn, so the list is not changed while the table is still inside its own
    // callback.
    kit::dispatch::main(kit::weakly(sharedAs<ThumbListViewController>(),
                                    [](ThumbListViewController& self) { self.refresh(); }));
}

void ThumbListViewController::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    kit::dispatch::main(kit::weakly(sharedAs<ThumbListViewController>(),
                                    [](ThumbListViewController& self) { self.loadMore(); }));
}

} // namespace pellak
