// The desktop's wheel on the app's paged lists, turned as the window delivers it (its input
// adapter, the same road a real wheel's turns take), slowly and fast: the student's hot
// activities and the organiser's list. A list scrolled to its end by the wheel loads its next
// page once, however slowly it turns; turning up at the top refreshes once a gesture, however
// many notches it takes.

#include "Steps.h"

#include "kit/host/Input.h"
#include "kit/ui/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace pellak::testing {
namespace {

using kit::host::Input;
using kit::testing::describeScreen;

constexpr const char* kOfficerPhone = "13800000003";
constexpr const char* kOfficerPassword = "ganbu123";
constexpr const char* kHotList = "Bactivity/main/TGlzdA";
constexpr const char* kOrganiserList = "Bactivity/main/List";

class WheelJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "wheel";
    }

    // Turns of the wheel in the middle of the screen, `gap` seconds apart (a turn down moves the
    // content towards its end), each answered as far as the stand-in answers it before the next;
    // then the wheel is left still until its gesture is over and the screen settles.
    void turn(int notches, double gap, double step) {
        const auto screen = kit::Screen::main().bounds();
        for (int i = 0; i < notches; ++i) {
            input.wheel({screen.width() / 2, screen.height() / 2}, 0, step);
            settle(0);
            kit::testing::advance(gap);
            settle(0);
        }
        kit::testing::advance(Input::wheelQuietSeconds);
        settle();
    }

    // How many times each page of the route was asked for ("" for a request without a page).
    std::map<std::string, int> pagesAsked(const std::string& route) const {
        std::map<std::string, int> asked;
        for (const auto& request : standIn.requests()) {
            if (request.route == route) {
                ++asked[request.field("page")];
            }
        }
        return asked;
    }
    static long endsSaid() {
        const auto said = kit::testing::toastHistory();
        return std::count(said.begin(), said.end(), std::string("到头啦~"));
    }

    // Turns the wheel down, `notches` at a time `gap` seconds apart, until the list says it is at
    // its end (a bound of `most` spins), and on a little past it; each page was asked for once, the
    // end said once, and nothing more asked.
    void wheelToTheEnd(const std::string& route, int notches, double gap, int most) {
        const long before = endsSaid();
        const auto askedBefore = pagesAsked(route);
        for (int i = 0; i < most && endsSaid() == before; ++i) {
            turn(notches, gap, Input::wheelStep);
        }
        ASSERT_EQ(endsSaid(), before + 1) << "the wheel never took the list to its end\n" << describeScreen();
        const auto atEnd = pagesAsked(route);
        turn(8, gap, Input::wheelStep);
        EXPECT_EQ(pagesAsked(route), atEnd) << "asked again past the end";
        EXPECT_EQ(endsSaid(), before + 1);
        int nextPages = 0;
        for (const auto& [page, times] : atEnd) {
            const int then = askedBefore.contains(page) ? askedBefore.at(page) : 0;
            EXPECT_LE(times - then, 1) << "page " << page << " asked " << times - then << " times";
            EXPECT_FALSE(page.empty() && times > then) << "the first page asked again on the way down";
            nextPages += times - then;
        }
        EXPECT_GE(nextPages, 2) << "the list should take more than one next page to its end";
    }

    Input input;
};

// Slow turns, each a gesture of its own (the wheel still for its quiet between them), take the
// hot activities to their end, each next page asked once; a fast spin up from there to the top and
// on refreshes the list once.
TEST_F(WheelJourney, SlowTurnsLoadTheHotListsPagesAndAFastSpinUpRefreshesItOnce) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kStudentPhone, kStudentPassword));
    ASSERT_TRUE(tapOn("校园活动"));
    ASSERT_TRUE(waitDrawn("热门活动")) << describeScreen();
    ASSERT_TRUE(waitDrawn("冬日志愿服务日")) << describeScreen();
    ASSERT_EQ(pagesAsked(kHotList), (std::map<std::string, int>{{"0", 1}}));
    ASSERT_NO_FATAL_FAILURE(wheelToTheEnd(kHotList, 1, Input::wheelQuietSeconds, 200));
    EXPECT_FALSE(kit::testing::isDrawn("冬日志愿服务日")) << describeScreen();
    pass("hot-list-end");

    const int firstPages = pagesAsked(kHotList)["0"];
    // (One spin, long enough to pass every row on the way.)
    turn(400, 0.08, -Input::wheelStep);
    EXPECT_EQ(pagesAsked(kHotList)["0"], firstPages + 1) << "a spin up at the top refreshes once";
    EXPECT_TRUE(kit::testing::isDrawn("冬日志愿服务日")) << describeScreen();
    pass("hot-list-top");
}

// At the top of the organiser's list: ten notches 80 ms apart reload it once, forty once more, a
// notch at a time never; a fast spin down then takes it to its end, each page asked once.
TEST_F(WheelJourney, AtTheTopOfTheOrganisersListASpinReloadsOnceAndAFastSpinTakesItToItsEnd) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kOfficerPhone, kOfficerPassword));
    ASSERT_TRUE(tapOn("校园活动"));
    ASSERT_TRUE(waitDrawn("活动管理")) << describeScreen();
    auto reloads = [&] { return pagesAsked(kOrganiserList)[""]; };
    ASSERT_EQ(reloads(), 1);
    struct Spin {
        int notches;
        double gap;
        int reloads;
    };
    for (const Spin& spin : {Spin{10, 0.08, 1}, Spin{40, 0.08, 1}, Spin{6, Input::wheelQuietSeconds, 0}}) {
        SCOPED_TRACE(std::to_string(spin.notches) + " notches " + std::to_string(spin.gap) + " s apart");
        const int before = reloads();
        turn(spin.notches, spin.gap, -Input::wheelStep);
        EXPECT_EQ(reloads(), before + spin.reloads);
        EXPECT_TRUE(kit::testing::isDrawn("活动管理")) << describeScreen();
    }
    pass("organiser-list-reloaded");

    ASSERT_NO_FATAL_FAILURE(wheelToTheEnd(kOrganiserList, 12, 0.03, 40));
    pass("organiser-list-end");
}

} // namespace
} // namespace pellak::testing
