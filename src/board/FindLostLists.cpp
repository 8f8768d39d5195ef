/*
 * Shows lost-and-found notices in a paged table, as a filterable board or as the user's own and
 * collected lists. The shared list class turns a request into one query, stores the replies as
 * rows and reads them back as notices for heights, cells and taps. A row past the last notice
 * stands for the older pages: showing it starts a load, and tapping it after a failure retries.
 * Subclasses add their request parameters and the callbacks an opened detail uses to change its
 * row. They call the shared viewDidLoad first, because it sets the fetch function and builds the
 * table, and start the first request afterwards.
 */
#include "board/FindLostLists.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/String+OAURLEncodingAdditions.h"
#include "CoreLib/String+XTSize.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/FindLostEntity.h"
#include "app/BSNavigationController.h"
#include "board/BoardCommon.h"
#include "board/FindLostDetailCon.h"
#include "board/FindLostPublicCon.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Market.h"
#include "util/PellakUitlCommon.h"
#include "widgets/GradualColorLayerTool.h"
#include "widgets/PagedList.h"
#include "widgets/RightView.h"

namespace pellak {

namespace {

kit::Color noticeHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// A parameter that is absent or not text becomes nullopt, so the query can tell "not given" from a
// given text.
std::optional<std::string> noticeText(const kit::Value& value) {
    if (value.isText()) {
        return *value.text();
    }
    return std::nullopt;
}

// Works on the key window, so whichever field holds the keyboard gives it up; without a key window
// nothing happens.
void noticeEndEditing() {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

// Measures against a fixed width of 250, not the label's real width. Both heightOf and fill use
// this result, so a change of font or width has to be made here for row and card to stay in step.
double noticeTitleHeight(const FindLostEntity& notice) {
    return XTSize::sizeWithFontByWidth(notice.name.value_or("测试"), kit::Font::systemFont(15), 250).height;
}

constexpr const char* kNoticeBackground = "#efeff4";

} // namespace

// The status counts only when showReturned is set. For example, type 0 with status "back" gives
// "Lost_do" in the user's lists but "FindLost_lost" on the board; a type other than 0 picks
// between the two found images.
std::string noticeBadge(const FindLostEntity& notice, bool showReturned) {
    const bool back = showReturned && notice.status.value_or("") == "back";
    if (notice.type != 0) {
        return back ? "FindLost_do" : "FindLost_find";
    }
    return back ? "Lost_do" : "FindLost_lost";
}

// ---- Row ---------------------------------------------------------------------------------------

FindLostUserInfoCell::FindLostUserInfoCell()
    : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

// Builds the subviews once per cell, with three photo views whatever the notice holds. Only the
// badge gets its frame here; fill places the rest, since their positions depend on the title
// height.
void FindLostUserInfoCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    setBackgroundColor(kit::Color::clearColor());
    contentView()->setBackgroundColor(kit::Color::clearColor());
    allView = kit::create<kit::View>();
    allView->setBackgroundColor(kit::Color::whiteColor());
    contentView()->addSubview(allView);
    typeImage = kit::create<kit::ImageView>(kit::Rect(10, 12, 34, 34));
    allView->addSubview(typeImage);
    infoLabel = kit::create<kit::Label>();
    infoLabel->setFont(kit::Font::systemFont(15));
    infoLabel->setTextColor(noticeHex("#333333"));
    infoLabel->setNumberOfLines(2);
    // Two lines at most: a longer title is cut.
    infoLabel->truncationIntended = true;
    allView->addSubview(infoLabel);
    timeLabel = kit::create<kit::Label>();
    timeLabel->setFont(kit::Font::systemFont(12));
    timeLabel->setTextColor(noticeHex("#999999"));
    allView->addSubview(timeLabel);
    for (int i = 0; i < 3; ++i) {
        auto image = kit::create<kit::ImageView>();
        image->setClipsToBounds(true);
        image->contentMode = kit::ContentMode::ScaleAspectFill;
        allView->addSubview(image);
        images.push_back(image);
    }
}

// The title counts for at most 36 points, so the 89 is 36 + 53. A title 20 high with photos gives
// 20 + 53 + 68 = 141 on the board, while fill makes the card 133 high, which leaves 8 points of
// background between cards. With an extra of 60 the row is exactly as high as the card, so a
// smaller extra would let the card run past its row.
double FindLostUserInfoCell::heightOf(const FindLostEntity& notice, double photoExtra) {
    const double h = noticeTitleHeight(notice);
    return (h > 36 ? 89 : h + 53) + (notice.photos.empty() ? 0 : photoExtra);
}

// The cell needs its final frame before this call, because all widths come from the content view.
// Cells are reused, so every call sets each text, frame and hidden flag again; anything skipped
// would keep the previous notice's state.
void FindLostUserInfoCell::fill(const FindLostEntity& notice, bool showReturned) {
    const double width = contentView()->bounds().width();
    typeImage->setImage(kit::Image::named(noticeBadge(notice, showReturned)));
    infoLabel->setText(notice.name.value_or("测试"));
    timeLabel->setText(notice.gmtCreate.value_or("测试"));
    // The same cap of 36 as in heightOf; the two must change together.
    const double titleHeight = std::min(36.0, noticeTitleHeight(notice));
    infoLabel->setFrame(kit::Rect(54, 10, width - 64, titleHeight));
    timeLabel->setFrame(kit::Rect(54, 10 + titleHeight + 10, width - 64, 15));
    // Top margin, title, gap, time line and gap: a title 20 high puts the photos at 65.
    const double imageTop = 10 + titleHeight + 10 + 15 + 10;
    for (std::size_t i = 0; i < images.size(); ++i) {
        // A slot is hidden when the notice has fewer photos or the entry is null. The heights ask
        // only whether the photo list is empty, so a null entry still keeps the space of the photo
        // line.
        const bool shown = i < notice.photos.size() && notice.photos[i];
        images[i]->setHidden(!shown);
        // Slots start at 54, 117 and 180: 58 wide with 5 between them.
        images[i]->setFrame(kit::Rect(54 + static_cast<double>(i) * 63, imageTop, 58, 58));
        if (shown) {
            PellakUitlCommon::setImageView(
                images[i],
                kit::Value(OAURLEncodingAdditions::encodeUTF8(notice.photos[i]->imgPath.value_or(""))),
                kit::Image::named(board::kDefaultImage), kit::Image::named(board::kDefaultImage),
                kit::Image::named(board::kErrorImage));
        }
    }
    // Photos add their 58 plus a margin of 10, and the last 10 is the bottom margin. A title 20
    // high gives 65 without photos and 133 with them.
    const double cardHeight = titleHeight + 15 + 20 + (notice.photos.empty() ? 0 : 58 + 10) + 10;
    allView->setFrame(kit::Rect(0, 0, width, cardHeight));
}

// ---- The notice list ---------------------------------------------------------------------------

void FindLostNoticeList::viewDidLoad() {
    // Sets up the list but sends nothing; each subclass calls initData once its own parts are
    // ready.
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    view()->setBackgroundColor(noticeHex(kNoticeBackground));
    // The controller stores this function, so it is bound weakly; a strong reference to itself
    // would keep the controller alive for good.
    fetch = kit::weakly(sharedAs<FindLostNoticeList>(), [](FindLostNoticeList& me, const kit::Value& params,
                                                           std::function<void(const NoticePage&)> success,
                                                           std::function<void()> failure) {
        // Type, id and keyword go out as nullopt when decorateRequest left them unset. The
        // selectType value is read when the request is sent, and the failure's details are dropped
        // because the list needs only the fact.
        PortAPI::queryLostFound(me, noticeText(params["type"]), kPageRowNo, noticeText(params["queriedId"]),
                                noticeText(params["queryWord"]),
                                static_cast<int>(params["queryType"].integerValue()), me.selectType(),
                                std::move(success), [failure](const PortAPI::Failure&) { failure(); });
    });
    makeList();
    makeTable(noticeHex(kNoticeBackground));
}

// Rebuilt from the rows on every call. Rows that hold no notice are skipped, while the row count
// is taken from the rows themselves, so the table index fits this vector only as long as every
// stored row holds a notice; fetchRows and refreshingloadData keep to that by adding none for a
// null entry.
std::vector<std::shared_ptr<FindLostEntity>> FindLostNoticeList::notices() const {
    std::vector<std::shared_ptr<FindLostEntity>> out;
    if (list()) {
        for (const auto& row : list()->rows()) {
            if (auto notice = board::noticeIn(row)) {
                out.push_back(notice);
            }
        }
    }
    return out;
}

// Adapts the typed query to the generic rows of the paged list. Until viewDidLoad has set fetch,
// it returns without calling either callback.
void FindLostNoticeList::fetchRows(const kit::Value& params, std::function<void(kit::Array rows)> ok,
                                   std::function<void()> failed) {
    if (!fetch) {
        return;
    }
    fetch(
        params,
        [ok](const NoticePage& page) {
            kit::Array rows;
            for (const auto& notice : page) {
                if (notice) {
                    rows.add(board::rowOf(notice));
                }
            }
            ok(std::move(rows));
        },
        std::move(failed));
}

// First and later pages are handled alike. Setting baseMoreLoad stops willDisplayCell from asking
// again by itself, which would repeat a failing request on every redraw, and makes the trailing
// row answer a tap with a retry.
void FindLostNoticeList::loadFailed(bool) {
    HUD::hideLoading(sharedAs<kit::ViewController>());
    HUD::showToast(sharedAs<kit::ViewController>(), std::string(board::kLoadFailed));
    baseMoreLoad = true;
    reloadTable();
}

// Until the end is reached there is one row more than there are notices: 10 loaded rows give 11,
// and index 10 is the loading row. Before anything has loaded the count is 1; an empty list at its
// end gives 0. The call also sets the header and footer, so their state follows each reload: the
// header shows only for selectType 3 before the end, the footer only at the end of a list with
// rows.
std::size_t FindLostNoticeList::numberOfRowsInSection(kit::TableView&, std::size_t) {
    const std::size_t n = list() ? list()->rows().size() : 0;
    const bool atEnd = list() && list()->loaded() && list()->atEnd();
    if (table) {
        table->setHeaderHidden(selectType() != 3 || atEnd);
        table->setFooterHidden(!atEnd || n == 0);
        if (atEnd && n > 0) {
            table->noticeNoMoreData();
        }
    }
    return atEnd ? n : n + 1;
}

// An index past the notices is the trailing row, with a fixed height of 44.
std::optional<double> FindLostNoticeList::heightForRowAtIndexPath(kit::TableView&,
                                                                  const kit::IndexPath& path) {
    const auto all = notices();
    if (path.row >= all.size()) {
        return 44.0;
    }
    return FindLostUserInfoCell::heightOf(*all[path.row], photoExtra());
}

std::shared_ptr<kit::TableViewCell> FindLostNoticeList::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                              const kit::IndexPath& path) {
    const auto all = notices();
    if (path.row >= all.size()) {
        return createMoreCell(table, noticeHex(kNoticeBackground));
    }
    auto cell = std::dynamic_pointer_cast<FindLostUserInfoCell>(
        tableView.dequeueReusableCellWithIdentifier(FindLostUserInfoCell::kIdentifier));
    if (!cell) {
        cell = kit::create<FindLostUserInfoCell>();
    }
    // The frame comes before fill, which takes its widths from the cell.
    cell->setFrame(
        kit::Rect(0, 0, tableView.bounds().width(), heightForRowAtIndexPath(tableView, path).value_or(44)));
    cell->fill(*all[path.row], showsReturned());
    return cell;
}

