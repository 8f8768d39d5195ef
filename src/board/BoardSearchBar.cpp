/*
 * Builds the search bar inside a host screen and moves it between three states: browsing,
 * searching and filtering. Editing the field raises the bar and turns the filter button into a
 * search button; the keyboard's hide notification reaches hiddenKey, which undoes both. The filter
 * panel goes through clickFilterView, and while filterOpen_ is set the keyboard notification
 * changes nothing. raised_ keeps the frame changes from running twice for one state. A search
 * stores its word first and then asks the host for a first page through startAfresh.
 * buildSearchBar has to run before the other methods, since they use the views it creates.
 */
#include "board/BoardSearchBar.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+HUD.h"
#include "base/BSViewController.h"
#include "board/BoardCommon.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Window.h"
#include "widgets/FilterView.h"
#include "widgets/GradualColorLayerTool.h"

namespace pellak {

namespace {

constexpr double kBarHeight = 44;
// Where the raised bar sits: just under the status bar.
constexpr double kRaisedTop = 20;
constexpr const char* kBarGrey = "#CFCFCF";

kit::Color searchHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// Goes through the key window, so whichever field is being edited gives up the keyboard; with no
// key window nothing happens. The bar itself is restored later, when the hide notification reaches
// hiddenKey.
void searchEndEditing() {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

} // namespace

void BoardSearchBar::buildSearchBar(const std::string& placeholder) {
    auto& host = searchHost();
    auto shared = host.sharedAs<kit::ViewController>();
    host_ = shared;
    const double width = host.view()->bounds().width();
    searchView = kit::create<kit::View>(kit::Rect(0, 0, width, kBarHeight));
    searchView->setBackgroundColor(searchHex(kBarGrey));
    // The widths leave room for the button at the right. On a view 375 wide the white box runs
    // from 10 to 315 and the button from 320 to 370; the field inside is 285 wide with 10 points
    // free on both sides.
    searchAllView = kit::create<kit::View>(kit::Rect(10, 7, width - 70, 30));
    searchAllView->setBackgroundColor(kit::Color::whiteColor());
    searchAllView->layer.cornerRadius = 5;
    searchAllView->setClipsToBounds(true);
    searchTextField = kit::create<kit::TextField>(kit::Rect(10, 0, width - 90, 30));
    searchTextField->setPlaceholder(placeholder);
    searchTextField->setFont(kit::Font::systemFont(14));
    searchTextField->returnKeyType = kit::ReturnKeyType::Search;
    searchTextField->setClearButtonMode(kit::TextFieldViewMode::WhileEditing);
    // The screen is both a view controller and a text field delegate, so this casts across from
    // one base to the other. A host that lacked the delegate base would yield null here, and
    // editing would no longer raise the bar.
    searchTextField->delegate = std::dynamic_pointer_cast<kit::TextFieldDelegate>(shared);
    searchAllView->addSubview(searchTextField);
    searchView->addSubview(searchAllView);
    filterBuuton =
        kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 55, 0, 50, kBarHeight));
    filterBuuton->tag = kFilterTag;
    filterBuuton->setImage(kit::Image::named("filter_icon"));
    filterBuuton->titleLabel()->setFont(kit::Font::systemFont(15));
    filterBuuton->setTitleColor(kit::Color::whiteColor());
    const auto bar = host.sharedAs<BoardSearchBar>();
    filterBuuton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(bar, [](BoardSearchBar& me, kit::Control&) { me.filterButtonClick(); }));
    searchView->addSubview(filterBuuton);
    host.view()->addSubview(searchView);
    // The screen is handed over as a weak_ptr, so this argument does not make the notification
    // center an owner of it. This registration is what leads out of search mode: Return, the
    // search button and Escape merely end the editing.
    kit::NotificationCenter::defaultCenter().addObserver(
        std::weak_ptr<const void>(shared), kit::KeyboardWillHideNotification, nullptr,
        kit::weakly(bar, [](BoardSearchBar& me, const kit::Notification&) { me.hiddenKey(); }));
}

// The tag is the button's mode, and filterButtonClick reads it to choose between searching and
// opening the panel. Tag, title and image therefore change together; the image is cleared when the
// title is set and the other way round, so the two never show at once.
void BoardSearchBar::changeFilterButton(bool filterForm) {
    if (filterForm) {
        filterBuuton->tag = kFilterTag;
        filterBuuton->setTitle(std::nullopt);
        filterBuuton->setImage(kit::Image::named("filter_icon"));
    } else {
        filterBuuton->tag = kSearchTag;
        filterBuuton->setImage(nullptr);
        filterBuuton->setTitle(std::string("搜索"));
    }
}

