#pragma once
// What a club's screen takes from the screen that opens it by class name (the club detail opens
// the administration screens through kit::ScreenRegistry): the club, and for the applicant
// screens the title with its optional red star.

#include <string>

namespace pellak {

class ClubScreenTarget {
public:
    virtual ~ClubScreenTarget() = default;
    virtual void setClubId(const std::string& clubId) = 0;
    // The applicant screens: the plain title, the title with its star ("申请人管理*") and whether
    // the star shows (the club has pending applications).
    virtual void configureTitle(const std::string& title, const std::string& titleString,
                                bool needShowRedStar) {
        (void)title;
        (void)titleString;
        (void)needShowRedStar;
    }
};

} // namespace pellak