// Loads older notices when the trailing row comes into sight. An empty list is left out, as its
// first page is requested by initData; so are a list at its end, one whose last load failed and
// one with a load already scheduled. The test for n == 0 also covers a missing list and must stay
// ahead of the atEnd call.
void FindLostNoticeList::willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                                         const kit::IndexPath& path) {
    const std::size_t n = list() ? list()->rows().size() : 0;
    if (n == 0 || path.row < n || list()->atEnd() || baseMoreLoad || moreScheduled_) {
        return;
    }
    if (table) {
        pullingTableViewDidStartLoading(*table);
    }
}

// The trailing row reacts only after a failed load, and the argument tells the retry whether there
// are no notices yet. A notice without an id cannot be opened, since the detail is loaded by it.
void FindLostNoticeList::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    noticeEndEditing();
    const auto all = notices();
    if (path.row >= all.size()) {
        if (baseMoreLoad) {
            retryAfterFailure(all.empty());
        }
        return;
    }
    const auto& notice = all[path.row];
    auto navigation = navigationController();
    if (!notice->idNumber || !navigation) {
        return;
    }
    auto detail = kit::create<FindLostDetailCon>();
    detail->idNumber = *notice->idNumber;
    // Lets the subclass attach its callbacks before the detail is on screen.
    detailOpened(detail, *notice->idNumber);
    navigation->pushViewController(detail, true);
    isHiddenBorder = true;
}

