#pragma once
// The signed-in user's own activities of the REST server's activity module: published (0),
// collected (1) or joined (2), ten a page from page 0, each row with its status badge. A row opens
// the activity's detail; leaving a collected or joined activity there takes its row off.

#include "activity/RestActivityList.h"
#include "activity/SchoolActivityLists.h"

#include <memory>
#include <optional>
#include <string>

namespace pellak {

class SchoolActivityMyCon : public RestActivityListScreen {
public:
    SchoolActivityMyCon() : RestActivityListScreen(true) {}

    // 0 published by the user, 1 collected, 2 joined.
    int type = 0;
    std::optional<ActivityFilters> datasDic;

    void viewDidLoad() override;
    void applyRows() override;
    static std::optional<std::string> titleFor(int type);
    static std::optional<std::string> statusImageFor(const std::optional<std::string>& status);

    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
};

} // namespace pellak
