#include "ScreenTestSupport.h"

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ToastCenter.h"

using namespace kit;
using namespace kit::uitest;

namespace {

class ToastTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ToastCenter::resetDefaultCenter();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        ToastCenter::resetDefaultCenter();
        Keyboard::reset();
        ScreenTest::TearDown();
    }
    ToastCenter& center() { return ToastCenter::defaultCenter(); }
    std::optional<std::string> visible() { return center().visibleText(); }
};

TEST_F(ToastTest, QueuedToastsShowOneAfterAnotherForOnePointThreeSeconds) {
    const char* texts[] = {"昵称不能为空", "服务器错误", "请选择日期", "加载数据失败", "修改失败！请重试"};
    for (const char* t : texts) {
        center().addToast(std::string(t));
    }
    center().addToast(std::nullopt); // ignored
    center().addToast(std::string());
    // Each text shows for 1.0 s, fades for 0.3 s, then the next one appears; all are gone after
    // 1.3 s each.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(visible(), std::optional<std::string>(texts[i])) << i;
        EXPECT_NEAR(center().secondsUntilShown(), 1.3 * (5 - i), 1e-6) << i;
        kit::testing::advance(1.29);
        EXPECT_NEAR(center().secondsUntilShown(), 1.3 * (4 - i) + 0.01, 1e-6) << i;
        EXPECT_EQ(visible(), std::optional<std::string>(texts[i])) << i; // fading, still on screen
        kit::testing::advance(0.01);
    }
    EXPECT_EQ(visible(), std::nullopt);
    EXPECT_EQ(center().secondsUntilShown(), 0);
    EXPECT_EQ(center().history(), (std::vector<std::string>(std::begin(texts), std::end(texts))));
    EXPECT_TRUE(center().toastWindow()->isHidden());
}

// Nothing is merged: a text posted again while it shows or waits takes its own turn.
TEST_F(ToastTest, ATextPostedTwiceIsShownTwice) {
    center().addToast(std::string("保存成功"));
    center().addToast(std::string("保存成功"));
    center().addToast(std::string("请重试"));
    // Fading out, the first is still on screen; the same text posted now waits its turn too.
    kit::testing::advance(1.2);
    center().addToast(std::string("保存成功"));
    EXPECT_EQ(center().pendingTexts(), (std::vector<std::string>{"保存成功", "请重试", "保存成功"}));
    EXPECT_NEAR(center().secondsUntilShown(), 0.1 + 3 * 1.3, 1e-6);
    kit::testing::advance(0.1);
    EXPECT_EQ(visible(), std::optional<std::string>("保存成功"));
    kit::testing::advance(3 * 1.3);
    EXPECT_EQ(visible(), std::nullopt);
    EXPECT_EQ(center().history(), (std::vector<std::string>{"保存成功", "保存成功", "请重试", "保存成功"}));
}

TEST_F(ToastTest, ToastIsALabelAboveTheAppThatTakesNoTouches) {
    center().addToast(std::string("当前网络不可用，请检查你的网络设置"));
    auto label = center().visibleLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), std::optional<std::string>("当前网络不可用，请检查你的网络设置"));
    auto toastWindow = center().toastWindow();
    EXPECT_EQ(label->window(), toastWindow);
    EXPECT_GT(toastWindow->windowLevel(), WindowLevelAlert);
    EXPECT_EQ(Application::shared().windows().back(), toastWindow);
    EXPECT_TRUE(window->isKeyWindow()); // never key
    // Centred on the screen, wrapped within it.
    Rect box = label->superview()->frame();
    EXPECT_DOUBLE_EQ(box.x() + box.width() / 2, 160);
    EXPECT_DOUBLE_EQ(box.y() + box.height() / 2, 284);
    EXPECT_LE(box.width(), 320);

    // Touches go through to the window below.
    auto button = kit::create<Button>(Rect(0, 0, 320, 568));
    int taps = 0;
    button->addTarget(ControlEventTouchUpInside, [&](Control&) { ++taps; });
    window->addSubview(button);
    tapAt({160, 284});
    EXPECT_EQ(taps, 1);
}

TEST_F(ToastTest, ToastAvoidsTheKeyboard) {
    auto field = kit::create<TextField>(Rect(10, 100, 200, 30));
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(Keyboard::shared().isVisible());
    center().addToast(std::string("请输入正确的手机号码！"));
    Rect box = center().visibleLabel()->superview()->frame();
    EXPECT_DOUBLE_EQ(box.y() + box.height() / 2, (568 - 216) / 2.0);
}

TEST_F(ToastTest, ALostScheduleDoesNotBlockTheQueue) {
    center().addToast(std::string("一"));
    // A reset run loop drops the step that would end the toast.
    RunLoop::resetMain();
    center().addToast(std::string("二"));
    EXPECT_EQ(visible(), std::optional<std::string>("二"));
    kit::testing::advance(1.3);
    EXPECT_EQ(visible(), std::nullopt);
}

} // namespace

namespace {

// Where the display tells of its frames, a toast's time starts with the first frame shown once it
// has faded in, however late that frame comes; the next toast waits for its own frame; a display
// that shows nothing for the longest wait does not hold the queue.
TEST_F(ToastTest, WithFramesReportedATextsTimeStartsAtItsFirstFrame) {
    center().setFramesReported(true);
    center().addToast(std::string("复制成功"));
    center().addToast(std::string("保存图片成功"));
    kit::testing::advance(3); // a busy machine: no frame yet
    EXPECT_EQ(visible(), std::optional<std::string>("复制成功"));
    EXPECT_NEAR(center().secondsUntilShown(), 2.6, 1e-6);
    center().frameShown();
    center().frameShown(); // later frames change nothing
    kit::testing::advance(1.29);
    EXPECT_EQ(visible(), std::optional<std::string>("复制成功"));
    center().frameShown();
    kit::testing::advance(0.01);
    // The second appears and waits for a frame of its own.
    EXPECT_EQ(visible(), std::optional<std::string>("保存图片成功"));
    kit::testing::advance(ToastCenter::kLongestFrameWait - 0.01);
    EXPECT_EQ(visible(), std::optional<std::string>("保存图片成功"));
    kit::testing::advance(0.01 + 1.29);
    EXPECT_EQ(visible(), std::optional<std::string>("保存图片成功"));
    kit::testing::advance(0.01);
    EXPECT_EQ(visible(), std::nullopt);

    // A frame drawn while it fades in shows it faint and counts for none.
    center().addToast(std::string("已加入"));
    kit::testing::advance(ToastCenter::appearDuration / 2);
    center().frameShown();
    kit::testing::advance(ToastCenter::appearDuration);
    center().frameShown();
    kit::testing::advance(1.29);
    EXPECT_EQ(visible(), std::optional<std::string>("已加入"));
    kit::testing::advance(0.01);
    EXPECT_EQ(visible(), std::nullopt);

    // A frame before any toast counts for none; without the reports, the time runs from appearing.
    center().frameShown();
    center().addToast(std::string("已收藏"));
    kit::testing::advance(2);
    EXPECT_EQ(visible(), std::optional<std::string>("已收藏"));
    center().setFramesReported(false);
    kit::testing::advance(1.3);
    EXPECT_EQ(visible(), std::nullopt);
}

} // namespace