// Runs from an opened detail's callback, so the list already exists; it is used without a check.
// Rows are matched by id and not by index, because the list may have changed while the detail was
// open.
void FindLostNoticeList::removeNotice(const std::string& id) {
    std::erase_if(list()->mutableRows(),
                  [&](const kit::Value& row) { return row["idNumber"].stringValue() == id; });
    reloadTable();
}

// Puts the new record in the old row's place, so the order stays the same. Only the first match is
// replaced, and an id that is no longer listed changes nothing but the redraw.
void FindLostNoticeList::replaceNotice(const std::string& id, const std::shared_ptr<FindLostEntity>& record) {
    for (auto& row : list()->mutableRows()) {
        if (row["idNumber"].stringValue() == id) {
            row = board::rowOf(record);
            break;
        }
    }
    reloadTable();
}

// ---- The board -----------------------------------------------------------------------------------

void FindLostMainCon::viewDidLoad() {
    FindLostNoticeList::viewDidLoad();
    setTitle(std::string(kTitle));
    NavBar::setRightButtonWithImage(
        sharedAs<kit::ViewController>(), kit::Image::named("right_image"), nullptr,
        kit::weakly(sharedAs<FindLostMainCon>(), [](FindLostMainCon& me) { me.rightConfig(); }));
    buildSearchBar("搜索失物招领");
    const auto frame = table->frame();
    filterView = kit::create<FilterView>(kit::Rect(frame.x(), frame.y(), frame.width(), 0));
    filterView->isMutilClick = false;
    filterView->initTabelView();
    view()->addSubview(filterView);
    filterView->selectIndexPath = kit::IndexPath{0, 0};
    filterView->del = std::static_pointer_cast<FilterViewSelectDelegate>(sharedAs<FindLostMainCon>());
    // The order of these rows is what selectRow decodes: 0 all, 1 lost, 2 found. The data arrives
    // after initTabelView, so the filter's table is reloaded below.
    filterView->rowDatas = {{std::string("全部"), std::string("失物"), std::string("招领")}};
    filterView->sectionDatas = {"分类"};
    if (filterView->table) {
        filterView->table->reloadData();
    }
    initData();
}

