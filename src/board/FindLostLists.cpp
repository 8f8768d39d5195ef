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

std::optional<std::string> noticeText(const kit::Value& value) {
    if (value.isText()) {
        return *value.text();
    }
    return std::nullopt;
}

void noticeEndEditing() {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

double noticeTitleHeight(const FindLostEntity& notice) {
    return XTSize::sizeWithFontByWidth(notice.name.value_or("测试"), kit::Font::systemFont(15), 250).height;
}

constexpr int kNoticeFilterTag = 1010;
constexpr int kNoticeSearchTag = 1111;
constexpr int kNoticeBackTag = 22222;
constexpr int kNoticeTitleTag = 33333;
constexpr const char* kNoticeBackground = "#efeff4";

} // namespace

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

double FindLostUserInfoCell::heightOf(const FindLostEntity& notice, double photoExtra) {
    const double h = noticeTitleHeight(notice);
    return (h > 36 ? 89 : h + 53) + (notice.photos.empty() ? 0 : photoExtra);
}

void FindLostUserInfoCell::fill(const FindLostEntity& notice, bool showReturned) {
    const double width = contentView()->bounds().width();
    typeImage->setImage(kit::Image::named(noticeBadge(notice, showReturned)));
    infoLabel->setText(notice.name.value_or("测试"));
    timeLabel->setText(notice.gmtCreate.value_or("测试"));
    const double titleHeight = std::min(36.0, noticeTitleHeight(notice));
    infoLabel->setFrame(kit::Rect(54, 10, width - 64, titleHeight));
    timeLabel->setFrame(kit::Rect(54, 10 + titleHeight + 10, width - 64, 15));
    const double imageTop = 10 + titleHeight + 10 + 15 + 10;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const bool shown = i < notice.photos.size() && notice.photos[i];
        images[i]->setHidden(!shown);
        images[i]->setFrame(kit::Rect(54 + static_cast<double>(i) * 63, imageTop, 58, 58));
        if (shown) {
            PellakUitlCommon::setImageView(
                images[i],
                kit::Value(OAURLEncodingAdditions::encodeUTF8(notice.photos[i]->imgPath.value_or(""))),
                kit::Image::named(board::kDefaultImage), kit::Image::named(board::kDefaultImage),
                kit::Image::named(board::kErrorImage));
        }
    }
    const double cardHeight = titleHeight + 15 + 20 + (notice.photos.empty() ? 0 : 58 + 10) + 10;
    allView->setFrame(kit::Rect(0, 0, width, cardHeight));
}

// ---- The notice list ---------------------------------------------------------------------------

void FindLostNoticeList::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    view()->setBackgroundColor(noticeHex(kNoticeBackground));
    makeList();
    makeTable();
}

void FindLostNoticeList::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    isHiddenBorder = false;
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

std::vector<std::shared_ptr<FindLostEntity>> FindLostNoticeList::notices() const {
    std::vector<std::shared_ptr<FindLostEntity>> out;
    if (list_) {
        for (const auto& row : list_->rows()) {
            if (auto notice = board::noticeIn(row)) {
                out.push_back(notice);
            }
        }
    }
    return out;
}

