// REST server, module "video": interest-class categories, courses, a course's current video and
// its directory, view counts, collections and the REST comments.

#include "standin/src/Board.h"
#include "standin/src/Common.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

namespace standin {

namespace video {
namespace {

using namespace envelope;

// A course without a readable id becomes -1, while videosOf reads a video without a readable
// course as -2. The two differ so that a video tied to no course never matches a course that has
// no id.
std::int64_t courseId(const json& course) {
    return idOf(course.value("id", json())).value_or(-1);
}

std::vector<json> videosOf(Context& context, std::int64_t course) {
    return context.state.where("videos", [&](const json& row) {
        return idOf(row.value("subcategoryId", json())).value_or(-2) == course;
    });
}

// Both filters are optional, and a course must pass the ones given. With categoryId 3 and an empty
// queryWord, the courses of category 3 stay whatever their text; with neither, the whole list goes
// to paging.
Reply courses(Context& context, const Request& request) {
    const auto category = idOf(request.field("categoryId"));
    const std::string word = request.field("queryWord");
    auto rows = context.state.where("videoCourses", [&](const json& course) {
        // Two optionals are compared, so a course without a readable category is empty against a
        // set value and drops out when a category is asked for.
        return (!category || idOf(course.value("categoryId", json())) == category) &&
               (word.empty() || mentions(course, word, {"name", "description"}));
    });
    json out = json::array();
    // Paging comes after the filter, so a page counts matching courses and not stored ones.
    for (const auto& course : pageOf(std::move(rows), request)) {
        out.push_back(course);
    }
    return restOk({{"subCategoryDTOList", out}});
}

// Lists the collected courses themselves, not the collection rows. Paging is done on the rows
// before each course is looked up, so a page comes back shorter when a collected course no longer
// exists.
Reply collected(Context& context, const Request& request) {
    const auto collector = actingUserId(context, request);
    json out = json::array();
    for (const auto& row :
         pageOf(context.state.where("videoCollects",
                                    [&](const json& row) {
                                        // Without the test of collector, a request that speaks for
                                        // nobody would equal each row without a readable userId,
                                        // since two empty optionals compare equal.
                                        return collector && idOf(row.value("userId", json())) == collector;
                                    }),
                request)) {
        if (auto course =
                context.state.get("videoCourses", idOf(row.value("subcategoryId", json())).value_or(-1))) {
            out.push_back(*course);
        }
    }
    return restOk({{"videoDTOList", out}});
}

Reply categories(Context& context, const Request& request) {
    return restOk({{"categoryDTOList", pageOf(context.state.all("videoCategories"), request, 20)}});
}

// The first video stored for the course counts as its current one. A course that is unknown and a
// course without videos fail with different messages.
Reply currentVideo(Context& context, const Request& request) {
    auto course = rowOf(context, "videoCourses", "subcategoryId", request);
    if (!course) {
        return restFail(kNotFound);
    }
    const auto videos = videosOf(context, courseId(*course));
    if (videos.empty()) {
        return restFail("该课程还没有视频");
    }
    // The fields added below go only into this reply; they are worked out for each request, and
    // nothing is written back to the video's row.
    json video = videos.front();
    video["userVideoCollectId"] = collectionOf(context, "videoCollects", "subcategoryId", courseId(*course),
                                               boardViewer(context, request));
    video["courseNumber"] = videos.size();
    video["commentNumber"] = commentCount(context, "subcategory", courseId(*course));
    return restOk({{"videoDTO", video}});
}

// Unlike currentVideo, a course without videos is no failure here: it answers an empty list beside
// its view count.
Reply directory(Context& context, const Request& request) {
    auto course = rowOf(context, "videoCourses", "subcategoryId", request);
    if (!course) {
        return restFail(kNotFound);
    }
    json out = json::array();
    for (auto video : videosOf(context, courseId(*course))) {
        // The id goes out under both names, since the row keeps its own id as well.
        video["videoId"] = video["id"];
        out.push_back(std::move(video));
    }
    return restOk({{"videoDTOList", out}, {"browserCount", course->value("browserCount", 0)}});
}

// The whole row is written back with the count raised by one. A course without a count starts from
// 0, so its first view stores 1.
Reply countView(Context& context, const Request& request) {
    auto course = rowOf(context, "videoCourses", "subcategoryId", request);
    if (!course) {
        return restFail(kNotFound);
    }
    (*course)["browserCount"] = course->value("browserCount", 0) + 1;
    context.state.update("videoCourses", courseId(*course), *course);
    return restOk();
}

Reply collect(Context& context, const Request& request) {
    return addCollect(context, request, "videoCollects", "videoCourses", "subcategoryId");
}

Reply uncollect(Context& context, const Request& request) {
    return deleteCollect(context, request, "videoCollects", "uservideoCollectId");
}

Reply queryComment(Context& context, const Request& request) {
    return restQueryComment(context, request, "subcategory", "subcategoryId", "videoCommentDTOList");
}

// The kind "subcategory" must stay the same here, in queryComment and in currentVideo's
// commentCount; otherwise a new comment would be missing from the list or the count.
Reply addComment(Context& context, const Request& request) {
    return restAddComment(context, request, "subcategory", "videoCourses", "subcategoryId");
}

} // namespace
} // namespace video

// The keys are matched as exact text against the part of the path after "/pellak/", so their
// spelling is part of the protocol: correcting getDirctory or updateBroswerCount would make the
// present path answer 404.
void addRestVideoPaths(RouteTable& routes) {
    routes["rest/video/queryInterestingClass"] = {video::courses};
    routes["rest/video/queryNewInterestingClass"] = {video::courses};
    routes["rest/video/getCollects"] = {video::collected};
    routes["rest/video/queryCategory"] = {video::categories};
    routes["rest/video/queryVideo"] = {video::currentVideo};
    routes["rest/video/getDirctory"] = {video::directory};
    routes["rest/video/updateBroswerCount"] = {video::countView};
    routes["rest/video/addCollect"] = {video::collect};
    routes["rest/video/deleteCollect"] = {video::uncollect};
    routes["rest/video/queryComment"] = {video::queryComment};
    routes["rest/video/addComment"] = {video::addComment};
}

} // namespace standin