// Filter and keyword go with every page, so older pages match the first. A later page names the
// last notice shown as its starting point; a first page carries no id. Query type 0 serves both,
// while refreshingloadData uses 2 for newer notices.
void FindLostMainCon::decorateRequest(kit::Dictionary& params, bool first) {
    if (foundLostType) {
        params.set("type", kit::Value(*foundLostType));
    }
    if (queryWord) {
        params.set("queryWord", kit::Value(*queryWord));
    }
    params.set("queryType", kit::Value(0));
    if (!first) {
        const auto all = notices();
        if (!all.empty() && all.back()->idNumber) {
            params.set("queriedId", kit::Value(*all.back()->idNumber));
        }
    }
}

// The id is copied into the callback, so it still names the right row after the list has moved on.
// The weak binding keeps an open detail from holding the board.
void FindLostMainCon::detailOpened(const std::shared_ptr<FindLostDetailCon>& detail, const std::string& id) {
    detail->TapBackBlock4 =
        kit::weakly(sharedAs<FindLostMainCon>(), [id](FindLostMainCon& me) { me.removeNotice(id); });
}

// Clears the end mark and the failure flag before the new first page. A baseMoreLoad left set
// would keep willDisplayCell from loading older pages of the new result.
void FindLostMainCon::startAfresh() {
    if (table) {
        table->resetNoMoreData();
    }
    baseMoreLoad = false;
    initData();
}

