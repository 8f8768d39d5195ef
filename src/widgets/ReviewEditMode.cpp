/*
 * Switches a list screen between normal and edit mode and supplies the dialog, title and button
 * bar that go with it. attach must come first: it stores the host and the list getter and creates
 * the buttons the other methods place in the navigation bar. Entering, ticking and leaving act on
 * the list's selection, swap the bar items and then call the screen's callbacks, so the screen
 * reloads from the new state. Host and list are looked up at each use, and a step whose target is
 * gone is skipped.
 */
#include "widgets/ReviewEditMode.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/ViewController.h"
#include "widgets/PagedList.h"
#include "widgets/ReviewListBars.h"

#include <algorithm>

namespace pellak {

namespace {

kit::Color editHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

} // namespace

ReviewEditMode::ReviewEditMode(ReviewEditDesign design) : design_(std::move(design)) {}

void ReviewEditMode::attach(const std::shared_ptr<kit::ViewController>& host,
                            std::function<std::shared_ptr<PagedList>()> list) {
    host_ = host;
    // Kept as a getter and asked on each use, so the screen may replace its list or have none yet.
    list_ = std::move(list);
    // This object owns the buttons and they own their handlers; a weak binding keeps that from
    // becoming an ownership cycle.
    auto bind = [self = sharedAs<ReviewEditMode>()](void (ReviewEditMode::*member)()) {
        return kit::weakly(self, [member](ReviewEditMode& me, kit::Control&) { (me.*member)(); });
    };
    editButton = reviewBarTextButton("编辑");
    // enter returns a bool and so does not fit bind, which takes void members; a tap has no use
    // for the result.
    editButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ReviewEditMode>(), [](ReviewEditMode& me, kit::Control&) { me.enter(); }));
    selectAllButton = reviewBarTextButton("全选");
    selectAllButton->addTarget(kit::ControlEventTouchUpInside, bind(&ReviewEditMode::selectAll));
    cancelSelectAllButton = reviewBarTextButton("取消全选");
    cancelSelectAllButton->addTarget(kit::ControlEventTouchUpInside, bind(&ReviewEditMode::unselectAll));
}

void ReviewEditMode::showRight(const std::shared_ptr<kit::Button>& button) {
    if (auto host = host_.lock()) {
        host->navigationItem()->setRightBarButtonItem(kit::create<kit::BarButtonItem>(button));
    }
}

void ReviewEditMode::say(const std::string& text) {
    if (auto host = host_.lock()) {
        HUD::showToast(host, text);
    }
}

void ReviewEditMode::changed() {
    if (reload) {
        reload();
    }
}

void ReviewEditMode::showNormalItems() {
    auto host = host_.lock();
    if (!host) {
        return;
    }
    showRight(editButton);
    auto items = normalLeftItems ? normalLeftItems() : std::vector<std::shared_ptr<kit::BarButtonItem>>();
    host->navigationItem()->setLeftBarButtonItems(items);
    // The screen's own left items take the place of the system back button; with none, the back
    // button is shown again, undoing what enter hid.
    host->navigationItem()->setHidesBackButton(!items.empty());
}

bool ReviewEditMode::tickable(const kit::Value& row) const {
    return !design_.tickable || design_.tickable(row);
}

// The checks come before any change, so a refusal leaves the mode, the ticks and the bar as they
// were. entersWithoutRows skips them both.
bool ReviewEditMode::enter() {
    auto list = list_ ? list_() : nullptr;
    auto host = host_.lock();
    if (!list || !host) {
        return false;
    }
    const auto& rows = list->rows();
    if (!design_.entersWithoutRows) {
        if (rows.empty() && design_.noDataText) {
            say(*design_.noDataText);
            return false;
        }
        // none_of is true for an empty list as well, so a design without noDataText gets the
        // all-refused text when there are no rows.
        if (std::none_of(rows.begin(), rows.end(), [this](const kit::Value& row) { return tickable(row); })) {
            say(design_.allRefusedText);
            return false;
        }
    }
    // Set before the callbacks below, since shown() filters by it when the screen reloads.
    editing_ = true;
    list->clearSelection();
    showRight(selectAllButton);
    host->navigationItem()->setHidesBackButton(true);
    if (design_.leaveTitle) {
        auto leaveButton = reviewBarTextButton(design_.leaveTitle->c_str());
        leaveButton->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<ReviewEditMode>(), [](ReviewEditMode& me, kit::Control&) { me.leave(); }));
        host->navigationItem()->setLeftBarButtonItems({kit::create<kit::BarButtonItem>(leaveButton)});
    } else {
        host->navigationItem()->setLeftBarButtonItems(reviewEditLeftItems(
            kit::weakly(sharedAs<ReviewEditMode>(),
                        [](ReviewEditMode& me) {
                            // Looked up at the tap, so the screen may set back even after edit
                            // mode was entered.
                            if (me.back) {
                                me.back();
                            }
                        }),
            kit::weakly(sharedAs<ReviewEditMode>(), [](ReviewEditMode& me) { me.leave(); }),
            design_.crossPicture, design_.narrowBack, design_.tallBack));
    }
    if (modeChanged) {
        modeChanged(true);
    }
    changed();
    return true;
}

void ReviewEditMode::selectAll() {
    if (design_.selectAllToggles) {
        if (auto list = list_ ? list_() : nullptr) {
            allTicked_ ? list->clearSelection()
                       : list->selectAll([this](const kit::Value& row) { return tickable(row); });
        }
        allTicked_ = !allTicked_;
        changed();
        // The toggling design ends here and keeps its one button; only the other design swaps in
        // "取消全选".
        return;
    }
    if (auto list = list_ ? list_() : nullptr) {
        // Rows that may not be ticked are passed over, so a batch action never gets their ids from
        // here.
        list->selectAll([this](const kit::Value& row) { return tickable(row); });
    }
    showRight(cancelSelectAllButton);
    changed();
}

