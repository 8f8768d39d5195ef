#pragma once
// kit::ActivityViewController: the share sheet for one or more items (page addresses, texts,
// pictures).
// It lists the app's own activities that can act on the items, in the order given, each as a
// button with its title and image, and a cancel button. Choosing one prepares it with the items
// and performs it; once the activity reports that it finished, the sheet goes away and the
// completion handler hears the activity's type and whether it completed. Cancel reports an empty
// type, not completed. Present it like any screen (a tablet shows it as a popover).
//
// kit::Activity: one thing the sheet can do with the items, written by the app.
// Main thread only.

#include "kit/graphics/Image.h"
#include "kit/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

// One shared item: an address (isURL), a text, or a picture (image set, value empty).
struct ActivityItem {
    std::string value;
    bool isURL = false;
    ImagePtr image = nullptr;
    static ActivityItem url(std::string address) { return {std::move(address), true, nullptr}; }
    static ActivityItem text(std::string text) { return {std::move(text), false, nullptr}; }
    static ActivityItem picture(ImagePtr image) { return {std::string(), false, std::move(image)}; }
    bool operator==(const ActivityItem&) const = default;
};

class Activity : public Object {
public:
    // The type the completion handler reports; by default the activity's title.
    virtual std::string activityType() const { return activityTitle(); }
    virtual std::string activityTitle() const = 0;
    virtual ImagePtr activityImage() const = 0;
    virtual bool canPerformWithActivityItems(const std::vector<ActivityItem>& items) const = 0;
    virtual void prepareWithActivityItems(const std::vector<ActivityItem>& /*items*/) {}
    virtual void performActivity() = 0;

    // The activity says it is done (completed or not); the sheet that runs it closes.
    void activityDidFinish(bool completed);

private:
    friend class ActivityViewController;
    std::function<void(bool)> finished_;
};

class ActivityViewController : public ViewController {
public:
    using Completion = std::function<void(const std::string& activityType, bool completed)>;

    ActivityViewController(std::vector<ActivityItem> items,
                           std::vector<std::shared_ptr<Activity>> applicationActivities);

    const std::vector<ActivityItem>& activityItems() const { return items_; }
    const std::vector<std::shared_ptr<Activity>>& applicationActivities() const { return activities_; }
    // The activities the sheet offers: those that can act on the items, in order.
    std::vector<std::shared_ptr<Activity>> availableActivities() const;
    Completion completionHandler;
    // The cancel button's title: the platform's English one unless the app names it in its own
    // language. Set before the sheet is shown.
    std::string cancelTitle = "Cancel";

    // The user picks an offered activity (what its button does); one not offered is ignored.
    void chooseActivity(const std::shared_ptr<Activity>& activity);
    // The cancel button.
    void cancel();

    void loadView() override;

private:
    void finish(const std::string& type, bool completed);

    std::vector<ActivityItem> items_;
    std::vector<std::shared_ptr<Activity>> activities_;
    std::shared_ptr<Activity> running_;
    bool finished_ = false;
};

} // namespace kit
