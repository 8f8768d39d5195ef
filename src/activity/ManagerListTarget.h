#pragma once
// What the management hub sets on a participant list screen before pushing it. The list screens
// live a level up (activitymanage) and are made by class name; they answer this interface.

#include <string>

namespace pellak {

class ManagerListTarget {
public:
    virtual ~ManagerListTarget() = default;
    // In the hub's order: managerType, title, titleString (empty: not set), the activity,
    // needShowRedStar; then the title view is configured when asked.
    virtual void configureFromHub(int managerType, const std::string& title, const std::string& titleString,
                                  const std::string& activityId, bool needShowRedStar,
                                  bool configureTitle) = 0;
};

} // namespace pellak
