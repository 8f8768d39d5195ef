/*
 * Keeps one current picker panel in a static slot and slides it in and out at the bottom of the
 * screen. A show request takes the panel from the slot or loads one through the layout, hands it
 * the rows, delegate and target, and starts the opening slide. Cancel, OK and dismiss all end in
 * the same closing slide, whose completion takes the panel off the window and empties the slot if
 * it still holds that panel. If the screen's main view scrolls, opening makes room in it and moves
 * it, and closing scrolls it back.
 */
#include "widgets/CustomPickView.h"

#include "widgets/WidgetWindow.h"

#include "kit/foundation/WeakBind.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Layouts.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace pellak {

namespace {

// Owns the picker between its slides; initDismisUI() empties the slot when the closing one ends.
std::shared_ptr<CustomPickView>& livePicker() {
    static std::shared_ptr<CustomPickView> picker;
    return picker;
}

// The picker's pointers to its parts are weak, so the view tree is what owns them. The 44 point
// bar and the 216 point wheel together fill the 260 points.
kit::Layouts::Objects buildPickLayout(const std::shared_ptr<kit::Object>&) {
    const double w = widgets::screenSize().width;
    auto picker = kit::create<CustomPickView>(kit::Rect(0, 0, w, 260));
    picker->setBackgroundColor(kit::Color::whiteColor());
    auto back = kit::create<kit::View>(kit::Rect(0, 0, w, 44));
    back->setBackgroundColor(kit::Color(0.96, 0.96, 0.96, 1));
    back->autoresizingMask = kit::AutoresizingFlexibleWidth;
    auto cancel = kit::create<kit::Button>(kit::ButtonType::System, kit::Rect(10, 0, 60, 44));
    cancel->setTitle(std::string("取消"));
    auto ok = kit::create<kit::Button>(kit::ButtonType::System, kit::Rect(w - 70, 0, 60, 44));
    ok->setTitle(std::string("确定"));
    ok->autoresizingMask = kit::AutoresizingFlexibleLeftMargin;
    auto wheel = kit::create<kit::PickerView>(kit::Rect(0, 44, w, 216));
    wheel->autoresizingMask = kit::AutoresizingFlexibleWidth;
    cancel->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(picker, [](CustomPickView& self, kit::Control&) { self.clickCancleButtn(); }));
    ok->addTarget(kit::ControlEventTouchUpInside,
                  kit::weakly(picker, [](CustomPickView& self, kit::Control&) { self.clickDoneButton(); }));
    wheel->dataSource = std::static_pointer_cast<kit::PickerViewDataSource>(picker);
    wheel->delegate = std::static_pointer_cast<kit::PickerViewDelegate>(picker);
    back->addSubview(cancel);
    back->addSubview(ok);
    picker->addSubview(back);
    picker->addSubview(wheel);
    picker->pickV = wheel;
    picker->backView = back;
    picker->cancleButton = cancel;
    picker->okButton = ok;
    return {picker};
}

} // namespace

std::shared_ptr<CustomPickView> CustomPickView::current() {
    return livePicker();
}

std::shared_ptr<CustomPickView>
CustomPickView::showPickViewOn(const std::shared_ptr<kit::View>& target,
                               std::vector<std::shared_ptr<PickViewRow>> content,
                               const std::shared_ptr<CustomPickViewDelegate>& delegate) {
    // A picker still sliding out is left to finish; the request gets a new one.
    if (!livePicker() || livePicker()->closing_) {
        if (!kit::Layouts::hasLayout(kLayoutName)) {
            kit::Layouts::registerLayout(kLayoutName, buildPickLayout);
        }
        // This may replace a picker that is still closing; its running animation holds a
        // reference, so the old one lives until its slide ends.
        livePicker() = kit::Layouts::loadFirst<CustomPickView>(kLayoutName);
    }
    auto picker = livePicker();
    if (!picker) {
        return nullptr;
    }
    // Rows and target must be set before initUI(), which reloads the wheel from dataArray and
    // measures targetView.
    picker->delegate = delegate;
    picker->dataArray = std::move(content);
    picker->targetView = target;
    picker->initUI();
    return picker;
}

void CustomPickView::dismiss() {
    if (auto picker = livePicker(); picker && !picker->closing_) {
        // Unlike the buttons, this leaves the scroll view's content size as it is; only the offset
        // goes back.
        picker->initDismisUI(false);
    }
}

// If the key window is not at the normal level, the first normal-level window replaces it; with
// none, the key window stays. The result is null when there is no window or no controller.
std::shared_ptr<kit::View> CustomPickView::responseView() {
    auto& application = kit::Application::shared();
    auto window = application.keyWindow();
    if (window && window->windowLevel() != kit::WindowLevelNormal) {
        for (const auto& candidate : application.windows()) {
            if (candidate->windowLevel() == kit::WindowLevelNormal) {
                window = candidate;
                break;
            }
        }
    }
    if (!window) {
        return nullptr;
    }
    std::shared_ptr<kit::ViewController> controller;
    if (!window->subviews().empty()) {
        auto next = window->subviews().front()->nextResponder();
        // Tested first so that the screen on show is taken rather than the navigation controller's
        // own view.
        if (auto navigation = std::dynamic_pointer_cast<kit::NavigationController>(next)) {
            controller = navigation->visibleViewController();
        } else if (auto screen = std::dynamic_pointer_cast<kit::ViewController>(next)) {
            controller = screen;
        }
    }
    if (!controller) {
        controller = window->rootViewController();
    }
    return controller ? controller->view() : nullptr;
}

