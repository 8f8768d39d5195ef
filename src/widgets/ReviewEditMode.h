#pragma once
// Edit mode of the reviewed people lists (an activity's participants, a club's applicants), one
// design that every such screen configures: "编辑" on the right of the navigation bar; in edit
// mode "全选" / "取消全选" there and, on the left, a back arrow, a divider and the cross that
// leaves edit mode; the rows get tick boxes and the batch bar shows. People whose rows cannot be
// ticked (refused applicants) are left out of edit mode; "编辑" says why when nobody is left.
// The ticks are the selection of the screen's paged list, which survives reloads as far as the
// ticked rows are still listed.
//
// The screen keeps its own table, rows and batch actions: the edit mode tells it when the rows
// change (reload) and when the mode changes (modeChanged), and hands it the ticked ids.

#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Geometry.h"
#include "kit/ui/Forward.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

class PagedList;

struct ReviewEditDesign {
    // Whether a row may be ticked; every row when empty.
    std::function<bool(const kit::Value& row)> tickable;
    // Said when "编辑" finds no row at all; when absent the all-refused text is said instead.
    std::optional<std::string> noDataText = std::string("没有数据，无法编辑");
    std::string allRefusedText = "已全部拒绝，无法编辑";
    std::string tickFirstText = "请勾选";
    // A text item on the left of edit mode that leaves it, in place of the back arrow and the
    // cross.
    std::optional<std::string> leaveTitle;
    // "全选" keeps its title and toggles: a tap ticks every row unless the last tap did so, in
    // which case it clears the ticks.
    bool selectAllToggles = false;
    // "编辑" enters edit mode whatever rows there are.
    bool entersWithoutRows = false;
    // Where the cross's picture sits inside its button (reviewEditLeftItems); centred when absent.
    std::optional<kit::Rect> crossPicture;
    // The back arrow of edit mode is the narrow one (reviewEditLeftItems).
    bool narrowBack = false;
    // The back arrow of edit mode is the tall one, beside a tall separator (reviewEditLeftItems).
    bool tallBack = false;
};

class ReviewEditMode : public kit::Object {
public:
    explicit ReviewEditMode(ReviewEditDesign design = {});

    // The screen whose navigation item shows the buttons, and the list whose rows are ticked.
    void attach(const std::shared_ptr<kit::ViewController>& host,
                std::function<std::shared_ptr<PagedList>()> list);

    // The rows changed (the ticks, the mode): the screen reloads its table.
    std::function<void()> reload;
    // The mode changed: the screen shows or hides its batch bar and lays out.
    std::function<void(bool editing)> modeChanged;
    // The back arrow of edit mode: the screen leaves (pop or dismiss).
    std::function<void()> back;
    // The left items of normal mode; the navigation controller's back item when empty.
    std::function<std::vector<std::shared_ptr<kit::BarButtonItem>>()> normalLeftItems;

    bool editing() const { return editing_; }
    // The right item "编辑" and the normal left items (set-up, and a page without edit mode).
    void showNormalItems();
    // "编辑": false, with the reason said, when nobody can be ticked.
    bool enter();
    void selectAll();
    void unselectAll();
    // The cross.
    void leave();
    // After a batch change went through: nothing is ticked any more.
    void selectionSpent();
    // The rows as the table shows them: in edit mode only those that may be ticked.
    std::vector<kit::Value> shown(const std::vector<kit::Value>& rows) const;
    bool tickable(const kit::Value& row) const;
    // The ticked ids in ticking order; empty, with "请勾选" said, when nothing is ticked.
    std::vector<std::string> tickedOrAsk();

    std::shared_ptr<kit::Button> editButton;
    std::shared_ptr<kit::Button> selectAllButton;
    std::shared_ptr<kit::Button> cancelSelectAllButton;

private:
    void showRight(const std::shared_ptr<kit::Button>& button);
    void say(const std::string& text);
    void changed();

    ReviewEditDesign design_;
    // The toggling "全选" ticked everything last.
    bool allTicked_ = false;
    std::weak_ptr<kit::ViewController> host_;
    std::function<std::shared_ptr<PagedList>()> list_;
    bool editing_ = false;
};

// A row's report bound to a screen's operation, holding the screen without ownership.
template <class Screen>
std::function<void(const kit::Value&)> reviewRowAction(const std::shared_ptr<Screen>& screen,
                                                       void (Screen::*action)(const kit::Value&)) {
    return kit::weakly(screen, [action](Screen& me, const kit::Value& row) { ((me).*action)(row); });
}

// A confirmation before a change: the title, the note under it (in small grey type unless
// `plainNote`) when given, and "取消" / "确定"; `action` runs on "确定".
void reviewConfirm(const std::shared_ptr<kit::ViewController>& host, const std::string& title,
                   const std::optional<std::string>& note, std::function<void()> action,
                   bool plainNote = false);

// The title with its star: `text` in white with the character at `starIndex` red, in a label
// `width` wide.
std::shared_ptr<kit::Label> reviewStarTitle(const std::string& text, std::size_t starIndex, double width);

// The batch bar: white, `height` high, one button over its whole width or two halves with a
// divider between them. Each button: its title, the title's colour, its picture, and what a tap
// does. The picture is the button's own, beside the centred title, unless `pictureX` places it as
// a picture view of its own, 21.5 points square, at that x and 10 points down inside the button
// (the title then centred alone).
struct ReviewBarButton {
    const char* title;
    const char* color;
    const char* icon;
    std::function<void()> tap;
};
std::shared_ptr<kit::View> reviewBatchBar(const kit::Rect& frame, const std::vector<ReviewBarButton>& buttons,
                                          std::optional<double> pictureX = std::nullopt);

} // namespace pellak
