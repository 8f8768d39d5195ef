/*
 * Builds the step header's labels and lines once and places them afresh on each layout pass. The
 * factory first makes sure a layout built in code is registered under the class name, then loads
 * the view through it. didCreate makes the subviews and colours them, so nothing here needs a
 * frame yet. layoutSubviews works out the frames from the current width and rounds the marks last,
 * because their radius comes from those frames.
 */
#include "activity/ActivityManagerTopView.h"

#include "CoreLib/Color+Custom.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/Layouts.h"

namespace pellak {

namespace {

constexpr double kStepSide = 30;
constexpr double kStepTop = 52;

kit::Color topHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

std::shared_ptr<kit::Label> topLabel(const char* text, double size) {
    auto label = kit::create<kit::Label>();
    label->setText(std::string(text));
    label->setFont(kit::Font::systemFont(size));
    label->setTextAlignment(kit::TextAlignment::Center);
    return label;
}

} // namespace

std::shared_ptr<ActivityManagerTopView> ActivityManagerTopView::activityManagerTopView() {
    registerLayout();
    return kit::Layouts::loadFirst<ActivityManagerTopView>("ActivityManagerTopView");
}

// A layout already registered under this name is kept, so calling this again changes nothing.
void ActivityManagerTopView::registerLayout() {
    if (!kit::Layouts::hasLayout("ActivityManagerTopView")) {
        kit::Layouts::registerLayout("ActivityManagerTopView", [](const std::shared_ptr<kit::Object>&) {
            return kit::Layouts::Objects{kit::create<ActivityManagerTopView>()};
        });
    }
}

void ActivityManagerTopView::didCreate() {
    kit::View::didCreate();
    signSteps = topLabel("活动管理流程", 14);
    signCheck = topLabel("报名审核", 12);
    choseManage = topLabel("入选人管理", 12);
    signPeopelManage = topLabel("签到人管理", 12);
    signStep1 = topLabel("1", 15);
    signStep2 = topLabel("2", 15);
    signStep3 = topLabel("3", 15);
    spaceLineLeft = kit::create<kit::View>();
    spaceLineRight = kit::create<kit::View>();
    // The lines go in before the labels and so lie beneath them.
    for (const auto& line : {spaceLineLeft, spaceLineRight}) {
        addSubview(line);
    }
    for (const auto& label :
         {signSteps, signCheck, choseManage, signPeopelManage, signStep1, signStep2, signStep3}) {
        addSubview(label);
    }
    for (const auto& mark : {signStep1, signStep2, signStep3}) {
        mark->setTextColor(kit::Color::whiteColor());
    }
    // Must come after all the labels and lines exist, as it dereferences each of them.
    initUIColors();
}

void ActivityManagerTopView::initUIColors() {
    setBackgroundColor(topHex("#E7E7E7"));
    spaceLineLeft->setBackgroundColor(topHex("#CFCFCF"));
    spaceLineRight->setBackgroundColor(topHex("#CFCFCF"));
    for (const auto& mark : {signStep1, signStep2, signStep3}) {
        // The .0 keeps the division in floating point; 183 / 255 in integers would give 0.
        mark->setBackgroundColor(kit::Color::colorWithRed(183 / 255.0, 183 / 255.0, 183 / 255.0));
    }
    for (const auto& label : {signCheck, choseManage, signPeopelManage, signSteps}) {
        label->setTextColor(topHex("#999999"));
    }
}

// Reads the marks' frames, so it only gives the right radius once they are set.
void ActivityManagerTopView::initUIShapes() {
    // Square marks become circles, however wide the layout makes them.
    for (const auto& mark : {signStep1, signStep2, signStep3}) {
        mark->layer.cornerRadius = mark->frame().width() / 2;
        mark->setClipsToBounds(true);
    }
}

void ActivityManagerTopView::layoutSubviews() {
    kit::View::layoutSubviews();
    const double width = bounds().width();
    signSteps->setFrame(kit::Rect(0, 16, width, 20));
    const double column = width / 3;
    const std::shared_ptr<kit::Label> marks[] = {signStep1, signStep2, signStep3};
    const std::shared_ptr<kit::Label> names[] = {signCheck, choseManage, signPeopelManage};
    for (int i = 0; i < 3; ++i) {
        // Each mark and its name share the middle of one third. At a width of 360 the column is
        // 120, the centres are 60, 180 and 300, and the marks start at 45, 165 and 285.
        const double centre = column * (i + 0.5);
        marks[i]->setFrame(kit::Rect(centre - kStepSide / 2, kStepTop, kStepSide, kStepSide));
        names[i]->setFrame(kit::Rect(centre - column / 2, kStepTop + kStepSide + 8, column, 16));
    }
    const double lineY = kStepTop + kStepSide / 2;
    // The line keeps 4 points clear of the marks at both ends. At a width of 360 it starts at 60 +
    // 15 + 4 = 79 and is 82 long, so it ends at 161, before the second mark at 165.
    spaceLineLeft->setFrame(kit::Rect(column * 0.5 + kStepSide / 2 + 4, lineY, column - kStepSide - 8, 1));
    spaceLineRight->setFrame(kit::Rect(column * 1.5 + kStepSide / 2 + 4, lineY, column - kStepSide - 8, 1));
    initUIShapes();
}

} // namespace pellak