void CustomPickView::initUI() {
    // isShowing stays set until the closing slide has ended, so the panel is not slid in twice.
    if (isShowing) {
        return;
    }
    const auto screen = widgets::screenSize();
    if (auto wheel = pickV.lock()) {
        wheel->reloadAllComponents();
    }
    const double height = frame().size.height;
    setFrame({frame().origin.x, screen.height, screen.width, height});
    auto response = responseView();
    auto scroll = std::dynamic_pointer_cast<kit::ScrollView>(response);
    scrolled_ = scroll;
    if (scroll) {
        // The extra picker height gives the view room to scroll: 260 + 603 = 863 for a view 603
        // points high.
        scroll->setContentSize({0, height + scroll->frame().size.height});
    }
    auto window = kit::Application::shared().keyWindow();
    if (window) {
        window->addSubview(sharedAs<kit::View>());
    }
    float gap = 0;
    if (scroll && targetView) {
        const auto box = targetView->superview()
                             ? targetView->superview()->convertRectTo(targetView->frame(), scroll)
                             : targetView->frame();
        // The distance from the target's bottom edge to the screen's. A target at y = 400, 44
        // high, on a 667 point screen leaves 223; the offset below is then 260 - 223 + 20 = 57,
        // which lifts that edge from 444 to 387, 20 above the picker's top at 407.
        gap = static_cast<float>(screen.height - box.origin.y - box.size.height);
    }
    auto self = sharedAs<CustomPickView>();
    // Escape closes the picker as its cancel button does.
    kit::markOverlay(*self, kit::weakly(self, [](CustomPickView& picker) { picker.clickCancleButtn(); }));
    kit::View::animate(kSlideDuration, [self, screen, height, scroll, gap] {
        self->setFrame({0, screen.height - height, self->frame().size.width, height});
        if (scroll) {
            scroll->setContentOffset({0, height - static_cast<double>(gap) + 20});
        }
    });
    isShowing = true;
}

void CustomPickView::initDismisUI(bool resetContentSize) {
    // Set at once and not cleared again: further taps are ignored during the slide, and a new show
    // request gets its own picker.
    closing_ = true;
    auto scroll = std::dynamic_pointer_cast<kit::ScrollView>(responseView());
    const auto screen = widgets::screenSize();
    auto self = sharedAs<CustomPickView>();
    kit::View::animate(
        kSlideDuration,
        [self, screen, scroll] {
            self->setFrame({0, screen.height, self->frame().size.width, self->frame().size.height});
            if (scroll) {
                scroll->setContentOffset({0, 0});
            }
        },
        [self, scroll, resetContentSize](bool) {
            // A picker shown meanwhile over the same screen has made room for its own field: that
            // room stays.
            const auto live = livePicker();
            const bool taken = live && live != self && live->isShowing && live->scrolled_.lock() == scroll;
            if (resetContentSize && scroll && !taken) {
                scroll->setContentSize({0, 0});
            }
            self->targetView.reset();
            self->removeFromSuperview();
            self->isShowing = false;
            // The slot may already hold a newer picker, which the end of the old one must not
            // drop.
            if (livePicker() == self) {
                livePicker().reset();
            }
        });
}

void CustomPickView::selectIndex(const kit::IndexPath& path) {
    // Remembered here because OK reports currentSelectIndex and does not ask the wheel.
    currentSelectIndex = path;
    if (auto wheel = pickV.lock()) {
        wheel->selectRow(static_cast<int>(path.row), static_cast<int>(path.section), true);
    }
}

void CustomPickView::clickCancleButtn() {
    if (!closing_) {
        initDismisUI(true);
    }
}

void CustomPickView::clickDoneButton() {
    if (closing_) {
        return;
    }
    if (auto target = delegate.lock()) {
        // With no selection made, the first row counts. With 3 rows a remembered row 3 fails the
        // test below: nothing is reported, yet the picker still closes.
        const kit::IndexPath path = currentSelectIndex.value_or(kit::IndexPath(0, 0));
        // An empty list or a row beyond it reports nothing.
        if (path.row < dataArray.size()) {
            target->pickViewSelected(path, dataArray[path.row]);
        }
    }
    initDismisUI(true);
}

int CustomPickView::numberOfRowsInComponent(kit::PickerView&, int) {
    return static_cast<int>(dataArray.size());
}

// A row out of range or a null entry gets an empty title, not a missing one.
std::optional<std::string> CustomPickView::titleForRow(kit::PickerView&, int row, int) {
    if (row < 0 || static_cast<std::size_t>(row) >= dataArray.size() ||
        !dataArray[static_cast<std::size_t>(row)]) {
        return std::string();
    }
    return dataArray[static_cast<std::size_t>(row)]->strContent();
}

// The component is stored as the section, the same mapping selectIndex() uses the other way round.
void CustomPickView::didSelectRow(kit::PickerView&, int row, int component) {
    currentSelectIndex = kit::IndexPath(static_cast<std::size_t>(component), static_cast<std::size_t>(row));
}

} // namespace pellak
