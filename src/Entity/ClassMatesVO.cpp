#include "Entity/ClassMatesVO.h"

#include "Entity/CourceVO.h"

namespace pellak {

const model::Schema& ClassMatesVO::fields() {
    static const auto schema = model::schema<ClassMatesVO>("ClassMatesVO")({
        {"userid", &ClassMatesVO::userid, "userId"},
        {"name", &ClassMatesVO::name},
    });
    return schema;
}

std::shared_ptr<ClassMatesVO> ClassMatesVO::createClassMatesVObYDic(const kit::Value& dictionary) {
    auto mate = create();
    mate->fill(dictionary);
    return mate;
}

const model::Schema& ClassMatesCouserListVO::fields() {
    static const auto schema = model::schema<ClassMatesCouserListVO>("ClassMatesCouserListVO")({
        {"name", &ClassMatesCouserListVO::name},
        {"courseArray", &ClassMatesCouserListVO::courseArray, "courses"},
    });
    return schema;
}

std::shared_ptr<ClassMatesCouserListVO>
ClassMatesCouserListVO::createClassMatesCouserListVObYDic(const kit::Value& dictionary) {
    auto timetable = create();
    timetable->fill(dictionary, {"name"});
    for (const kit::Value& course : dictionary["courses"].array().value_or(kit::Array())) {
        if (course.isDictionary()) {
            timetable->courseArray.push_back(CourceVO::createCourceByDic(course));
        }
    }
    return timetable;
}

} // namespace pellak
