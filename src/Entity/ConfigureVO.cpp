/*
 * Turns the configuration object into a tree of records. ConfigureVO::createByDic is the entry
 * point: it reads the time of change itself, hands the home picture and the module values to their
 * own factories, and builds one EduVO per user type. EduVO::createByDic in turn builds the score,
 * course and information sources. The lists go through one helper, which keeps "no list" apart
 * from "an empty list".
 */
#include "Entity/ConfigureVO.h"

namespace pellak {

namespace {

// One record per object of a list, in order; nothing when the value is not a list.
template <class R, class Make>
std::optional<std::vector<std::shared_ptr<R>>> listOf(const kit::Value& value, Make make) {
    const auto array = value.array();
    if (!array) {
        return std::nullopt;
    }
    // From here on the result is a list, even an empty one: [] gives an empty vector, while a text
    // or a missing key has already given nullopt. With [{...}, 5, {...}] the 5 is skipped and the
    // two objects keep their order.
    std::vector<std::shared_ptr<R>> list;
    for (const kit::Value& element : *array) {
        if (element.isDictionary()) {
            // A maker may decline an object by returning nothing; the test keeps null pointers out
            // of the list, so readers can use its elements directly.
            if (auto record = make(element)) {
                list.push_back(std::move(record));
            }
        }
    }
    return list;
}

} // namespace

const model::Schema& EduScoreVO::fields() {
    static const auto schema = model::schema<EduScoreVO>("EduScoreVO")({
        {"type", &EduScoreVO::type},
        {"hasCodede", &EduScoreVO::hasCodede},
        {"codeUrl", &EduScoreVO::codeUrl},
        {"dataUrl", &EduScoreVO::dataUrl},
        {"authed", &EduScoreVO::authed},
    });
    return schema;
}

std::shared_ptr<EduScoreVO> EduScoreVO::createByDic(const kit::Value& dictionary) {
    auto record = create();
    record->fill(dictionary);
    return record;
}

const model::Schema& EduCourseConfigureVO::fields() {
    // The table is empty because the type adds no field of its own; its five fields come from
    // EduScoreVO, which it extends.
    static const auto schema = model::schema<EduCourseConfigureVO>("EduCourseConfigureVO")({});
    return schema;
}

std::shared_ptr<EduCourseConfigureVO> EduCourseConfigureVO::createByDic(const kit::Value& dictionary) {
    auto record = create();
    record->fill(dictionary);
    return record;
}

const model::Schema& EduInfoVO::fields() {
    static const auto schema = model::schema<EduInfoVO>("EduInfoVO")({
        {"url", &EduInfoVO::url},
        {"updateUrl", &EduInfoVO::updateUrl},
        {"authed", &EduInfoVO::authed},
        {"codeUrl", &EduInfoVO::codeUrl},
        {"dataUrl", &EduInfoVO::dataUrl},
        {"hasCodede", &EduInfoVO::hasCodede},
    });
    return schema;
}

std::shared_ptr<EduInfoVO> EduInfoVO::createByDic(const kit::Value& dictionary) {
    return fromDictionary(dictionary);
}

const model::Schema& EduVO::fields() {
    static const auto schema = model::schema<EduVO>("EduVO")({
        {"identity", &EduVO::identity},
        {"score", &EduVO::score},
        {"course", &EduVO::course},
        {"info", &EduVO::info},
    });
    return schema;
}

std::shared_ptr<EduVO> EduVO::createByDic(const kit::Value& dictionary) {
    auto record = create();
    // The nested sources are left out of the fill and built by their own factories below. A
    // missing "score" or "course" then still yields an empty record, but a missing "info" leaves a
    // null pointer, so test info before use.
    record->fill(dictionary, {"identity"});
    record->score = EduScoreVO::createByDic(dictionary["score"]);
    record->course = EduCourseConfigureVO::createByDic(dictionary["course"]);
    record->info = EduInfoVO::createByDic(dictionary["info"]);
    return record;
}

// modules, edu and disModules have no entry, so code that works from this table does not see them.
const model::Schema& ConfigureVO::fields() {
    // Filled by createByDic alone; the table serves descriptions and archives.
    static const auto schema = model::schema<ConfigureVO>("ConfigureVO")({
        {"lastUpdate", &ConfigureVO::lastUpdate},
        {"homeImg", &ConfigureVO::homeImg},
        {"mobile", &ConfigureVO::mobile},
    });
    return schema;
}

std::shared_ptr<ConfigureVO> ConfigureVO::createByDic(const kit::Value& dictionary) {
    auto record = create();
    // Returning here leaves the three lists absent and homeImg and mobile null, and no factory is
    // called.
    if (!dictionary.isDictionary()) {
        return record;
    }
    record->fill(dictionary, {"lastUpdate"});
    record->modules = listOf<ModuleVO>(dictionary["modules"], &ModuleVO::createModuleByDic);
    // homeImg stays null unless the value is an object. "mobile" below gets no such test: whatever
    // stands under the key, even nothing, is passed on, and createModuleByDic decides the result.
    if (const kit::Value homeImg = dictionary["homeImg"]; homeImg.isDictionary()) {
        record->homeImg = HomeImgVO::createHomeImgByDic(homeImg);
    }
    record->edu = listOf<EduVO>(dictionary["edu"], &EduVO::createByDic);
    record->mobile = ModuleVO::createModuleByDic(dictionary["mobile"]);
    record->disModules = listOf<ModuleVO>(dictionary["disModules"], &ModuleVO::createModuleByDic);
    return record;
}

} // namespace pellak