// Does nothing when the bar is already in the wanted state, so callers need not check first.
// Closing a panel or losing the keyboard can both ask for the lowered bar without harm.
void BoardSearchBar::raiseBar(bool up) {
    if (up == raised_) {
        return;
    }
    raised_ = up;
    auto& host = searchHost();
    // Comes before the bounds are read below, so that the frames are worked out from the view as
    // it stands once the navigation bar has been switched.
    if (auto navigation = host.navigationController()) {
        navigation->setNavigationBarHidden(up, false);
    }
    // Raised, the bar is a level of its own over the list: Escape closes the search or the
    // filter panel, as the panel's back arrow does, and leaves the screen where it is.
    if (up) {
        kit::markOverlay(*searchView, kit::weakly(host.sharedAs<BoardSearchBar>(), [](BoardSearchBar& me) {
            if (me.filterOpen_) {
                me.clickFilterView(false);
            } else {
                searchEndEditing();
            }
        }));
    } else {
        kit::unmarkOverlay(*searchView);
    }
    const auto bounds = host.view()->bounds();
    const double top = up ? kRaisedTop : 0;
    searchView->setFrame(kit::Rect(0, top, bounds.width(), kBarHeight));
    // Raised in a view 568 high, the list starts at 20 + 44 = 64 and is 504 high; lowered, it
    // starts at 44. The height is held at zero or above for a view shorter than the bar.
    const double listTop = top + kBarHeight;
    if (auto table = searchedTable()) {
        table->setFrame(kit::Rect(0, listTop, bounds.width(), std::max(0.0, bounds.height() - listTop)));
    }
    // Only the panel's top follows the list. Its height is set separately, by showFilter or
    // showFilter2.
    if (filterView) {
        auto frame = filterView->frame();
        filterView->setFrame(kit::Rect(frame.x(), listTop, frame.width(), frame.height()));
    }
}

void BoardSearchBar::search() {
    auto& host = searchHost();
    const std::string text = searchTextField->text();
    // Empty input ends here with a toast: queryWord keeps its earlier value, no request goes out,
    // and after Return the keyboard stays up for another try.
    if (Formatter::isNullOrEmpty(kit::Value(text))) {
        HUD::showToast(host.sharedAs<kit::ViewController>(), std::string(board::kEmptyInput));
        return;
    }
    HUD::showLoadingWithMessage(host.sharedAs<kit::ViewController>(), std::string(board::kSearching));
    // Has to be set before startAfresh, which asks for the first page of the search now set; the
    // other way round the request would go with the previous word.
    queryWord = text;
    startAfresh();
    searchEndEditing();
}

void BoardSearchBar::textFieldDidBeginEditing(kit::TextField&) {
    auto& host = searchHost();
    // Takes away the empty-list message while the user types; showEmptyState puts it back once the
    // keyboard has gone and the list is still empty.
    if (listEmpty()) {
        HUD::hideBGLoading(host.sharedAs<kit::ViewController>());
    }
    // Must precede showFilter2 below, which takes the table's height after this call has resized
    // it.
    raiseBar(true);
    if (filterView) {
        // The panel becomes a dim cover over the list: a tap on it closes it.
        const auto table = searchedTable();
        filterView->showFilter2(table ? table->frame().height() : 0);
        filterView->hiddenTableView();
    }
    changeFilterButton(false);
    searchView->setBackgroundColor(GradualColorLayerTool::BgImageFromColors(
        {searchHex(BSViewController::kBarStart), searchHex(BSViewController::kBarEnd)},
        searchView->bounds()));
}

bool BoardSearchBar::textFieldShouldReturn(kit::TextField&) {
    search();
    return true;
}

bool BoardSearchBar::textFieldShouldClear(kit::TextField&) {
    // What is listed stays; the next request goes without a word.
    queryWord.reset();
    return true;
}

void BoardSearchBar::hiddenKey() {
    // An open panel also needs the raised bar, so a keyboard going away must not lower it. Without
    // the filterOpen_ test the panel would be hidden while the flag still said open.
    if (searchHost().isHiddenBorder || filterOpen_) {
        return;
    }
    searchView->setBackgroundColor(searchHex(kBarGrey));
    // Leaving the field only restores the bar: a search is sent by Return or "搜索" alone.
    changeFilterButton(true);
    raiseBar(false);
    // Removes the dim cover that textFieldDidBeginEditing laid over the list.
    if (filterView && !filterView->isHidden()) {
        filterView->setHidden(true);
    }
    showEmptyState();
}

