#pragma once
// ThemeController: "课程表背景", the background chooser of the grid: seven pictures that come with
// the app as tiles, and the user's own photo. Exactly one entry is current; every change is written
// through to the store and announced with "ChangeCourseBackground".

#include "base/BSViewController.h"
#include "timetable/CourceThemeService.h"

#include <memory>
#include <vector>

namespace kit {
class ImageView;
class ScrollView;
} // namespace kit

namespace pellak {

class PhotoChooseTool;

class LThemeSquareView : public kit::View {
public:
    using kit::View::View;
    CourseThemeVO themevo;
    std::shared_ptr<kit::ImageView> redgrayimage;
    std::function<bool(const CourseThemeVO&, int)> onClick;

    void setRect(const kit::Rect& frame, const CourseThemeVO& theme);
    void tapclick();
};

class ThemeController : public BSViewController {
public:
    static constexpr const char* kTitle = "课程表背景";
    static constexpr int kPhotoCurrent = -9999;

    std::vector<CourseThemeVO> datas;
    int index = 0;
    std::shared_ptr<kit::ScrollView> contentScrollVie;
    std::shared_ptr<kit::ImageView> logImage;
    std::shared_ptr<kit::Button> photoLibary;

    void loadView() override;
    void viewDidLoad() override;
    bool lthemeSquareViewClick(const CourseThemeVO& theme, int viewtag);
    void openPhotnLibary();
    void didPickPhoto(const kit::ImagePtr& image);
    void saveThemeImage();
    void sendNoti(const CourseThemeVO& theme);

private:
    std::shared_ptr<LThemeSquareView> tileWithTag(int tag) const;
    std::shared_ptr<PhotoChooseTool> photoTool_;
};

} // namespace pellak
