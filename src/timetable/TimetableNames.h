#pragma once
// The names the timetable's screens share: notifications, user-defaults keys, texts used in more
// than one place.

namespace pellak::timetable {

// Every live grid reloads its displayed week; {"from": "class", "classmates": id} first switches
// it to that classmate's timetable.
inline constexpr const char* kUpdateCoureceMainNotify = "UpdateCoureceMainNotify";
inline constexpr const char* kUpdateCoureceImageNotify = "UpdateCoureceImageNotify";
inline constexpr const char* kChangeCourseBackground = "ChangeCourseBackground";

inline constexpr const char* kShowImageCourse = "kShowImageCourse";
inline constexpr const char* kImagePath = "ImagePath";
inline constexpr const char* kFirstIntoCourse = "firstIntoCourse";
inline constexpr const char* kUserIdNumber = "userIdNumber";
inline constexpr const char* kUserClassNumber = "userClassNumber";

inline constexpr const char* kWarmTip = "温馨提示";
inline constexpr const char* kCancel = "取消";
inline constexpr const char* kConfirm = "确认";

} // namespace pellak::timetable
