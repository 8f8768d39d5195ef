/*
 * Reads and counts the interest-class videos by sending each request through getVideos and turning
 * the reply into entities. The list queries share videoList, which tells a missing list (an empty
 * result) from a reply of the wrong shape. Reply blocks return false for a reply they cannot use,
 * and do so before success has run. The directory query also joins server data with progress
 * stored on the device, so each video is filled first, then looked up locally, and then given its
 * ring.
 */
#include "net/PortAPI+InterestClass.h"

#include "CoreLib/Color+Custom.h"
#include "Entity/CategoryEntity.h"
#include "Entity/VideoEntity.h"
#include "kit/ui/ProgressView.h"
#include "net/internal/PortAPIFrame.h"
#include "store/InterestClassDirctoryService.h"
#include "store/ObjectStore.h"

#include <algorithm>

namespace pellak::PortAPI {

namespace {

using frame::run;
using frame::Transport;

// The one road to the REST server for this file. The reply block must return true once it has run
// success, or false without running it when the payload is not in the expected form.
void getVideos(kit::Object& sender, Transport transport, const char* path, const kit::Value& params,
               frame::PayloadBlock onSuccess, FailedBlock failed) {
    frame::call(sender, transport, serverURL(kRestServerSetting, path), params, frame::kSilentRest,
                std::move(onSuccess), std::move(failed));
}

// Numbers travel as text: 20 is sent as "20".
kit::Value pageText(long number) {
    return kit::Value(std::to_string(number));
}

// An absent value leaves the key out of the request altogether, while an empty text is still sent
// as an empty value.
void addGivenText(kit::Dictionary& params, const char* key, const OptionalText& value) {
    if (value) {
        params.set(key, kit::Value(*value));
    }
}

// The records of the list under the key (missing: none); false when it is no list.
template <class R, class Build>
bool videoList(const kit::Value& list, std::vector<std::shared_ptr<R>>& records, Build build) {
    // Nil passes this check and yields no records, so an empty page is a success; a text or a
    // number in the list's place is refused.
    if (!list.isNil() && !list.isArray()) {
        return false;
    }
    const kit::Array items = list.array().value_or(kit::Array());
    for (std::size_t i = 0; i < items.count(); ++i) {
        // Entries that are no dictionaries are skipped, but the index given to the builder counts
        // positions in the reply: if entry 0 is skipped, the first record is built with index 1.
        if (items[i].isDictionary()) {
            records.push_back(build(items[i], i));
        }
    }
    return true;
}

// The unused index is there so that the function fits videoList's builder call.
std::shared_ptr<VideoEntity> courseItem(const kit::Value& item, std::size_t) {
    auto course = VideoEntity::create();
    course->fill(item, {"videoId", "courseNumber", "categoryId", "businessOrder", "topOrder", "subcategoryId",
                        "name", "descriptionMy", "picture", "lastCreateTime"});
    return course;
}

// The ring over a video's picture: how much of it was watched. A video never played counts 10
// units watched, so that its ring shows it was opened; one whose length is unknown shows none.
std::shared_ptr<kit::View> progressRing(const VideoEntity& video) {
    auto ring = kit::create<kit::ProgressView>(kit::Rect{10, 12, 20, 20});
    ring->setBackgroundColor(kit::Color::clearColor());
    ring->progressTintColor = Custom::colorWithHexString(kit::Value("32cbbb"));
    ring->trackTintColor = kit::Color::whiteColor();
    // With a length of 200, a play time of 0 gives 10 / 200 = 0.05, 50 gives 0.25, and 250 is
    // capped at 1.0. The test for a positive length also keeps the division away from zero.
    const double played = video.playTime == 0 ? 10 : video.playTime;
    ring->setProgress(video.alltime > 0 ? std::min(1.0, played / video.alltime) : 0);
    return ring;
}

} // namespace

// The select type decides the address, the way of paging and the key of the reply's list.
// Collected videos are paged by number; the full course list is paged by a cursor and never gets
// currentPageNo.
void queryInterestClass(kit::Object& sender, long currentPageNo, long pageRowNo,
                        const OptionalText& queriedId, const OptionalText& queryWord,
                        const OptionalText& categoryId, int queryType, int selectType,
                        ResultBlock<std::vector<std::shared_ptr<VideoEntity>>> success, FailedBlock failed) {
    kit::Dictionary params =
        frame::fields({{"pageRowNo", pageText(pageRowNo)},
                       {selectType == 0 ? "authorId" : "userId", frame::stored("userIdNumber")}});
    addGivenText(params, "categoryId", categoryId);
    addGivenText(params, "queryWord", queryWord);
    const char* path = nullptr;
    if (selectType == 1) {
        path = "rest/video/getCollects";
        params.set("currentPageNo", pageText(currentPageNo));
    } else if (selectType == 3) {
        path = queryType == 2 ? "rest/video/queryNewInterestingClass" : "rest/video/queryInterestingClass";
        // The cursor's key has to match the address: with a queriedId of "50", query type 2 sends
        // maxQueriedId=50 to queryNewInterestingClass, and any other type sends minQueriedId=50 to
        // queryInterestingClass. Without a cursor neither key is sent.
        addGivenText(params, queryType == 2 ? "maxQueriedId" : "minQueriedId", queriedId);
    } else {
        frame::failSoon(failed, kit::Value(frame::kNoAddressText));
        return;
    }
    // Both keys are string literals, so the pointer captured below is still valid when the reply
    // arrives after this function has returned.
    const char* listKey = selectType == 1 ? "videoDTOList" : "subCategoryDTOList";
    getVideos(
        sender, Transport::GET, path, kit::Value(params),
        [listKey, success](const kit::Value& reply) {
            std::vector<std::shared_ptr<VideoEntity>> courses;
            if (!videoList(reply[listKey], courses, &courseItem)) {
                return false;
            }
            run(success, courses);
            return true;
        },
        std::move(failed));
}

void queryCategoryInterestClass(kit::Object& sender, long currentPageNo, long pageRowNo,
                                ResultBlock<std::vector<std::shared_ptr<CategoryEntity>>> success,
                                FailedBlock failed) {
    getVideos(
        sender, Transport::GET, "rest/video/queryCategory",
        kit::Value(
            frame::fields({{"currentPageNo", pageText(currentPageNo)}, {"pageRowNo", pageText(pageRowNo)}})),
        [success](const kit::Value& reply) {
            std::vector<std::shared_ptr<CategoryEntity>> categories;
            if (!videoList(reply["categoryDTOList"], categories, [](const kit::Value& item, std::size_t) {
                    return CategoryEntity::fromDictionary(item);
                })) {
                return false;
            }
            run(success, categories);
            return true;
        },
        std::move(failed));
}

void queryInterestClassDetail(kit::Object& sender, long subcategoryId, long,
                              ResultBlock<std::shared_ptr<VideoDetailEntity>> success, FailedBlock failed) {
    getVideos(
        sender, Transport::GET, "rest/video/queryVideo",
        kit::Value(frame::fields(
            {{"subcategoryId", pageText(subcategoryId)}, {"userId", frame::stored("userIdNumber")}})),
        [success](const kit::Value& reply) {
            // A null video means the reply held no usable detail, so success never receives a null
            // pointer from here.
            auto video = VideoDetailEntity::fromDetail(reply["videoDTO"]);
            if (!video) {
                return false;
            }
            run(success, video);
            return true;
        },
        std::move(failed));
}

void queryInterestClassDirctory(kit::Object& sender, long currentPageNo, long pageRowNo,
                                const OptionalText& queriedId, int type, const OptionalText& lostFoundId,
                                ResultBlock<std::vector<std::shared_ptr<VideoEntity>>> success,
                                FailedBlock failed) {
    // This check comes before the parameters are built, so an unsupported type costs no request
    // and the failed block still hears of it.
    if (type != 3) {
        frame::failSoon(failed, kit::Value(frame::kNoAddressText));
        return;
    }
    kit::Dictionary params =
        frame::fields({{"pageRowNo", pageText(pageRowNo)}, {"currentPageNo", pageText(currentPageNo)}});
    // The page number and the cursor may both go out in the same request; an absent cursor or
    // course id is left out.
    addGivenText(params, "minQueriedId", queriedId);
    addGivenText(params, "subcategoryId", lostFoundId);
    getVideos(
        sender, Transport::GET, "rest/video/getDirctory", kit::Value(params),
        [currentPageNo, success](const kit::Value& reply) {
            // The count stands once beside the list, not in its entries, so it is copied into each
            // entry's fields below for fill to pick up.
            const kit::Value browserCount = reply["browserCount"];
            std::vector<std::shared_ptr<VideoEntity>> videos;
            // videoList runs the builder before it returns, so capturing the locals by reference
            // is sound here; the outer block runs later and therefore copies what it needs.
            const bool isList =
                videoList(reply["videoDTOList"], videos, [&](const kit::Value& item, std::size_t i) {
                    auto video = VideoEntity::create();
                    // The list names a video's id "videoId"; its "id" is the list entry's own.
                    kit::Dictionary fields = item.dictionary().value_or(kit::Dictionary()).mutableCopy();
                    fields.set("id", item["videoId"]);
                    fields.set("browserCount", browserCount);
                    video->fill(kit::Value(fields),
                                {"videoId", "userVideoId", "userVideoCollectId", "courseNumber",
                                 "studyNumber", "commentNumber", "categoryId", "videoDuration", "sequence",
                                 "subcategoryId", "name", "descriptionMy", "picture", "lastCreateTime", "vu",
                                 "uu", "pu", "browserCount"});
                    // Pages count from 0: entry 0 of page 0 is marked as playing, entry 0 of page
                    // 1 is not.
                    video->isPlaying = i == 0 && currentPageNo == 0;
                    // This has to stay between fill and progressRing: the lookup goes by the id
                    // that fill has set, and the ring is drawn from the video's playTime and
                    // alltime.
                    InterestClassDirctoryService::selectInterestClassDirctoryById(*video,
                                                                                  ObjectStore::context());
                    video->filledIndicator = progressRing(*video);
                    return video;
                });
            if (!isList) {
                return false;
            }
            run(success, videos);
            return true;
        },
        std::move(failed));
}

void updateBroswerCount(kit::Object& sender, const OptionalText& subcategoryId, DoneBlock success,
                        FailedBlock failed) {
    // Nothing is read from the reply's content; getting as far as this block is enough for
    // success.
    getVideos(
        sender, Transport::POST, "rest/video/updateBroswerCount",
        kit::Value(frame::fields({{"subcategoryId", kit::Value(subcategoryId)}}).copy()),
        [success](const kit::Value&) {
            run(success);
            return true;
        },
        std::move(failed));
}

} // namespace pellak::PortAPI