void FindLostNoticeList::makeList() {
    PagedListSpec spec;
    spec.rowsPath = {"rows"};
    spec.pageKey = "currentPageNo";
    spec.firstPage = 0;
    spec.pageSize = kPageRowNo;
    spec.idKey = "idNumber";
    spec.waitText = board::kSearching;
    list_ = kit::create<PagedList>(std::move(spec));
    std::weak_ptr<FindLostNoticeList> weak = sharedAs<FindLostNoticeList>();
    auto& view = list_->view;
    view.reload = [weak] {
        if (auto me = weak.lock()) {
            me->reloadTable();
        }
    };
    view.endLoading = [weak] {
        if (auto me = weak.lock(); me && me->table) {
            me->table->endFooterRefreshing();
        }
    };
    view.hideWait = [weak] {
        if (auto me = weak.lock()) {
            HUD::hideLoading(me);
        }
    };
    view.showEmpty = [weak](bool empty) {
        if (auto me = weak.lock()) {
            if (empty) {
                HUD::showBGLoadEmptyWithMessage(me, std::string(board::kNothingFound));
            } else {
                HUD::hideBGLoading(me);
            }
        }
    };
    list_->decorate = [weak](kit::Dictionary& params, bool first) {
        auto me = weak.lock();
        if (!me) {
            return;
        }
        if (first) {
            ++me->generation_;
        }
        params.set("generation", kit::Value(static_cast<std::int64_t>(me->generation_)));
        params.set("first", kit::Value(first));
        me->decorateRequest(params, first);
    };
    list_->replyApplied = [weak](const kit::Value&, bool first) {
        auto me = weak.lock();
        if (!me) {
            return;
        }
        me->baseMoreLoad = false;
        if (!first) {
            me->moreScheduled_ = false;
        }
        board::dropRepeatedRows(me->list_->mutableRows());
    };
    fetch = [weak](const kit::Value& params, std::function<void(const NoticePage&)> success,
                   std::function<void()> failure) {
        auto me = weak.lock();
        if (!me) {
            return;
        }
        PortAPI::queryLostFound(*me, noticeText(params["type"]), kPageRowNo, noticeText(params["queriedId"]),
                                noticeText(params["queryWord"]),
                                static_cast<int>(params["queryType"].integerValue()), me->selectType(),
                                std::move(success), [failure](const PortAPI::Failure&) { failure(); });
    };
    list_->send = [weak](const std::string&, const kit::Value& params, PagedListSuccess ok,
                         PagedListFailure fail) {
        auto me = weak.lock();
        if (!me || !me->fetch) {
            return;
        }
        const auto generation = static_cast<std::uint64_t>(params["generation"].integerValue());
        const bool first = params["first"].boolValue();
        me->fetch(
            params,
            [ok](const NoticePage& page) {
                kit::Array rows;
                for (const auto& notice : page) {
                    if (notice) {
                        rows.add(board::rowOf(notice));
                    }
                }
                ok(kit::Value(
                    kit::Dictionary{{"error", kit::Value(0)}, {"rows", kit::Value(std::move(rows))}}));
            },
            [weak, fail, generation, first] {
                if (fail) {
                    fail();
                }
                auto me = weak.lock();
                if (me && generation == me->generation_) {
                    if (!first) {
                        me->moreScheduled_ = false;
                    }
                    me->loadFailed();
                }
            });
    };
}

void FindLostNoticeList::makeTable() {
    const auto bounds = view()->bounds();
    const double top = tableTop();
    table = kit::create<kit::RefreshTableView>(kit::Rect(0, top, bounds.width(), bounds.height() - top),
                                               kit::TableViewStyle::Plain);
    table->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    table->setBackgroundColor(noticeHex(kNoticeBackground));
    table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    auto self = sharedAs<FindLostNoticeList>();
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    table->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    table->setHeaderHidden(true);
    table->setFooterHidden(true);
    view()->addSubview(table);
}

void FindLostNoticeList::reloadTable() {
    if (table) {
        table->reloadData();
    }
}

void FindLostNoticeList::initData() {
    if (table && list_ && !list_->rows().empty() && table->numberOfRowsInSection(0) > 0) {
        table->scrollToRowAtIndexPath({0, 0}, kit::TableViewScrollPosition::Top, false);
    }
    moreScheduled_ = false;
    list_->loadFirst(false);
}

void FindLostNoticeList::loadMoreData() {
    list_->loadMore();
}

void FindLostNoticeList::loadFailed() {
    HUD::hideLoading(sharedAs<kit::ViewController>());
    HUD::showToast(sharedAs<kit::ViewController>(), std::string(board::kLoadFailed));
    baseMoreLoad = true;
    reloadTable();
}

std::size_t FindLostNoticeList::numberOfRowsInSection(kit::TableView&, std::size_t) {
    const std::size_t n = list_ ? list_->rows().size() : 0;
    const bool atEnd = list_ && list_->loaded() && list_->atEnd();
    if (table) {
        table->setHeaderHidden(selectType() != 3 || atEnd);
        table->setFooterHidden(!atEnd || n == 0);
        if (atEnd && n > 0) {
            table->noticeNoMoreData();
        }
    }
    return atEnd ? n : n + 1;
}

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
    cell->setFrame(
        kit::Rect(0, 0, tableView.bounds().width(), heightForRowAtIndexPath(tableView, path).value_or(44)));
    cell->fill(*all[path.row], showsReturned());
    return cell;
}

