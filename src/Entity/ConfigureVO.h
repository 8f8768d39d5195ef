#pragma once
// The per-school configuration the server sends at login ("mainConfig"): the home modules, the
// home picture, where each user type reaches the school's records systems, one further module,
// the Discover modules and the time of its last change. Built afresh from the stored JSON text on
// every read (ConfigureServiceTool).
//
// Replies are not trusted to have the documented shape: list elements that are not objects are
// skipped, and a list key holding something else than a list leaves the field absent.

#include "Entity/HomeImgVO.h"
#include "Entity/ModuleVO.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

// A score source and a timetable source share one shape.
struct EduScoreVO : Record<EduScoreVO> {
    std::optional<std::string> type;      // "0" data pages, "1" a picture
    std::optional<std::string> hasCodede; // "1": the source asks for a captcha
    std::optional<std::string> codeUrl;   // captcha picture address
    std::optional<std::string> dataUrl;   // data address
    std::optional<std::string> authed;    // access level the privilege gate tests

    static const model::Schema& fields();
    // Never nothing: a value that is not an object gives an empty record.
    static std::shared_ptr<EduScoreVO> createByDic(const kit::Value& dictionary);
};

struct EduCourseConfigureVO : Record<EduCourseConfigureVO, EduScoreVO> {
    static const model::Schema& fields();
    static std::shared_ptr<EduCourseConfigureVO> createByDic(const kit::Value& dictionary);
};

// The student-information source.
struct EduInfoVO : Record<EduInfoVO> {
    std::optional<std::string> url; // the authentication page the privilege gate opens
    std::optional<std::string> updateUrl;
    std::optional<std::string> authed;
    std::optional<std::string> codeUrl;
    std::optional<std::string> dataUrl;
    std::optional<std::string> hasCodede;

    static const model::Schema& fields();
    // Nothing for a value that is not an object.
    static std::shared_ptr<EduInfoVO> createByDic(const kit::Value& dictionary);
};

// The records sources of one user type.
struct EduVO : Record<EduVO> {
    std::optional<std::string> identity; // the user type, compared with "userType"
    std::shared_ptr<EduScoreVO> score;
    std::shared_ptr<EduCourseConfigureVO> course;
    std::shared_ptr<EduInfoVO> info;

    static const model::Schema& fields();
    // Never nothing; score and course are always there (empty when the key is missing).
    static std::shared_ptr<EduVO> createByDic(const kit::Value& dictionary);
};

struct ConfigureVO : Record<ConfigureVO> {
    std::optional<std::string> lastUpdate; // a number's decimal text; sent back at the next login
    std::optional<std::vector<std::shared_ptr<ModuleVO>>> modules;
    std::shared_ptr<HomeImgVO> homeImg;
    std::optional<std::vector<std::shared_ptr<EduVO>>> edu;
    std::shared_ptr<ModuleVO> mobile;
    std::optional<std::vector<std::shared_ptr<ModuleVO>>> disModules;

    static const model::Schema& fields();
    // Never nothing; a value that is not an object gives an empty record.
    static std::shared_ptr<ConfigureVO> createByDic(const kit::Value& dictionary);
};

} // namespace pellak