void ReviewEditMode::unselectAll() {
    if (auto list = list_ ? list_() : nullptr) {
        list->clearSelection();
    }
    showRight(selectAllButton);
    changed();
}

void ReviewEditMode::leave() {
    // Cleared before the reload at the end, so that shown() returns the full list again, with the
    // rows edit mode had left out.
    editing_ = false;
    if (auto list = list_ ? list_() : nullptr) {
        list->clearSelection();
    }
    showNormalItems();
    if (modeChanged) {
        modeChanged(false);
    }
    changed();
}

void ReviewEditMode::selectionSpent() {
    // A batch reply can arrive after the user has left edit mode; without this test "全选" would
    // replace "编辑" in the normal bar.
    if (editing_) {
        showRight(selectAllButton);
    }
    changed();
}

// For rows A, B and C with B not tickable, edit mode gives A and C, so C moves from index 2 to 1.
// A table showing this result must look its rows up in it too, not in the list's full rows.
std::vector<kit::Value> ReviewEditMode::shown(const std::vector<kit::Value>& rows) const {
    if (!editing_ || !design_.tickable) {
        return rows;
    }
    std::vector<kit::Value> kept;
    for (const auto& row : rows) {
        if (tickable(row)) {
            kept.push_back(row);
        }
    }
    return kept;
}

std::vector<std::string> ReviewEditMode::tickedOrAsk() {
    auto list = list_ ? list_() : nullptr;
    std::vector<std::string> ids = list ? list->selectedIds() : std::vector<std::string>();
    // A missing list counts as nothing ticked. Callers can stop on an empty result, as the user
    // has already been told.
    if (ids.empty()) {
        say(design_.tickFirstText);
    }
    return ids;
}

// Returns at once, before the user has chosen; the dialog keeps its own copy of action. Both host
// and action must be set, as they are used without a test.
void reviewConfirm(const std::shared_ptr<kit::ViewController>& host, const std::string& title,
                   const std::optional<std::string>& note, std::function<void()> action, bool plainNote) {
    auto alert =
        kit::AlertController::alertController(title, note.value_or(""), kit::AlertControllerStyle::Alert);
    // The styled message carries the same words as the plain one already given to the alert; only
    // its look differs.
    if (note && !plainNote) {
        kit::TextAttributes grey;
        grey.foregroundColor = editHex("#999999");
        grey.font = kit::Font::systemFont(12);
        alert->setAttributedMessage(kit::AttributedString(*note, grey));
    }
    alert->addAction(kit::AlertAction::actionWithTitle(std::string("取消"), kit::AlertActionStyle::Cancel));
    alert->addAction(kit::AlertAction::actionWithTitle(std::string("确定"), kit::AlertActionStyle::Default,
                                                       [action](kit::AlertAction&) { action(); }));
    host->presentViewController(alert, true);
}

std::shared_ptr<kit::Label> reviewStarTitle(const std::string& text, std::size_t starIndex, double width) {
    kit::TextAttributes white;
    white.font = kit::Font::boldSystemFont(17);
    white.foregroundColor = kit::Color::whiteColor();
    kit::AttributedString title(text, white);
    // An index at or past the end leaves the whole title white instead of colouring a range
    // outside the text.
    if (starIndex < title.length()) {
        kit::TextAttributes red;
        red.foregroundColor = kit::Color::colorWithRed(1, 0.23, 0.19);
        title.addAttributes(red, kit::Range(starIndex, 1));
    }
    auto label = kit::create<kit::Label>(kit::Rect(0, 0, width, 44));
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setAttributedText(title);
    return label;
}

std::shared_ptr<kit::View> reviewBatchBar(const kit::Rect& frame, const std::vector<ReviewBarButton>& buttons,
                                          std::optional<double> pictureX) {
    auto bar = kit::create<kit::View>(frame);
    bar->setBackgroundColor(editHex("#FFFFFF"));
    const double width = frame.width();
    const double height = frame.height();
    // Two buttons on a bar 320 wide get 160 each, the second starting at x = 160. The test for no
    // buttons avoids a division by zero.
    const double share = buttons.empty() ? width : width / static_cast<double>(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto& spec = buttons[i];
        auto button = reviewBottomButton(spec.title, spec.color, spec.icon);
        button->setFrame(kit::Rect(share * static_cast<double>(i), 0, share, height));
        if (pictureX) {
            // Takes away the icon reviewBottomButton has set, which would otherwise show twice and
            // push the title off centre.
            button->setImage(nullptr);
            auto picture = kit::create<kit::ImageView>(kit::Rect(*pictureX, 10, 21.5, 21.5));
            picture->setImage(kit::Image::named(spec.icon));
            // Lets a touch on the picture reach the button beneath it.
            picture->userInteractionEnabled = false;
            button->addSubview(picture);
        }
        // Copied because spec refers into the caller's vector, which may be gone by the time of a
        // tap.
        auto tap = spec.tap;
        button->addTarget(kit::ControlEventTouchUpInside, [tap](kit::Control&) {
            if (tap) {
                tap();
            }
        });
        bar->addSubview(button);
        // Drawn at the left edge of each button but the first, and added after that button so that
        // it lies on top.
        if (i > 0) {
            auto line = kit::create<kit::View>(kit::Rect(share * static_cast<double>(i), 10, 1, 22));
            line->setBackgroundColor(editHex("#F2F2F2"));
            bar->addSubview(line);
        }
    }
    return bar;
}

} // namespace pellak
