/*
 * Builds home modules from a constant table and lists the default module types for each layout.
 * createDefaultMain yields types as decimal texts, while getMainModuleVO takes the number and
 * builds a fresh record, so a caller may change the result without touching the table. Types 2 and
 * 3 share one title, and the stored unread count picks which of them a default list gets.
 */
#include "Entity/MainModuleTool.h"

#include "kit/foundation/UserDefaults.h"

namespace pellak {

namespace {

constexpr const char* kUnreadSchoolNoticesKey = "noSeeSchoolMessage";

struct CatalogueEntry {
    std::int32_t type;
    const char* name; // nullptr: the "add" tile has no title
    const char* image;
    const char* selectImage;
    bool found;
};

// The types are looked up by value, not by position, so they may have gaps: 12 to 14 have no row
// and give a null pointer. Types 2 and 3 differ only in the pressed icon, which for 3 equals the
// normal one.
constexpr CatalogueEntry kCatalogue[] = {
    {0, "学校概况", "ic_home_profile_normal", "ic_home_profile_pressed", false},
    {1, "班级通讯录", "ic_home_contacts_normal", "ic_home_contacts_pressed", false},
    {2, "校园通知", "ic_home_notification_normal", "ic_home_notification_pressed", false},
    {3, "校园通知", "ic_home_notification_normal", "ic_home_notification_normal", false},
    {4, "成绩单", "ic_home_report_normal", "ic_home_report_pressed", false},
    {5, "课程表", "ic_home_syllabus_normal", "ic_home_syllabus_pressed", false},
    {6, "空教室", "ic_home_classroom_normal", "ic_home_classroom_pressed", false},
    {7, "活动", "ic_home_activities_normal", "ic_home_activities_pressed", true},
    {8, "兴趣课堂", "ic_home_online_normal", "ic_home_online_pressed", true},
    {9, "校园集市", "ic_home_bazaar_normal", "ic_home_bazaar_pressed", true},
    {10, "失物招领", "ic_home_lost_normal", "ic_home_lost_pressed", true},
    {11, nullptr, "ic_home_add_normal", "ic_home_add_pressed", false},
    {15, "新生攻略", "ic_home_welcome_normal", "ic_home_welcome_normal", false},
};

std::optional<std::string> optionalText(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

} // namespace

// The two NotArchived fields come back from an archive with their defaults, so even a module of
// type 7, which the catalogue marks as found, is restored with bFound false.
const model::Schema& MainModuleVO::fields() {
    static const auto schema = model::schema<MainModuleVO>("MainModuleVO")({
        {"strImageName", &MainModuleVO::strImageName},
        {"strSmallImageName", &MainModuleVO::strSmallImageName, nullptr, model::NotArchived},
        {"strSeleletImageName", &MainModuleVO::strSeleletImageName},
        {"strName", &MainModuleVO::strName},
        {"type", &MainModuleVO::type},
        {"bFound", &MainModuleVO::bFound, nullptr, model::NotArchived},
    });
    return schema;
}

// The type of a copy is 0, which is also the type of the first catalogue row, so it does not tell
// which module was copied.
std::shared_ptr<MainModuleVO> MainModuleVO::copy() const {
    auto module = create();
    module->strImageName = strImageName;
    module->strSeleletImageName = strSeleletImageName;
    module->strName = strName;
    return module;
}

std::shared_ptr<MainModuleVO> MainModuleTool::getMainModuleVO(std::int32_t type) {
    for (const CatalogueEntry& entry : kCatalogue) {
        if (entry.type == type) {
            return createMainVO(entry.image, entry.selectImage, optionalText(entry.name), entry.type,
                                entry.found, std::string());
        }
    }
    return nullptr;
}

// For layout "3" with two unread notices the result is 0, 5, 1, 4, 7, 8, 9, 15, 3, 11. Only layout
// "1" holds "6", and layouts "3" to "5" leave out "10".
std::vector<std::string> MainModuleTool::createDefaultMain(const std::string& layout) {
    std::vector<std::string> modules;
    if (layout == "1") {
        modules = {"0", "1", "4", "5", "6", "7", "8", "9", "10", "15"};
    } else if (layout == "2") {
        modules = {"0", "1", "4", "5", "7", "8", "9", "10", "15"};
    } else if (layout == "3" || layout == "4" || layout == "5") {
        modules = {"0", "5", "1", "4", "7", "8", "9", "15"};
    } else if (layout == "6") {
        modules = {"0", "5", "1", "4", "7", "8", "9", "10", "15"};
    } else {
        modules = {"0", "5", "1", "4", "7", "8", "10", "9", "15"};
    }
    // The notice module and the add tile are appended after the branches, so a new layout must not
    // list them itself or they would appear twice.
    modules.push_back(kit::UserDefaults::standard().integerForKey(kUnreadSchoolNoticesKey) >= 1 ? "3" : "2");
    modules.push_back("11");
    return modules;
}

std::shared_ptr<MainModuleVO> MainModuleTool::createMainVO(const std::optional<std::string>& imageName,
                                                           const std::optional<std::string>& select,
                                                           const std::optional<std::string>& name,
                                                           std::int32_t type, bool find,
                                                           const std::optional<std::string>& smallImageName) {
    auto module = MainModuleVO::create();
    module->strImageName = imageName;
    module->strSeleletImageName = select;
    module->strName = name;
    module->type = type;
    module->bFound = find;
    module->strSmallImageName = smallImageName;
    return module;
}

} // namespace pellak