bool FindLostMainCon::listEmpty() const {
    return notices().empty();
}

bool FindLostMainCon::listLoaded() const {
    return list() && list()->loaded();
}

// Closes the filter, then turns the row into the request's type. No path counts as row 0, which
// clears the type so that decorateRequest leaves it out. The keyword stays in force.
void FindLostMainCon::selectRow(const std::optional<kit::IndexPath>& path) {
    clickFilterView(false);
    const std::size_t row = path ? path->row : 0;
    foundLostType = row == 1   ? std::optional<std::string>("lost")
                    : row == 2 ? std::optional<std::string>("found")
                               : std::nullopt;
    HUD::showLoadingWithMessage(sharedAs<kit::ViewController>(), std::string(board::kSearching));
    startAfresh();
}

void FindLostMainCon::selectRows() {
    clickFilterView(false);
}

// The user's right decides the menu: level 2 gets four entries, level 1 only the collected
// notices, and any other level a toast and no menu.
void FindLostMainCon::rightConfig() {
    const std::int32_t level = board::lostFoundRight();
    auto menu = kit::create<RightView>();
    menu->init(kit::Value(), true);
    if (level == 2) {
        menu->titles = {"发布失物", "发布招领", "我发布的信息", "我收藏的信息"};
        menu->images = {"icon_add", "icon_add", "icon_public", "icon_collection"};
    } else if (level == 1) {
        menu->titles = {"已收藏"};
        menu->images = {"icon_collection"};
    } else {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(board::kNoRight));
        return;
    }
    // The level is captured with the menu, so a tapped index is read against the entries that were
    // shown. The callback takes an owning pointer because the form needs one for its weak link
    // back to the board.
    menu->TapActionBlock = kit::weakly(
        sharedAs<FindLostMainCon>(), [level](const std::shared_ptr<FindLostMainCon>& me, long index) {
            if (!me->isLogin()) {
                return;
            }
            me->isHiddenBorder = true;
            auto openMine = [&](int kind) {
                auto mine = kit::create<FindLostMyCon>();
                mine->type = kind;
                if (auto navigation = me->navigationController()) {
                    navigation->pushViewController(mine, true);
                }
            };
            // The short menu has a single entry, so the index does not matter: kind 1 opens the
            // collected notices.
            if (level != 2) {
                openMine(1);
                return;
            }
            // Index 0 or 1 is passed on as the form's type, where 1 means found; index 2 opens the
            // user's own notices and the last one the collected. Reordering the titles above means
            // changing these tests too.
            if (index == 0 || index == 1) {
                auto form = kit::create<FindLostPublicCon>();
                form->del = me;
                form->type = static_cast<int>(index);
                form->titleText = index == 0 ? "发布失物" : "发布招领";
                me->presentViewController(kit::create<BSNavigationController>(form), true);
                return;
            }
            openMine(index == 2 ? 0 : 1);
        });
    menu->creatButton();
    menu->show();
}

// Waits one second before the query; the weak binding lets the board go away in the meantime.
void FindLostMainCon::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    kit::dispatch::after(
        1.0, kit::weakly(sharedAs<FindLostMainCon>(), [](FindLostMainCon& me) { me.refreshingloadData(); }));
}

