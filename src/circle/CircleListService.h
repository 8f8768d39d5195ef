#pragma once
// CircleListService: the device cache of circle posts, one row per post and school in the object
// store's "CircleInfoEntity" table, so that the feed can show a group's posts while offline.
//
// A post is keyed by its school and its id ("circleId"), or by its school and its second key
// ("circleRedisKey") when it has no usable id. The school of a row is the post's own school, else
// the signed-in user's ("userSchoolId") at the time it was stored; every lookup, list and delete
// by post sees only the rows of the current school, so two schools on one device never mix.
//
// Lists page by key (creation time, then id, both newest first), never by offset: the page after
// the last post of the previous page costs the same wherever it lies. Every value reaches SQL as a
// bound parameter. Failures read as no rows and are not reported. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Value.h"

namespace kit::sql {
class Database;
}

namespace pellak {

struct CircleListVO;

class CircleListService {
public:
    static constexpr const char* kTable = "CircleInfoEntity";

    static std::shared_ptr<CircleListService> sharedInstance();
    static void distroyInstance();

    // Stores each post in order (an upsert each).
    void saveCircleList(const std::vector<std::shared_ptr<CircleListVO>>& list, kit::sql::Database& context);
    // Inserts the post, or overwrites every attribute of its row (absent values clear it).
    void saveCircle(const CircleListVO& post, kit::sql::Database& context);
    // The current school's pinned posts of the group (0: of every group), newest first; nothing
    // when there are none.
    std::optional<std::vector<std::shared_ptr<CircleListVO>>>
    getTopCircleListWithType(std::int32_t group, kit::sql::Database& context);
    // The current school's posts of the group (0: every group), newest first; nothing when none.
    std::optional<std::vector<std::shared_ptr<CircleListVO>>>
    getCircleListWithType(std::int32_t group, kit::sql::Database& context);
    // One page of the group's posts after a post (its creation time and id), newest first; the
    // first page without one.
    struct PageKey {
        std::string gmtCreate;
        std::string circleId;
    };
    std::vector<std::shared_ptr<CircleListVO>> getCircleListPage(std::int32_t group,
                                                                 const std::optional<PageKey>& after,
                                                                 std::size_t count,
                                                                 kit::sql::Database& context);
    // The cached posts of an id list (entries with "circleId" and "circleRedisKey"), in its order;
    // entries without a cached post are skipped.
    std::vector<std::shared_ptr<CircleListVO>> getCircleListWithIds(const kit::Array& ids,
                                                                    kit::sql::Database& context);
    std::shared_ptr<CircleListVO> getCircleWithId(const std::string& circleId, kit::sql::Database& context);
    std::shared_ptr<CircleListVO> getCircleWithCircleKey(const std::string& redisKey,
                                                         kit::sql::Database& context);
    // Deletes the post's rows of the current school.
    void deleteCircle(const CircleListVO& post, kit::sql::Database& context);
    void deleteAllCircleWithType(std::int32_t group, kit::sql::Database& context);
    // Empties the cache; nothing without a context.
    void deleteAllCircle(kit::sql::Database* context);
    // Forgets what the signed-in user did to the cached posts (liked, collected, commented), so
    // that the next user to sign in on the device does not see them as theirs.
    void clearUserFlags(kit::sql::Database& context);

private:
};

} // namespace pellak
