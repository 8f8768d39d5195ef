// The interest-class operations: paths and fields by select and list type, the records of each
// list, the progress each directory entry takes from the device, and the view counter's fixed
// fields.

#include "Entity/CategoryEntity.h"
#include "Entity/VideoEntity.h"
#include "PortAPIFixture.h"
#include "kit/store/Database.h"
#include "kit/ui/ProgressView.h"
#include "net/PortAPI+InterestClass.h"
#include "store/InterestClassDirctoryService.h"
#include "store/ObjectStore.h"

namespace pellak::testing {
namespace {

// Runs the interest-class operations against scripted replies, most of them through the shared
// table that checks path, fields and parsed records. The directory operation also reads and writes
// rows in ObjectStore, so the store is reset before and after each test to keep progress from
// leaking between them. Further tests cover list types that have no path and entries that take
// over stored progress.
class InterestClassOperationsTest : public PortAPITest {
protected:
    void SetUp() override {
        PortAPITest::SetUp();
        ObjectStore::reset();
    }
    void TearDown() override {
        ObjectStore::reset();
        PortAPITest::TearDown();
    }
    // Builds a success callback that counts the call and keeps the list as one value for the
    // table's checks. It holds the outcome by reference, so the outcome must outlive the request.
    template <class T> static PortAPI::ResultBlock<std::vector<std::shared_ptr<T>>> listOf(Outcome& o) {
        return [&o](const std::vector<std::shared_ptr<T>>& list) {
            ++o.successes;
            o.value = listValue(list);
        };
    }
};

using Videos = std::vector<std::shared_ptr<VideoEntity>>;

TEST_F(InterestClassOperationsTest, ByTheTable) {
    // The second list element is plain text instead of a record. It must be skipped, which is why
    // the check below expects one course and not two.
    const std::string courses =
        R"({"result":1,"subCategoryDTOList":[{"id":7,"categoryId":3,"name":"摄影入门","description":"光圈",)"
        R"("courseNumber":12},"x"]})";
    std::vector<OperationCase> cases = {
        {"newer courses",
         "/pellak/rest/video/queryNewInterestingClass",
         "GET",
         false,
         courses,
         {{"pageRowNo", "10"},
          {"userId", "42"},
          {"maxQueriedId", "5"},
          {"queryWord", "摄影"},
          {"categoryId", "2"}},
         {"minQueriedId", "currentPageNo", "authorId"},
         [](auto& s, auto& o) {
             // The last two arguments are the select type and the list type. Select 2 asks for
             // newer courses and sends the id 5 as maxQueriedId; select 0 in the next case sends
             // the same id as minQueriedId to another path.
             PortAPI::queryInterestClass(s, 0, 10, "5", "摄影", "2", 2, 3, listOf<VideoEntity>(o),
                                         o.failed());
         },
         [](const Outcome& o) {
             // The count is asserted first, because reading element 0 of an empty list would make
             // no sense.
             ASSERT_EQ(o.value.count(), 1u);
             const auto course = o.value.at(0).objectAs<VideoEntity>();
             EXPECT_EQ(course->videoId, 7);
             EXPECT_EQ(course->categoryId, 3);
             EXPECT_EQ(course->descriptionMy, "光圈");
             EXPECT_EQ(course->courseNumber, 12);
         }},
        {"older courses",
         "/pellak/rest/video/queryInterestingClass",
         "GET",
         false,
         courses,
         {{"minQueriedId", "5"}},
         {"maxQueriedId", "queryWord", "categoryId"},
         [](auto& s, auto& o) {
             // Values left as nullopt must be missing from the request, not sent empty.
             PortAPI::queryInterestClass(s, 0, 10, "5", std::nullopt, std::nullopt, 0, 3,
                                         listOf<VideoEntity>(o), o.failed());
         }},
        {"collected videos",
         "/pellak/rest/video/getCollects",
         "GET",
         false,
         R"({"result":1,"videoDTOList":[{"id":3,"name":"构图"}]})",
         {{"currentPageNo", "2"}, {"userId", "42"}},
         {"minQueriedId"},
         [](auto& s, auto& o) {
             // List type 1 pages by number: page 2 is sent, while the id 5, though given, is not.
             PortAPI::queryInterestClass(s, 2, 10, "5", std::nullopt, std::nullopt, 0, 1,
                                         listOf<VideoEntity>(o), o.failed());
         },
         [](const Outcome& o) { EXPECT_EQ(o.value.at(0).objectAs<VideoEntity>()->name, "构图"); }},
        {"categories",
         "/pellak/rest/video/queryCategory",
         "GET",
         false,
         R"({"result":1,"categoryDTOList":[{"id":2,"name":"艺术","description":"d","sequence":"1"}]})",
         {{"currentPageNo", "0"}, {"pageRowNo", "20"}},
         {},
         [](auto& s, auto& o) {
             PortAPI::queryCategoryInterestClass(s, 0, 20, listOf<CategoryEntity>(o), o.failed());
         },
         [](const Outcome& o) {
             // The reply's id and description arrive under other names, as categoryId and
             // descriptionMy.
             const auto category = o.value.at(0).objectAs<CategoryEntity>();
             EXPECT_EQ(category->categoryId, 2);
             EXPECT_EQ(category->descriptionMy, "d");
             EXPECT_EQ(category->sequence, "1");
         }},
        {"current video",
         "/pellak/rest/video/queryVideo",
         "GET",
         false,
         R"({"result":1,"videoDTO":{"id":31,"vu":"v1","videoDuration":600,"userVideoCollectId":4}})",
         {{"subcategoryId", "70"}, {"userId", "42"}},
         {"videoId"},
         [](auto& s, auto& o) {
             // Both ids are passed, but only 70 goes out, as subcategoryId; the reply then
             // supplies the video id 31.
             PortAPI::queryInterestClassDetail(
                 s, 70, 31, [&o](const auto& video) { ++o.successes, o.value = kit::Value(video); },
                 o.failed());
         },
         [](const Outcome& o) {
             const auto video = o.value.objectAs<VideoDetailEntity>();
             EXPECT_EQ(video->videoId, 31);
             EXPECT_EQ(video->vu, "v1");
             EXPECT_EQ(video->videoDuration, 600);
         }},
        {"directory",
         "/pellak/rest/video/getDirctory",
         "GET",
         false,
         R"({"result":1,"browserCount":9,"videoDTOList":[{"id":1,"videoId":31,"name":"一"},{"id":2,"videoId":32}]})",
         {{"pageRowNo", "10"}, {"currentPageNo", "0"}, {"subcategoryId", "70"}},
         {"minQueriedId"},
         [](auto& s, auto& o) {
             // The counter 9 stands once, beside the list in the reply, and must be copied into
             // the entries. Each entry's videoId comes from the videoId key, so the first is 31
             // although its id is 1.
             PortAPI::queryInterestClassDirctory(s, 0, 10, std::nullopt, 3, "70", listOf<VideoEntity>(o),
                                                 o.failed());
         },
         [](const Outcome& o) {
             ASSERT_EQ(o.value.count(), 2u);
             const auto first = o.value.at(0).objectAs<VideoEntity>();
             EXPECT_EQ(first->videoId, 31);
             EXPECT_EQ(first->browserCount, 9);
             // On page 0 the first entry is marked as playing and the second is not.
             EXPECT_TRUE(first->isPlaying);
             EXPECT_FALSE(o.value.at(1).objectAs<VideoEntity>()->isPlaying);
             ASSERT_TRUE(first->filledIndicator);
             // Where the ring sits on the video's picture.
             EXPECT_EQ(first->filledIndicator->frame().origin.x, 10);
             EXPECT_EQ(first->filledIndicator->frame().origin.y, 12);
             EXPECT_EQ(first->filledIndicator->frame().size.width, 20);
         }},
        {"view counter",
         "/pellak/rest/video/updateBroswerCount",
         "POST",
         false,
         R"({"result":1})",
         {{"subcategoryId", "70"}},
         {"userId", "schoolId", "from", "version"},
         [](auto& s, auto& o) { PortAPI::updateBroswerCount(s, "70", o.success(), o.failed()); }},
    };
    // The expected toasts are cleared for each case, so these operations leave it to the caller to
    // tell the user about a failure.
    for (auto& c : cases) {
        c.refusalToasts = {};
        c.networkToasts = {};
    }
    checkOperations(cases);
}

TEST_F(InterestClassOperationsTest, TypesWithoutAnAddressFailAtOnce) {
    Outcome mine, other, list;
    // List types 0 and 2 have no path here, nor has type 2 for the directory below. The success
    // callback can be null because these calls must end in failure.
    PortAPI::queryInterestClass(*sender, 0, 10, std::nullopt, std::nullopt, std::nullopt, 0, 0, nullptr,
                                mine.failed());
    PortAPI::queryInterestClass(*sender, 0, 10, std::nullopt, std::nullopt, std::nullopt, 0, 2, nullptr,
                                other.failed());
    PortAPI::queryInterestClassDirctory(*sender, 0, 10, std::nullopt, 2, "70", nullptr, list.failed());
    for (Outcome* o : {&mine, &other, &list}) {
        finish(*o);
        EXPECT_EQ(o->failures, 1);
    }
    // The failures must arise before anything is sent, so the server has seen no request at all.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(InterestClassOperationsTest, DirectoryEntriesTakeTheStoredProgress) {
    auto watched = VideoEntity::create();
    watched->videoId = 31;
    watched->subcategoryId = 70;
    // Creating the entry first gives the update below a row to change; the progress is set on the
    // entity only afterwards.
    InterestClassDirctoryService::createOrUpdateInterestClassDirctory(*watched, ObjectStore::context());
    watched->playTime = 150;
    watched->alltime = 600;
    watched->isPlayFinish = true;
    InterestClassDirctoryService::updateInterestClassDirctoryById(*watched, ObjectStore::context());

    // The unknown video 32 comes before the watched 31, so stored progress has to be matched by id
    // and not by position.
    script("/pellak/rest/video/getDirctory",
           R"({"result":1,"videoDTOList":[{"videoId":32},{"videoId":31}]})");
    Videos videos;
    Outcome o;
    // The subcategory "70" is the one the stored row was created with.
    PortAPI::queryInterestClassDirctory(*sender, 1, 10, "8", 3, "70", o.result(videos), o.failed());
    finish(o);
    ASSERT_EQ(videos.size(), 2u);
    // A later page marks nothing playing; a new video starts at zero with its own row.
    EXPECT_FALSE(videos[0]->isPlaying);
    EXPECT_EQ(videos[0]->alltime, 0);
    EXPECT_EQ(videos[1]->playTime, 150);
    EXPECT_EQ(videos[1]->alltime, 600);
    EXPECT_TRUE(videos[1]->isPlayFinish);
    // The entity holds the ring under a more general type, so a cast is needed to read its
    // progress.
    const auto ring = std::dynamic_pointer_cast<kit::ProgressView>(videos[1]->filledIndicator);
    ASSERT_TRUE(ring);
    // 150 played out of 600 gives 0.25.
    EXPECT_DOUBLE_EQ(ring->progress(), 0.25);
    // The new video has a total of 0, and its ring must still show 0.
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<kit::ProgressView>(videos[0]->filledIndicator)->progress(), 0);
    // Listing the directory also writes to the store: video 32 was unknown before and must now
    // have exactly one row.
    auto count =
        ObjectStore::context().prepare("SELECT COUNT(*) FROM InterestClassDirctory WHERE videoId = '32'");
    ASSERT_EQ(count.step(), kit::sql::Step::Row);
    EXPECT_EQ(count.integer(0), 1);
}

} // namespace
} // namespace pellak::testing