// Asks for notices newer than the first one shown; an empty list sends no id. Only one refresh
// runs at a time, and both outcomes must clear refreshing_ and end the header's animation, or
// later pulls would be ignored.
void FindLostMainCon::refreshingloadData() {
    if (refreshing_) {
        return;
    }
    const auto all = notices();
    refreshing_ = true;
    // Taken when the request is sent, so that newerRowsArrived can tell a reply meant for a list
    // that a new filter or search has since replaced.
    const auto sentGeneration = generation();
    PortAPI::queryLostFound(
        *this, foundLostType, kPageRowNo, all.empty() ? std::nullopt : all.front()->idNumber, queryWord, 2, 3,
        kit::weakly(
            sharedAs<FindLostMainCon>(),
            [sentGeneration](FindLostMainCon& me, const std::vector<std::shared_ptr<FindLostEntity>>& fresh) {
                me.refreshing_ = false;
                me.table->endRefreshing();
                kit::Array rows;
                for (const auto& notice : fresh) {
                    if (notice) {
                        rows.add(board::rowOf(notice));
                    }
                }
                me.newerRowsArrived(sentGeneration, rows);
            }),
        kit::weakly(sharedAs<FindLostMainCon>(), [](FindLostMainCon& me, const PortAPI::Failure&) {
            me.refreshing_ = false;
            me.table->endRefreshing();
        }));
}

// Called by the form after a new notice is posted. It opens that notice at once and leaves the
// refresh to the detail's TapBackBlock. The header is made visible there because
// numberOfRowsInSection hides it once the list is at its end.
void FindLostMainCon::updateNewTable(const std::string& newId) {
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    isHiddenBorder = true;
    auto detail = kit::create<FindLostDetailCon>();
    detail->idNumber = newId;
    detail->TapBackBlock = kit::weakly(sharedAs<FindLostMainCon>(), [](FindLostMainCon& me) {
        if (me.table) {
            // As a pull would: the header shows its refresh while the newer notices come.
            me.table->setHeaderHidden(false);
            me.table->beginRefreshing();
        }
    });
    navigation->pushViewController(detail, true);
}

// ---- The user's own notices --------------------------------------------------------------------

void FindLostMyCon::viewDidLoad() {
    if (auto kind = attached("type"); !kind.isNil()) {
        type = static_cast<int>(kind.integerValue());
    }
    FindLostNoticeList::viewDidLoad();
    setTitle(std::string(type == 0 ? "我发布的信息" : "我收藏的信息"));
    initData();
}

// The first page sends only the query type. For a later page the last row gives the starting
// point: in the collected list a collectId of 57 goes out as the text "57".
void FindLostMyCon::decorateRequest(kit::Dictionary& params, bool first) {
    params.set("queryType", kit::Value(0));
    if (first) {
        return;
    }
    const auto all = notices();
    if (all.empty()) {
        return;
    }
    // Own notices page by the notice id, collected ones by the collection id.
    if (type == 1) {
        params.set("queriedId", kit::Value(kit::format("%ld", static_cast<long>(all.back()->collectId))));
    } else if (all.back()->idNumber) {
        params.set("queriedId", kit::Value(*all.back()->idNumber));
    }
}

// Both lists swap in the record the detail hands back; a null record leaves the row as it is. Only
// the collected list also lets the detail remove the row.
void FindLostMyCon::detailOpened(const std::shared_ptr<FindLostDetailCon>& detail, const std::string& id) {
    detail->TapBackBlock2 =
        kit::weakly(sharedAs<FindLostMyCon>(),
                    [id](FindLostMyCon& me, const std::shared_ptr<FindLostDatailEntity>& record) {
                        if (record) {
                            me.replaceNotice(id, record);
                        }
                    });
    if (type == 1) {
        detail->TapBackBlock3 =
            kit::weakly(sharedAs<FindLostMyCon>(), [id](FindLostMyCon& me) { me.removeNotice(id); });
    }
}

} // namespace pellak
