#pragma once
// The search bar of the market and of the lost-and-found board, and the two modes it leads into.
// Browsing, the grey bar sits under the navigation bar with the search field and the filter
// button. Searching (the field is edited) and filtering (the filter button) take the top of the
// screen: the navigation bar goes, the bar moves down to just under the status bar on the
// gradient, the list below it grows by 44 points and the filter panel follows the list; leaving
// the mode puts everything back. While the field is edited the filter button reads "搜索"; a
// search goes by Return or that button alone, never by the keyboard going away. A screen mixes
// this in and answers the hooks below.

#include "kit/ui/TextField.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class Button;
class TableView;
class View;
class ViewController;
} // namespace kit

namespace pellak {

class BSViewController;
class FilterView;

class BoardSearchBar : public kit::TextFieldDelegate {
public:
    static constexpr int kFilterTag = 1010;
    static constexpr int kSearchTag = 1111;
    static constexpr int kBackTag = 22222;
    static constexpr int kTitleTag = 33333;
    static constexpr int kConfirmTag = 44444;

    std::shared_ptr<kit::View> searchView;
    std::shared_ptr<kit::View> searchAllView;
    std::shared_ptr<kit::TextField> searchTextField;
    std::shared_ptr<kit::Button> filterBuuton;
    std::shared_ptr<FilterView> filterView;
    // The word of the last search sent; none once the field is cleared.
    std::optional<std::string> queryWord;

    void filterButtonClick();
    void search();
    // Opens or closes the filter panel with its bar ("筛选" between a back arrow and, where the
    // screen confirms its choices, "确定").
    void clickFilterView(bool open);
    // Whether the bar is in search or filter mode (moved up, navigation bar hidden).
    bool barRaised() const { return raised_; }
    bool filterOpen() const { return filterOpen_; }

    void textFieldDidBeginEditing(kit::TextField&) override;
    bool textFieldShouldReturn(kit::TextField&) override;
    bool textFieldShouldClear(kit::TextField&) override;

protected:
    virtual ~BoardSearchBar() = default;

    // The screen, its list, and what the list holds.
    virtual BSViewController& searchHost() = 0;
    virtual std::shared_ptr<kit::TableView> searchedTable() const = 0;
    virtual bool listEmpty() const = 0;
    virtual bool listLoaded() const = 0;
    // A first page for the search or filter now set.
    virtual void startAfresh() = 0;
    // Whether the panel can open now (the screen may fetch what it lacks and say so).
    virtual bool filterReady() { return true; }
    virtual bool filterConfirms() const { return false; }
    virtual void filterConfirmed() {}

    // Puts the bar on the screen and follows the keyboard; the screen's view must be loaded.
    void buildSearchBar(const std::string& placeholder);
    void changeFilterButton(bool filterForm);
    // Leaving search mode when the keyboard goes.
    void hiddenKey();
    // Moves the bar, the list and the panel up (search and filter mode) or back.
    void raiseBar(bool up);

private:
    void showEmptyState();
    std::weak_ptr<kit::ViewController> host_;
    bool filterOpen_ = false;
    bool raised_ = false;
};

} // namespace pellak
