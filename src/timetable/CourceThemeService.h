#pragma once
// The backgrounds of the timetable grid, per user ("CourseThemeEntity"): the seven pictures that
// come with the app and the user's own photo ("photoImage.png" in the documents folder), exactly
// one of them current. Main thread only; the owner is always the signed-in user.

#include <memory>
#include <string>
#include <vector>

namespace kit::sql {
class Database;
}

namespace pellak {

struct CourseThemeVO {
    std::string image;
    std::string isNow;         // "1" current
    std::string isPhotoLibary; // "1" the user's photo

    static CourseThemeVO createThemeVO(const std::string& image, const std::string& isNow,
                                       const std::string& isPhotoLibary);
};

class CourceThemeService {
public:
    CourceThemeService() = delete;

    static constexpr const char* kPhotoFile = "photoImage.png";

    // Adds the entry unless the user has one with the same picture and flag.
    static void createOrUpdateCoreseThemeJsonStr(const CourseThemeVO& theme, kit::sql::Database& context);
    static int selectCoreseThemeCount(kit::sql::Database& context);
    // The user's entries by picture name, then by the photo flag.
    static std::vector<CourseThemeVO> selectCoreseThemeJsonStr(kit::sql::Database& context);
    // The current entry (the last by isNow), or nothing when the user has none.
    static std::shared_ptr<CourseThemeVO> selectIsNowThemsVO(kit::sql::Database& context);
    static void deleteAllCourseThemes(kit::sql::Database& context);
    // Completes the user's set to the eight entries, the first picture current on first use.
    static void createCourseTheme(kit::sql::Database& context);
};

} // namespace pellak
