#pragma once
// The organisation records as the club routes send them: list entries of the main page, the quick
// search and the all-clubs list, one club's detail with the viewer's role, its photo posts, its
// application labels and its activities. Every record reads its reply through its field table.

#include "Entity/ModelBase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

// A top club of the main page (`data.top` of ClubIndex).
struct SchoolOrgsModel : Record<SchoolOrgsModel> {
    std::optional<std::string> clubId;
    std::optional<std::string> name;
    std::optional<std::string> headPic;
    std::optional<std::string> startTime;
    static const model::Schema& fields();
};

// A club the user belongs to (`data.self` of ClubIndex).
struct SchoolMyOrgsModel : Record<SchoolMyOrgsModel> {
    std::optional<std::string> clubId;
    std::optional<std::string> name;
    std::optional<std::string> headPic;
    std::optional<std::string> startTime;
    std::optional<std::string> position;
    // New messages from the club; a badge unless unset or "0".
    std::optional<std::string> msgCount;
    static const model::Schema& fields();
};

// A quick-search entry (`data` of CheckRelated); the id comes from "clubId".
struct SchoolSearchDataModel : Record<SchoolSearchDataModel> {
    std::optional<std::string> clubId;
    std::optional<std::string> number;
    std::optional<std::string> name;
    static const model::Schema& fields();
};

// A row of the all-clubs list (`data` of ClubList).
struct SchoolOrgSearchResultModel : Record<SchoolOrgSearchResultModel> {
    std::optional<std::string> resultOrgId;
    std::optional<std::string> number;
    std::optional<std::string> name;
    std::optional<std::string> headPic;
    std::optional<std::string> qrcode;
    std::optional<std::string> introduce;
    std::optional<std::string> typeId;
    std::optional<std::string> orgId;
    std::optional<std::string> startTime;
    std::optional<std::string> endTime;
    std::optional<std::string> sum;
    std::optional<std::string> type;
    std::optional<std::string> org;
    static const model::Schema& fields();

    // The introduction's height in the 12-point system font at the screen width less 104; measured
    // on the first read that finds 0 and kept.
    double introduceHeight();
    void setIntroduceHeight(double height) { introduceHeight_ = height; }

private:
    double introduceHeight_ = 0;
};

// The viewer's place in one club, from the record's own `role`. Anything the server sends that is
// not one of the known roles counts as an outsider.
enum class OrgRole { Outsider, Member, Officer, Head };

// One club as its detail screen loads it (`data` of ClubContent).
struct OrgDetailVCModel : Record<OrgDetailVCModel> {
    std::optional<std::string> clubId;
    std::optional<std::string> number;
    std::optional<std::string> name;
    // "2": screening, then interview; anything else: one review.
    std::optional<std::string> category;
    std::optional<std::string> image;
    std::optional<std::string> headPic;
    std::optional<std::string> typeId;
    std::optional<std::string> orgId;
    std::optional<std::string> introduce;
    std::optional<std::string> type;
    std::optional<std::string> org;
    std::optional<std::string> pending;
    std::optional<std::string> qrcode;
    // "0" outsider, "3" member, "1"/"2" officers, "-1" the officer who may rename the club.
    std::optional<std::string> role;
    std::optional<std::string> isjoined;
    std::optional<std::string> visible;
    static const model::Schema& fields();

    // The role text the record holds once trimmed, "0" unless it is a known role.
    std::string roleText() const;
    OrgRole orgRole() const;
    // Officers of every rank (1, 2, -1).
    bool isOfficer() const;

    // The introduction block's height: the text's height plus 20, kept once measured.
    double introduceHeight();
    void setIntroduceHeight(double height) { introduceHeight_ = height; }

private:
    double introduceHeight_ = 0;
};

// The rights a role gives, for records that have not loaded yet too (an outsider's).
OrgRole orgRoleOf(const std::shared_ptr<OrgDetailVCModel>& record);
bool orgRoleIsOfficer(OrgRole role);

// One photo post (`data.elegant` of ElegantIndex).
struct OrgDetailDisplayModel : Record<OrgDetailDisplayModel> {
    std::optional<std::string> cellId;
    std::optional<std::string> content;
    std::optional<std::string> userId;
    std::optional<std::string> gmtCreate;
    // The post's year group within the list: 1 for the first group, 2 for the second...
    std::int64_t crsyear = 0;
    std::optional<std::string> month;
    std::optional<std::string> day;
    std::optional<std::string> times;
    std::optional<std::string> year;
    std::vector<std::string> img;
    static const model::Schema& fields();
};

// Up to nine picture addresses under the keys "0" to "8".
struct cellImages : Record<cellImages> {
    std::optional<std::string> first, second, third, forth, fifth, sixth, seventh, eighth, ninth;
    static const model::Schema& fields();
};

// An application label (`data` of ClubLabel).
struct OrgDetailApplyLabelModel : Record<OrgDetailApplyLabelModel> {
    std::optional<std::string> labelId;
    std::optional<std::string> name;
    static const model::Schema& fields();
};

// An activity of the latest-activities lists (DynamicList, InfoActList types 1 and 2).
struct SchoolOrgLatestNewsModel : Record<SchoolOrgLatestNewsModel> {
    std::optional<std::string> activityId, sponsor, schoolId, type, online, vote, volunteer, title, comefrom,
        listImage, place, browse, startTime, endTime, time, comments, belongs;
    static const model::Schema& fields();
};

// An activity of one club (InfoActList type 3).
struct OrgActivityModel : Record<OrgActivityModel> {
    std::optional<std::string> activityId, sponsor, schoolId, type, online, volunteer, title, listImage,
        place, browse, startTime, endTime, time;
    std::int64_t comments = 0;
    std::optional<std::string> vote;
    static const model::Schema& fields();
};

} // namespace pellak
