#pragma once
// The classmates of the user's class: ClassMatesVO (one classmate of the list) and
// ClassMatesCouserListVO (one classmate's name and courses).

#include "Entity/ModelBase.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct CourceVO;

struct ClassMatesVO : Record<ClassMatesVO> {
    std::optional<std::string> userid; // "userId", as the server sends it
    std::optional<std::string> name;

    static const model::Schema& fields();
    static std::shared_ptr<ClassMatesVO> createClassMatesVObYDic(const kit::Value& dictionary);
};

struct ClassMatesCouserListVO : Record<ClassMatesCouserListVO> {
    std::string name;                                   // "" when missing
    std::vector<std::shared_ptr<CourceVO>> courseArray; // "courses", in reply order

    static const model::Schema& fields();
    static std::shared_ptr<ClassMatesCouserListVO>
    createClassMatesCouserListVObYDic(const kit::Value& dictionary);
};

} // namespace pellak
