#pragma once
// kit::render look checks: what a person would see wrong on the screen as it is drawn now.
//
// The check draws the screen once more (at one pixel per point) and reports:
//  - every label drawn cut: its text did not fit its bounds and was ellipsised, clipped or lost
//    lines (unless the label's truncationIntended says the cut is meant);
//  - every area left without a background: pixels no view filled with paint (at least half
//    opaque), where the bare window shows through (black in the desktop window);
//  - every navigation stack on screen holding more than one screen whose top screen is drawn
//    without its bar, a title in it, or a way back (the back button or a left item).
// Hidden views, views with no alpha and views outside their clip are not drawn, so not checked.

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {

class View;

namespace render {

struct LookProblem {
    enum class Kind { TruncatedLabel, BareArea, PushedScreenWithoutBar };
    Kind kind = Kind::BareArea;
    // The class name of the screen the problem is in ("" when no screen holds it).
    std::string screen;
    // Truncated label: the text as drawn, and the label's whole text.
    std::string drawnText;
    std::string fullText;
    // Pushed screen: what is missing ("bar", "title", "back arrow", joined with ", ").
    std::string missing;
    // Where, in screen points (in the view's bounds for a check of one view).
    Rect area;

    // One readable line: truncated label "第12教…" (whole text "第12教学周") in AppMainController
    // at 15,70 145x50; bare area 0,64 320x20 in UserCentre; pushed screen SettingCon without its
    // bar, title.
    std::string description() const;
};

// The problems of everything the application's visible windows show now (the layout pass runs first).
std::vector<LookProblem> checkScreenLooks();
// The same, also answering in drawn the picture of the screen the check drew (a pixel a point).
std::vector<LookProblem> checkScreenLooks(ImagePtr& drawn);
// The problems of one view tree drawn alone over its bounds.
std::vector<LookProblem> checkLooks(const std::shared_ptr<View>& view);
// checkScreenLooks() as readable lines (none when the screen looks right).
std::vector<std::string> lookProblems();

} // namespace render
} // namespace kit