void FindLostNoticeList::willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                                         const kit::IndexPath& path) {
    const std::size_t n = list_ ? list_->rows().size() : 0;
    if (n == 0 || path.row < n || list_->atEnd() || baseMoreLoad || moreScheduled_) {
        return;
    }
    if (table) {
        pullingTableViewDidStartLoading(*table);
    }
}

void FindLostNoticeList::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    if (moreScheduled_) {
        return;
    }
    moreScheduled_ = true;
    std::weak_ptr<FindLostNoticeList> weak = sharedAs<FindLostNoticeList>();
    const auto generation = generation_;
    kit::dispatch::after(1.0, [weak, generation] {
        auto me = weak.lock();
        if (!me) {
            return;
        }
        if (generation != me->generation_) {
            me->moreScheduled_ = false;
            return;
        }
        me->loadMoreData();
    });
}

void FindLostNoticeList::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    noticeEndEditing();
    const auto all = notices();
    if (path.row >= all.size()) {
        if (!baseMoreLoad) {
            return;
        }
        baseMoreLoad = false;
        moreScheduled_ = false;
        reloadTable();
        if (all.empty()) {
            initData();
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
    detailOpened(detail, *notice->idNumber);
    navigation->pushViewController(detail, true);
    isHiddenBorder = true;
}

void FindLostNoticeList::removeNotice(const std::string& id) {
    std::erase_if(list_->mutableRows(),
                  [&](const kit::Value& row) { return row["idNumber"].stringValue() == id; });
    reloadTable();
}

void FindLostNoticeList::replaceNotice(const std::string& id, const std::shared_ptr<FindLostEntity>& record) {
    for (auto& row : list_->mutableRows()) {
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
    std::weak_ptr<FindLostMainCon> weak = sharedAs<FindLostMainCon>();
    NavBar::setRightButtonWithImage(sharedAs<kit::ViewController>(), kit::Image::named("right_image"),
                                    nullptr, [weak] {
                                        if (auto me = weak.lock()) {
                                            me->rightConfig();
                                        }
                                    });
    buildSearchBar();
    kit::NotificationCenter::defaultCenter().addObserver(
        std::weak_ptr<const void>(sharedAs<FindLostMainCon>()), kit::KeyboardWillHideNotification, nullptr,
        [weak](const kit::Notification&) {
            if (auto me = weak.lock()) {
                me->hiddenKey();
            }
        });
    const auto frame = table->frame();
    filterView = kit::create<FilterView>(kit::Rect(frame.x(), frame.y(), frame.width(), 0));
    filterView->isMutilClick = false;
    filterView->initTabelView();
    view()->addSubview(filterView);
    filterView->selectIndexPath = kit::IndexPath{0, 0};
    filterView->del = std::static_pointer_cast<FilterViewSelectDelegate>(sharedAs<FindLostMainCon>());
    filterView->rowDatas = {{std::string("全部"), std::string("失物"), std::string("招领")}};
    filterView->sectionDatas = {"分类"};
    if (filterView->table) {
        filterView->table->reloadData();
    }
    initData();
}

void FindLostMainCon::buildSearchBar() {
    const double width = view()->bounds().width();
    searchView = kit::create<kit::View>(kit::Rect(0, 0, width, 44));
    searchView->setBackgroundColor(noticeHex("#CFCFCF"));
    searchAllView = kit::create<kit::View>(kit::Rect(10, 7, width - 70, 30));
    searchAllView->setBackgroundColor(kit::Color::whiteColor());
    searchAllView->layer.cornerRadius = 5;
    searchAllView->setClipsToBounds(true);
    searchTextField = kit::create<kit::TextField>(kit::Rect(10, 0, width - 90, 30));
    searchTextField->setPlaceholder(std::string("搜索失物招领"));
    searchTextField->setFont(kit::Font::systemFont(14));
    searchTextField->returnKeyType = kit::ReturnKeyType::Search;
    searchTextField->setClearButtonMode(kit::TextFieldViewMode::WhileEditing);
    searchTextField->delegate = std::static_pointer_cast<kit::TextFieldDelegate>(sharedAs<FindLostMainCon>());
    searchAllView->addSubview(searchTextField);
    searchView->addSubview(searchAllView);
    filterBuuton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 55, 0, 50, 44));
    filterBuuton->tag = kNoticeFilterTag;
    filterBuuton->setImage(kit::Image::named("filter_icon"));
    filterBuuton->titleLabel()->setFont(kit::Font::systemFont(15));
    filterBuuton->setTitleColor(kit::Color::whiteColor());
    std::weak_ptr<FindLostMainCon> weak = sharedAs<FindLostMainCon>();
    filterBuuton->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock()) {
            me->filterButtonClick();
        }
    });
    searchView->addSubview(filterBuuton);
    view()->addSubview(searchView);
}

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