void BoardSearchBar::showEmptyState() {
    auto host = searchHost().sharedAs<kit::ViewController>();
    // An empty list counts as "nothing found" only once it has loaded; before that, no message is
    // shown.
    if (listEmpty() && listLoaded()) {
        HUD::showBGLoadEmptyWithMessage(host, std::string(board::kNothingFound));
    }
}

void BoardSearchBar::filterButtonClick() {
    // The mode is read before editing ends, because hiddenKey sets the tag back to the filter
    // form. Ending the editing first also puts the keyboard away for empty input, where search
    // returns before doing so itself.
    if (filterBuuton->tag == kSearchTag) {
        searchEndEditing();
        search();
        return;
    }
    clickFilterView(!filterOpen_);
}

// Opening covers the bar with a back arrow, a title and perhaps a confirm button, and hides the
// search box and the filter button; closing reverses each step. The added views are not kept in
// fields but found again by their tags, so a view added here needs its tag in the closing loop.
void BoardSearchBar::clickFilterView(bool open) {
    auto& host = searchHost();
    auto shared = host.sharedAs<kit::ViewController>();
    const auto bar = host.sharedAs<BoardSearchBar>();
    if (open) {
        // filterReady is asked first, so a host can start fetching what it lacks even when no
        // panel exists yet. Refusal leaves the bar as it was.
        if (!filterReady() || !filterView) {
            return;
        }
        // Set before the bar moves, so that hiddenKey and the Escape handler already treat the
        // screen as filtering.
        filterOpen_ = true;
        HUD::hideBGLoading(shared);
        raiseBar(true);
        searchView->setBackgroundColor(GradualColorLayerTool::BgImageFromColors(
            {searchHex(BSViewController::kBarStart), searchHex(BSViewController::kBarEnd)},
            searchView->bounds()));
        const double width = host.view()->bounds().width();
        auto back = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 45, kBarHeight));
        back->tag = kBackTag;
        back->setImage(kit::Image::named(BSViewController::kBackImage));
        back->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(bar, [](BoardSearchBar& me, kit::Control&) { me.clickFilterView(false); }));
        auto title = kit::create<kit::Label>(kit::Rect((width - 54) / 2, 11, 54, 22.5));
        title->tag = kTitleTag;
        title->setText(std::string("筛选"));
        title->setFont(kit::Font::systemFont(15));
        title->setTextColor(kit::Color::whiteColor());
        title->setTextAlignment(kit::TextAlignment::Center);
        searchView->addSubview(back);
        searchView->addSubview(title);
        if (filterConfirms()) {
            auto confirm =
                kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 45, 0, 45, kBarHeight));
            confirm->tag = kConfirmTag;
            confirm->setTitle(std::string("确定"));
            confirm->setTitleColor(kit::Color::whiteColor());
            confirm->titleLabel()->setFont(kit::Font::systemFont(15));
            confirm->addTarget(
                kit::ControlEventTouchUpInside,
                kit::weakly(bar, [](BoardSearchBar& me, kit::Control&) { me.filterConfirmed(); }));
            searchView->addSubview(confirm);
        }
        searchAllView->setHidden(true);
        filterBuuton->setHidden(true);
        host.view()->bringSubviewToFront(filterView);
        const auto table = searchedTable();
        // Read after raiseBar, so this is the raised list's top, and the panel fills the view from
        // there down. Without a table the same place is computed: 20 + 44 = 64, which leaves 504
        // points in a view 568 high.
        const double listTop = table ? table->frame().y() : kRaisedTop + kBarHeight;
        filterView->showFilter(std::max(0.0, host.view()->bounds().height() - listTop));
        return;
    }
    filterOpen_ = false;
    // The confirm button exists only where filterConfirms is true; a tag that finds no view is
    // skipped.
    for (int tag : {kBackTag, kTitleTag, kConfirmTag}) {
        if (auto item = searchView->viewWithTag(tag)) {
            item->removeFromSuperview();
        }
    }
    searchView->setBackgroundColor(searchHex(kBarGrey));
    searchAllView->setHidden(false);
    filterBuuton->setHidden(false);
    if (filterView) {
        filterView->setHidden(true);
    }
    raiseBar(false);
    // Opening took the empty-list message away, so closing decides again: back if the list has
    // loaded and is empty, otherwise hidden.
    if (listEmpty() && listLoaded()) {
        showEmptyState();
    } else {
        HUD::hideBGLoading(shared);
    }
}

} // namespace pellak
