/*
 * Runs a progress HUD through showing, delayed and animated hiding, grace and minimum show times,
 * and box layout. The tests move the clock by hand with advance, so they can look at the HUD just
 * before and just after a deadline. An animated hide has two stages: isShown turns false when the
 * fade starts, and the removal from the superview and the callbacks come once the fade is over.
 * Layout checks call layoutIfNeeded before they read frames.
 */
#include "ScreenTestSupport.h"

#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"

using namespace kit;
using namespace kit::uitest;

namespace {

class ProgressHUDTest : public ScreenTest {
protected:
    // The host starts at y 64, so touches, given in window points, and the HUD's frame, given in
    // host points, differ by that much.
    void SetUp() override {
        ScreenTest::SetUp();
        window->makeKeyAndVisible();
        host = kit::create<View>(Rect(0, 64, 320, 504));
        window->addSubview(host);
    }
    std::shared_ptr<View> host;
};

class RecordingHUDDelegate : public ProgressHUDDelegate {
public:
    int hidden = 0;
    void hudWasHidden(ProgressHUD&) override { ++hidden; }
};

TEST_F(ProgressHUDTest, ShowAddedToAViewAndHideForIt) {
    auto hud = ProgressHUD::showHUDAddedTo(host, false);
    EXPECT_EQ(hud->superview(), host);
    EXPECT_EQ(hud->frame(), host->bounds());
    EXPECT_TRUE(hud->isShown());
    EXPECT_EQ(hud->alpha(), 1);
    EXPECT_TRUE(hud->removeFromSuperViewOnHide);
    EXPECT_EQ(hud->mode(), ProgressHUDMode::Indeterminate);
    auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(hud->indicator());
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(ProgressHUD::allHUDsForView(host), std::vector<std::shared_ptr<ProgressHUD>>{hud});

    // The HUD takes the touches over its view.
    auto button = kit::create<Button>(Rect(0, 0, 320, 504));
    int taps = 0;
    button->addTarget(ControlEventTouchUpInside, [&](Control&) { ++taps; });
    // Index 0 puts the button beneath the HUD. The tap is at y 236 in the host, inside the button,
    // so the HUD above is what keeps it from counting.
    host->insertSubview(button, 0);
    tapAt({160, 300});
    EXPECT_EQ(taps, 0);

    hud->hide(true);
    EXPECT_FALSE(hud->isShown());
    EXPECT_EQ(hud->superview(), host); // fading out
    kit::testing::advance(ProgressHUD::animationDuration);
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_EQ(hud->alpha(), 0);
}

TEST_F(ProgressHUDTest, HideAfterADelayKeepsTheTextReadable) {
    auto hud = ProgressHUD::initWithWindow(window);
    window->addSubview(hud);
    hud->setDimBackground(true);
    hud->setLabelText("上传成功");
    // showHUDAddedTo turns this on by itself; a HUD made with initWithWindow is set up by hand
    // here.
    hud->removeFromSuperViewOnHide = true;
    auto delegate = std::make_shared<RecordingHUDDelegate>();
    hud->delegate = delegate;
    int completions = 0;
    hud->completionBlock = [&] { ++completions; };
    hud->show(true);
    EXPECT_TRUE(hud->backgroundColor().has_value()); // dimmed
    // The delay comes first and the fade after it: still shown at 0.99 s, fading from 1 s, gone by
    // 1.3 s.
    hud->hide(true, 1);
    kit::testing::advance(0.99);
    EXPECT_TRUE(hud->isShown());
    EXPECT_EQ(hud->label()->text(), std::optional<std::string>("上传成功"));
    kit::testing::advance(0.01);
    EXPECT_FALSE(hud->isShown()); // fading
    EXPECT_EQ(completions, 0);
    kit::testing::advance(0.3);
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(delegate->hidden, 1);
}

TEST_F(ProgressHUDTest, ShowingAgainCancelsAHideUnderWay) {
    auto hud = ProgressHUD::showHUDAddedTo(host, false);
    hud->hide(true);
    hud->show(false);
    // A second is longer than the fade, so a hide left running would have removed the HUD by now.
    kit::testing::advance(1);
    EXPECT_EQ(hud->superview(), host);
    EXPECT_TRUE(hud->isShown());
    EXPECT_EQ(hud->alpha(), 1);
    hud->hide(false); // not animated: done at once
    EXPECT_EQ(hud->superview(), nullptr);
}

TEST_F(ProgressHUDTest, GraceTimeAndMinimumShowTime) {
    auto quick = ProgressHUD::initWithView(host);
    host->addSubview(quick);
    quick->graceTime = 0.5;
    quick->taskInProgress = true;
    quick->show(true);
    EXPECT_FALSE(quick->isShown());
    kit::testing::advance(0.2);
    quick->taskInProgress = false;
    quick->hide(false); // finished within the grace time: never shown
    // Runs past the 0.5 s grace deadline, where a start still pending would show the HUD.
    kit::testing::advance(1);
    EXPECT_FALSE(quick->isShown());
    EXPECT_EQ(quick->alpha(), 0);

    auto slow = ProgressHUD::initWithView(host);
    host->addSubview(slow);
    slow->graceTime = 0.5;
    slow->minShowTime = 1;
    slow->taskInProgress = true;
    slow->removeFromSuperViewOnHide = true;
    slow->show(false);
    kit::testing::advance(0.5);
    EXPECT_TRUE(slow->isShown());
    kit::testing::advance(0.2);
    slow->hide(false); // shown for 0.2 s only: stays until 1 s has passed
    EXPECT_EQ(slow->alpha(), 1);
    // Shown at 0.5 s and told to hide at 0.7 s, it has 0.8 s left: 0.79 s falls just short of that
    // and 0.01 s more reaches it.
    kit::testing::advance(0.79);
    EXPECT_EQ(slow->superview(), host);
    kit::testing::advance(0.01);
    EXPECT_EQ(slow->superview(), nullptr);
}

struct BoxCase {
    ProgressHUDMode mode;
    std::optional<std::string> label;
    Size minSize;
    bool square;
    double yOffset;
};

TEST_F(ProgressHUDTest, BoxLayout) {
    // FixedTextMeasurer: CJK characters one em wide, lines 1.2 em high.
    auto hud = ProgressHUD::initWithView(host); // 320 x 504
    host->addSubview(hud);
    hud->setLabelText("请稍等"); // 48 x 20 in bold 16 (19.2 rounded up)
    hud->layoutIfNeeded();
    // Spinner 37 + padding 4 + label 20, margins 20: 88 x 101.
    EXPECT_EQ(hud->boxRect(), Rect(std::round((320 - 88) / 2.0), std::round((504 - 101) / 2.0), 88, 101));
    // Centred across, (320 - 48) / 2 = 136; down, the box top at 202 (201.5 rounded) plus margin
    // 20, spinner 37 and padding 4 gives 263.
    EXPECT_EQ(hud->label()->frame(), Rect(136, std::round((504 - 101) / 2.0) + 20 + 37 + 4, 48, 20));

    hud->setMode(ProgressHUDMode::Text); // the label alone: 48 + 40 by 20 + 40
    hud->layoutIfNeeded();
    EXPECT_EQ(hud->indicator(), nullptr);
    EXPECT_EQ(hud->boxRect(), Rect(116, std::round((504 - 60) / 2.0), 88, 60));

    hud->setLabelText(std::nullopt); // a spinner alone when there is no text
    hud->setMode(ProgressHUDMode::Indeterminate);
    hud->layoutIfNeeded();
    // 37 + 2 * 20 = 77 each way; without a label, its padding goes too.
    EXPECT_EQ(hud->boxRect().size, Size(77, 77));
}

TEST_F(ProgressHUDTest, DeterminateIndicatorKeepsItsRoundSizeAboveTheLabel) {
    auto hud = ProgressHUD::initWithView(host);
    host->addSubview(hud);
    hud->setLabelText("请稍等");
    // Both round indicators must keep 37 x 37 rather than stretch to the 48-point label.
    for (auto mode : {ProgressHUDMode::Determinate, ProgressHUDMode::AnnularDeterminate}) {
        hud->setMode(mode);
        hud->setProgress(0.5);
        hud->layoutIfNeeded();
        ASSERT_TRUE(hud->indicator());
        EXPECT_EQ(hud->indicator()->frame().size, Size(37, 37));
        EXPECT_EQ(hud->label()->frame().y(), hud->indicator()->frame().maxY() + 4);
    }
}

} // namespace