void FindLostMainCon::detailOpened(const std::shared_ptr<FindLostDetailCon>& detail, const std::string& id) {
    std::weak_ptr<FindLostMainCon> weak = sharedAs<FindLostMainCon>();
    detail->TapBackBlock4 = [weak, id] {
        if (auto me = weak.lock()) {
            me->removeNotice(id);
        }
    };
}

void FindLostMainCon::startAfresh() {
    if (table) {
        table->resetNoMoreData();
    }
    baseMoreLoad = false;
    initData();
}

void FindLostMainCon::changeFilterButton(bool filterForm) {
    if (filterForm) {
        filterBuuton->tag = kNoticeFilterTag;
        filterBuuton->setTitle(std::nullopt);
        filterBuuton->setImage(kit::Image::named("filter_icon"));
    } else {
        filterBuuton->tag = kNoticeSearchTag;
        filterBuuton->setImage(nullptr);
        filterBuuton->setTitle(std::string("搜索"));
    }
}

void FindLostMainCon::search() {
    const std::string text = searchTextField->text();
    if (Formatter::isNullOrEmpty(kit::Value(text))) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(board::kEmptyInput));
        return;
    }
    HUD::showLoadingWithMessage(sharedAs<kit::ViewController>(), std::string(board::kSearching));
    queryWord = text;
    startAfresh();
    noticeEndEditing();
}

void FindLostMainCon::textFieldDidBeginEditing(kit::TextField&) {
    if (notices().empty()) {
        HUD::hideBGLoading(sharedAs<kit::ViewController>());
    }
    filterView->showFilter2(table->frame().height());
    filterView->hiddenTableView();
    changeFilterButton(false);
    searchView->setBackgroundColor(GradualColorLayerTool::BgImageFromColors(
        {noticeHex(kBarStart), noticeHex(kBarEnd)}, searchView->bounds()));
}

bool FindLostMainCon::textFieldShouldReturn(kit::TextField&) {
    search();
    return true;
}

bool FindLostMainCon::textFieldShouldClear(kit::TextField&) {
    queryWord.reset();
    return true;
}

void FindLostMainCon::hiddenKey() {
    if (isHiddenBorder || filterOpen_) {
        return;
    }
    // Leaving the field only restores the bar: a search is sent by Return or "搜索" alone.
    changeFilterButton(true);
    searchView->setBackgroundColor(noticeHex("#CFCFCF"));
    filterView->setHidden(true);
    if (notices().empty() && list() && list()->loaded()) {
        HUD::showBGLoadEmptyWithMessage(sharedAs<kit::ViewController>(), std::string(board::kNothingFound));
    }
}

void FindLostMainCon::filterButtonClick() {
    if (filterBuuton->tag == kNoticeSearchTag) {
        noticeEndEditing();
        search();
        return;
    }
    clickFilterView(!filterOpen_);
}

