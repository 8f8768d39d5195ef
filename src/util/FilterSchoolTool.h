#pragma once
// FilterSchoolTool: whether the current school is filtered out; no school is.

namespace pellak {

class FilterSchoolTool {
public:
    FilterSchoolTool() = delete;
    static bool filterSchool() { return false; }
};

} // namespace pellak
