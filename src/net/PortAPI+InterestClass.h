#pragma once
// The interest-class videos on the REST server: pages of courses, the categories, a course's
// current video, a course's video list with the viewer's progress kept on the device
// (InterestClassDirctoryService), and the view counter. A refusal gives the failed block nothing,
// a network failure the error; nothing is shown. A select or list type the server has no address
// for fails at once, without a request.

#include "net/Object+PortAPI.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {
struct CategoryEntity;
struct VideoDetailEntity;
struct VideoEntity;
} // namespace pellak

namespace pellak::PortAPI {

using OptionalText = std::optional<std::string>;

// Select type 1 the user's collected videos (by page), 3 all courses (query type 2 the newer ones
// after the cursor, else the older ones before it).
void queryInterestClass(kit::Object& sender, long currentPageNo, long pageRowNo,
                        const OptionalText& queriedId, const OptionalText& queryWord,
                        const OptionalText& categoryId, int queryType, int selectType,
                        ResultBlock<std::vector<std::shared_ptr<VideoEntity>>> success, FailedBlock failed);
void queryCategoryInterestClass(kit::Object& sender, long currentPageNo, long pageRowNo,
                                ResultBlock<std::vector<std::shared_ptr<CategoryEntity>>> success,
                                FailedBlock failed);
// The course's current video; the video id is not sent.
void queryInterestClassDetail(kit::Object& sender, long subcategoryId, long videoId,
                              ResultBlock<std::shared_ptr<VideoDetailEntity>> success, FailedBlock failed);
// A page of a course's videos (type 3), each with its stored progress and progress ring; the
// first video of the first page is the one playing.
void queryInterestClassDirctory(kit::Object& sender, long currentPageNo, long pageRowNo,
                                const OptionalText& queriedId, int type, const OptionalText& lostFoundId,
                                ResultBlock<std::vector<std::shared_ptr<VideoEntity>>> success,
                                FailedBlock failed);
// Counts a view of the course; success once the server took it.
void updateBroswerCount(kit::Object& sender, const OptionalText& subcategoryId, DoneBlock success,
                        FailedBlock failed);

} // namespace pellak::PortAPI