void FindLostMainCon::clickFilterView(bool open) {
    std::weak_ptr<FindLostMainCon> weak = sharedAs<FindLostMainCon>();
    if (open) {
        filterOpen_ = true;
        HUD::hideBGLoading(sharedAs<kit::ViewController>());
        const double width = view()->bounds().width();
        auto back = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 45, 44));
        back->tag = kNoticeBackTag;
        back->setImage(kit::Image::named(kBackImage));
        back->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
            if (auto me = weak.lock()) {
                me->clickFilterView(false);
            }
        });
        auto title = kit::create<kit::Label>(kit::Rect((width - 54) / 2, 11, 54, 22.5));
        title->tag = kNoticeTitleTag;
        title->setText(std::string("筛选"));
        title->setFont(kit::Font::systemFont(15));
        title->setTextColor(kit::Color::whiteColor());
        title->setTextAlignment(kit::TextAlignment::Center);
        searchView->addSubview(back);
        searchView->addSubview(title);
        searchView->setBackgroundColor(GradualColorLayerTool::BgImageFromColors(
            {noticeHex(kBarStart), noticeHex(kBarEnd)}, searchView->bounds()));
        searchAllView->setHidden(true);
        filterBuuton->setHidden(true);
        view()->bringSubviewToFront(filterView);
        filterView->showFilter(view()->bounds().height() - 45 - 20);
        return;
    }
    filterOpen_ = false;
    for (int tag : {kNoticeBackTag, kNoticeTitleTag}) {
        if (auto item = searchView->viewWithTag(tag)) {
            item->removeFromSuperview();
        }
    }
    searchView->setBackgroundColor(noticeHex("#CFCFCF"));
    searchAllView->setHidden(false);
    filterBuuton->setHidden(false);
    filterView->setHidden(true);
    if (notices().empty() && list() && list()->loaded()) {
        HUD::showBGLoadEmptyWithMessage(sharedAs<kit::ViewController>(), std::string(board::kNothingFound));
    } else {
        HUD::hideBGLoading(sharedAs<kit::ViewController>());
    }
}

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
    std::weak_ptr<FindLostMainCon> weak = sharedAs<FindLostMainCon>();
    menu->TapActionBlock = [weak, level](long index) {
        auto me = weak.lock();
        if (!me || !me->isLogin()) {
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
        if (level != 2) {
            openMine(1);
            return;
        }
        if (index == 0 || index == 1) {
            auto form = kit::create<FindLostPublicCon>();
            form->del = me;
            form->type = static_cast<int>(index);
            form->titleText = index == 0 ? "发布失物" : "发布招领";
            me->presentViewController(kit::create<BSNavigationController>(form), true);
            return;
        }
        openMine(index == 2 ? 0 : 1);
    };
    menu->creatButton();
    menu->show();
}

void FindLostMainCon::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    std::weak_ptr<FindLostMainCon> weak = sharedAs<FindLostMainCon>();
    kit::dispatch::after(1.0, [weak] {
        if (auto me = weak.lock()) {
            me->refreshingloadData();
        }
    });
}

void FindLostMainCon::refreshingloadData() {
    if (refreshing_) {
        return;
    }
    const auto all = notices();
    refreshing_ = true;
    const auto sentGeneration = generation();
    std::weak_ptr<FindLostMainCon> weak = sharedAs<FindLostMainCon>();
    PortAPI::queryLostFound(
        *this, foundLostType, kPageRowNo, all.empty() ? std::nullopt : all.front()->idNumber, queryWord, 2, 3,
        [weak, sentGeneration](const std::vector<std::shared_ptr<FindLostEntity>>& fresh) {
            auto me = weak.lock();
            if (!me) {
                return;
            }
            me->refreshing_ = false;
            me->table->endRefreshing();
            if (sentGeneration != me->generation() || fresh.empty()) {
                return;
            }
            auto& rows = me->list()->mutableRows();
            std::vector<kit::Value> top;
            for (const auto& notice : fresh) {
                if (notice) {
                    top.push_back(board::rowOf(notice));
                }
            }
            rows.insert(rows.begin(), top.begin(), top.end());
            board::dropRepeatedRows(rows);
            me->reloadTable();
        },
        [weak](const PortAPI::Failure&) {
            if (auto me = weak.lock()) {
                me->refreshing_ = false;
                me->table->endRefreshing();
            }
        });
}

void FindLostMainCon::updateNewTable(const std::string& newId) {
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    isHiddenBorder = true;
    auto detail = kit::create<FindLostDetailCon>();
    detail->idNumber = newId;
    std::weak_ptr<FindLostMainCon> weak = sharedAs<FindLostMainCon>();
    detail->TapBackBlock = [weak] {
        if (auto me = weak.lock(); me && me->table) {
            // As a pull would: the header shows its refresh while the newer notices come.
            me->table->setHeaderHidden(false);
            me->table->beginRefreshing();
        }
    };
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

void FindLostMyCon::detailOpened(const std::shared_ptr<FindLostDetailCon>& detail, const std::string& id) {
    std::weak_ptr<FindLostMyCon> weak = sharedAs<FindLostMyCon>();
    detail->TapBackBlock2 = [weak, id](const std::shared_ptr<FindLostDatailEntity>& record) {
        if (auto me = weak.lock(); me && record) {
            me->replaceNotice(id, record);
        }
    };
    if (type == 1) {
        detail->TapBackBlock3 = [weak, id] {
            if (auto me = weak.lock()) {
                me->removeNotice(id);
            }
        };
    }
}

} // namespace pellak
