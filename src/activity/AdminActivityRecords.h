#pragma once
// The organiser's activity list as records: one page (AdminActivitiesInfoModel) with its rows
// (Acitivities), each row's activity body (ActivityInfo) with its sign-in state (zt), and the
// page's paging state (pager). Keys are the reply's own, but three of the body's.

#include "Entity/ModelBase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

// The activity's sign-in state.
struct zt : Record<zt> {
    // 1 sign-in under way (scanning allowed), 2 sign-in completed, -1 the activity ended.
    std::int64_t type = 0;
    // 0 not begun yet, 1 begun.
    std::int64_t isbegin = 0;
    // Before the start the minutes left ("-1": nothing to show); after it the number signed in.
    std::optional<std::string> sum;
    static const model::Schema& fields();
};

// The paging state of one page: 1 while more pages follow.
struct pager : Record<pager> {
    std::int64_t status = 0;
    std::optional<std::string> erro;
    static const model::Schema& fields();
};

struct ActivityInfo : Record<ActivityInfo> {
    // From the reply's "id".
    std::optional<std::string> activity_id;
    std::optional<std::string> title;
    std::optional<std::string> list_image;
    std::optional<std::string> start_time;
    std::optional<std::string> end_time;
    std::optional<std::string> place;
    std::optional<std::string> image;
    std::optional<std::string> text;
    std::optional<std::string> gmt_create;
    // From "_start_time" and "_end_time".
    std::optional<std::string> full_start_time;
    std::optional<std::string> full_end_time;
    std::optional<std::string> comment_count;
    std::optional<std::string> people_count;
    // 1 and 4 need no management, 2 is an activity without scan sign-in.
    std::int64_t activitymethodtype = 0;
    std::shared_ptr<pellak::zt> zt;
    std::optional<std::string> sponsor_name;
    std::optional<std::string> type_name;
    std::optional<std::string> online_name;
    std::optional<std::string> vote_name;
    std::optional<std::string> evaluate_name;
    // "1": recommended.
    std::optional<std::string> recommend;
    static const model::Schema& fields();
};

// One row of the list.
struct Acitivities : Record<Acitivities> {
    std::optional<std::string> sponsor_name;
    std::optional<std::string> type_name;
    std::optional<std::string> online_name;
    std::optional<std::string> vote_name;
    std::optional<std::string> evaluate_name;
    std::optional<std::string> activity_id;
    std::optional<std::string> school_id;
    std::optional<std::string> sponsor;
    std::optional<std::string> type_id;
    std::optional<std::string> online;
    std::optional<std::string> vote;
    std::optional<std::string> people;
    std::optional<std::string> signin;
    std::optional<std::string> attend;
    std::optional<std::string> attend_start_time;
    std::optional<std::string> attend_end_time;
    std::optional<std::string> audit;
    std::optional<std::string> comment_type;
    std::optional<std::string> evaluate;
    std::optional<std::string> volunteer;
    std::optional<std::string> status;
    std::optional<std::string> browse;
    // The publisher, compared with the signed-in user before the hub opens.
    std::optional<std::string> user_id;
    std::shared_ptr<ActivityInfo> activity_info;
    static const model::Schema& fields();
};

// One page of the list (the reply's `data`); later pages are appended to `activities`.
struct AdminActivitiesInfoModel : Record<AdminActivitiesInfoModel> {
    std::optional<std::string> currentSchoolId;
    std::vector<std::shared_ptr<Acitivities>> activities;
    std::shared_ptr<pellak::pager> pager;
    static const model::Schema& fields();
};

} // namespace pellak
