#pragma once
// CourseSystemImageViewcontroller ("课程表"): the picture timetable saved by the academic-system
// import, zoomed by pinching and moved by panning, fetched again behind a captcha ("刷新"), with
// the timetable settings one tap away. The zoom factor of the last finished pinch is kept for the
// life of the process and shared by every instance.

#include "base/BSViewController.h"
#include "timetable/CodeCon.h"

#include <string>

namespace kit {
class GestureRecognizer;
class ImageView;
} // namespace kit

namespace pellak {

class CourseSystemImageViewcontroller : public BSViewController, public CodeConDelegate {
public:
    static constexpr const char* kTitle = "课程表";
    static constexpr const char* kWait = "请等待";
    static constexpr const char* kFailed = "导入失败";

    std::shared_ptr<kit::ImageView> image;
    std::string codeurlmr;

    // The factor the next pinch starts from.
    static double lastScale();
    static void resetLastScale();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void initUI();
    void reloadView();
    void scnale(kit::GestureRecognizer& pinch);
    void handlePan(kit::GestureRecognizer& pan);
    void moreButton();
    void refesh();
    void quedingCode(const std::string& code) override;
    void qiehuan();
};

} // namespace pellak
