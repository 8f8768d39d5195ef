#pragma once
// The cached class list of the circle's alumni ("aulumDic" in the caches folder), which only the
// clearing below touches.

namespace pellak {

class ParasingAlumnDataTool {
public:
    ParasingAlumnDataTool() = delete;
    static constexpr const char* kCacheName = "aulumDic";
    // Deletes the cached item when there is one (a link is removed, never what it points to).
    static void clearAlumListCache();
};

} // namespace pellak
