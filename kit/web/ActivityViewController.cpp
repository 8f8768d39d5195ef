/*
 * Builds a sheet with one button per activity that can act on the shared items, and turns the
 * first ending, an activity's report or a cancel, into a single call of the completion handler if
 * one is set. A tapped row goes through chooseActivity, which hooks the sheet into the activity
 * and starts it; the activity's report comes back through that hook to finish. While running_ is
 * set, a second choice and a cancel are ignored, and finished_ makes later endings do nothing.
 */
#include "kit/web/ActivityViewController.h"

#include "kit/foundation/WeakBind.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"

#include <algorithm>

namespace kit {

namespace {

// Rows are spaced 57 apart and a button is 57 - 8 = 49 high, which leaves a gap of 8 below it.
constexpr double kRowHeight = 57;
constexpr double kMargin = 8;

} // namespace

void Activity::activityDidFinish(bool completed) {
    // The sheet's hook runs once; an activity that reports twice is heard once.
    auto finished = std::move(finished_);
    // A moved-from std::function has no promised state, so it is cleared before the call.
    finished_ = nullptr;
    if (finished) {
        finished(completed);
    }
}

ActivityViewController::ActivityViewController(std::vector<ActivityItem> items,
                                               std::vector<std::shared_ptr<Activity>> applicationActivities)
    : items_(std::move(items)), activities_(std::move(applicationActivities)) {
    // Null entries go here because availableActivities calls through each pointer unchecked.
    activities_.erase(std::remove(activities_.begin(), activities_.end(), nullptr), activities_.end());
}

std::vector<std::shared_ptr<Activity>> ActivityViewController::availableActivities() const {
    std::vector<std::shared_ptr<Activity>> offered;
    for (const auto& activity : activities_) {
        if (activity->canPerformWithActivityItems(items_)) {
            offered.push_back(activity);
        }
    }
    return offered;
}

void ActivityViewController::chooseActivity(const std::shared_ptr<Activity>& activity) {
    if (running_ || finished_ || !activity) {
        return;
    }
    const auto offered = availableActivities();
    if (std::find(offered.begin(), offered.end(), activity) == offered.end()) {
        return;
    }
    // Set before the activity starts, since performActivity may report at once, and finish then
    // clears it.
    running_ = activity;
    const std::string type = activity->activityType();
    // The hook refers to the sheet weakly: the sheet owns its activities, so a strong reference
    // back would form a cycle.
    activity->finished_ =
        kit::weakly(sharedAs<ActivityViewController>(),
                    [type](ActivityViewController& sheet, bool completed) { sheet.finish(type, completed); });
    activity->prepareWithActivityItems(items_);
    activity->performActivity();
}

void ActivityViewController::cancel() {
    if (!running_) {
        finish("", false);
    }
}

void ActivityViewController::finish(const std::string& type, bool completed) {
    if (finished_) {
        return;
    }
    finished_ = true;
    running_.reset();
    // The handler is copied so that the report doesn't need the sheet after its dismissal.
    auto completion = completionHandler;
    auto report = [completion, type, completed] {
        if (completion) {
            completion(type, completed);
        }
    };
    if (presentingViewController()) {
        dismissViewController(true, report);
    } else {
        report();
    }
}

void ActivityViewController::loadView() {
    auto root = kit::create<View>();
    root->setBackgroundColor(Color(0, 0, 0, 0.4));
    setView(root);
    const auto offered = availableActivities();
    // The rows stand at the bottom of the screen, the cancel row last, as every sheet does.
    const double rows = static_cast<double>(offered.size() + 1);
    // Two offered activities make three rows: the first starts 171 above the bottom, the cancel
    // row 57 above it.
    double y = Screen::main().bounds().size.height - rows * kRowHeight;
    auto addRow = [&](const std::optional<std::string>& title, const ImagePtr& image,
                      std::function<void(ActivityViewController&)> action) {
        auto button = Button::buttonWithType(ButtonType::System);
        button->setFrame(
            {{kMargin, y}, {Screen::main().bounds().size.width - 2 * kMargin, kRowHeight - kMargin}});
        button->setBackgroundColor(Color::whiteColor());
        button->setTitle(title);
        button->setImage(image);
        button->addTarget(ControlEventTouchUpInside,
                          kit::weakly(sharedAs<ActivityViewController>(),
                                      [action](ActivityViewController& sheet, Control&) { action(sheet); }));
        root->addSubview(button);
        y += kRowHeight;
        return button;
    };
    for (const auto& activity : offered) {
        addRow(activity->activityTitle(), activity->activityImage(),
               kit::weakly(activity, [](const std::shared_ptr<Activity>& a, ActivityViewController& sheet) {
                   sheet.chooseActivity(a);
               }));
    }
    // Escape takes the cancel row.
    markOverlay(*root, addRow(cancelTitle, nullptr, [](ActivityViewController& sheet) { sheet.cancel(); }));
}

} // namespace kit
