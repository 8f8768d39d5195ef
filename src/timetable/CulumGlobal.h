#pragma once
// The course colours of the timetable grid: a palette of 28 given in order, one per course of the
// displayed week, and the block's hex-colour reading (white for anything it cannot read).

#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"

#include <array>
#include <string>
#include <vector>

namespace kit {
class Font;
}

namespace pellak {

struct CourseColorVO;

class CulumGlobal {
public:
    CulumGlobal() = delete;

    static const std::array<const char*, 28>& palette();
    // The first palette colour no entry of the list has yet; "A490F4" once all are given.
    static std::string getCourseColor(const std::vector<CourseColorVO>& given);
    // Six hex digits, with or without "#", blanks and case ignored; white otherwise.
    static kit::Color colorWithHexString(const std::string& text);
    // The room the text takes wrapped at the limit's width, within the limit.
    static kit::Size caculateTextSize(const std::string& text, kit::Size deflultSize,
                                      const kit::Font& defualtFont);
};

} // namespace pellak
