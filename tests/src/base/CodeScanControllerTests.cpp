// The code scanner over a camera that gives pictures one at a time, as the desktop's does (a
// picture file chosen, or a webcam's frame): the next ask waits until the message of the last
// code has been shown, a cancel waits for a tap on the window, a covered scanner scans again when
// it shows again, the line sweeps while the camera runs, and a running camera's frames are drawn.

#include "base/CodeScanController.h"

#include "kit/graphics/QR.h"
#include "kit/services/Camera.h"
#include "kit/testing/Drawn.h"
#include "kit/testing/UI.h"
#include "kit/ui/Animation.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ToastCenter.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pellak {
namespace {

// A scanner whose codes are heard by the test, which then resumes it as a reply would.
class ProbeScanner : public CodeScanController {
public:
    using CodeScanController::resume;
    std::vector<std::string> read;

protected:
    void codeRead(const std::string& text) override { read.push_back(text); }
};

class CodeScanTest : public kit::testing::UITest {
protected:
    void SetUp() override {
        kit::testing::UITest::SetUp();
        kit::ToastCenter::resetDefaultCenter();
        MyMBProgressHUD::reset();
        // A camera that keeps each ask until the test answers it.
        kit::Camera::shared().setTaker(
            [this](kit::Camera::Reply reply) {
                askedOverMessage =
                    askedOverMessage || kit::ToastCenter::defaultCenter().visibleText().has_value();
                asks.push_back(std::move(reply));
            },
            choosesPictures());
        stack = kit::create<kit::NavigationController>(kit::create<kit::ViewController>());
        show(stack);
        scanner = kit::create<ProbeScanner>();
        stack->pushViewController(scanner, false);
        kit::testing::runUntilIdle();
    }
    // Whether the camera's pictures are files the person chooses, as on the desktop without a
    // webcam.
    virtual bool choosesPictures() const { return false; }
    void TearDown() override {
        kit::Camera::reset();
        kit::ToastCenter::resetDefaultCenter();
        kit::testing::UITest::TearDown();
    }

    // Answers the oldest ask waiting.
    void answer(const kit::Camera::Shot& shot) {
        ASSERT_FALSE(asks.empty());
        auto reply = asks.front();
        asks.erase(asks.begin());
        reply(shot);
    }
    static kit::Camera::Shot codeShot(const std::string& text) {
        return {kit::qr::generateWithSide(text, 300), std::nullopt, false};
    }
    // The camera's answer is searched off the main loop: waits for the code to be heard.
    void readCode(const std::string& text) {
        const auto before = scanner->read.size();
        ASSERT_NO_FATAL_FAILURE(answer(codeShot(text)));
        ASSERT_TRUE(kit::testing::runUntil([&] { return scanner->read.size() > before; }));
    }
    bool lineSweeps() const {
        return !scanner->scanLine->isHidden() &&
               scanner->scanLine->layer.animationForKey(CodeScanController::kLineAnimation) != nullptr;
    }

    std::vector<kit::Camera::Reply> asks;
    // Whether the camera was asked while a message showed.
    bool askedOverMessage = false;
    std::shared_ptr<kit::NavigationController> stack;
    std::shared_ptr<ProbeScanner> scanner;
};

TEST_F(CodeScanTest, TheNextAskWaitsUntilTheMessageHasBeenShown) {
    ASSERT_EQ(asks.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(readCode(R"({"qrcodeId":"q","userId":"1","activityId":"101"})"));
    EXPECT_FALSE(scanner->isRunning());
    EXPECT_FALSE(lineSweeps());

    // The reply's word: the camera (a chooser over the window, on the desktop) is asked again only
    // once the message has gone.
    scanner->resume(std::string("已经签到"));
    kit::testing::runUntilIdle();
    EXPECT_EQ(kit::ToastCenter::defaultCenter().visibleText(), std::optional<std::string>("已经签到"));
    EXPECT_TRUE(asks.empty()) << "asked again over the message";
    kit::testing::advance(kit::ToastCenter::displayDuration + kit::ToastCenter::fadeDuration - 0.1);
    EXPECT_TRUE(asks.empty()) << "asked again over the message";
    kit::testing::advance(0.1 + CodeScanController::kAfterMessages);
    EXPECT_EQ(asks.size(), 1u);
    EXPECT_FALSE(askedOverMessage);
    EXPECT_TRUE(scanner->isRunning());

    // A picture the person chose that is none: why, and the next ask once that has been read.
    ASSERT_NO_FATAL_FAILURE(answer({nullptr, std::string("图片无法读取，请换一张图片"), false}));
    kit::testing::runUntilIdle();
    EXPECT_EQ(kit::ToastCenter::defaultCenter().visibleText(),
              std::optional<std::string>("图片无法读取，请换一张图片"));
    EXPECT_TRUE(asks.empty());
    kit::testing::advance(kit::ToastCenter::displayDuration + kit::ToastCenter::fadeDuration +
                          CodeScanController::kAfterMessages);
    EXPECT_EQ(asks.size(), 1u);
    EXPECT_FALSE(askedOverMessage);

    // Resumed without a word: asked again at once.
    ASSERT_NO_FATAL_FAILURE(readCode("{}"));
    scanner->resume(std::nullopt);
    kit::testing::runUntilIdle();
    EXPECT_EQ(asks.size(), 1u);
}

TEST_F(CodeScanTest, ACancelWaitsForATapOnTheWindowWhichAsksAgain) {
    ASSERT_EQ(asks.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(answer({}));
    kit::testing::runUntilIdle();
    EXPECT_FALSE(scanner->isRunning());
    EXPECT_FALSE(lineSweeps());
    EXPECT_EQ(scanner->hintLabel->text().value_or(""), "将二维码放入框内，即可自动扫描");
    kit::testing::advance(10);
    EXPECT_TRUE(asks.empty());

    ASSERT_TRUE(kit::testing::tap(scanner->scanFrame));
    kit::testing::runUntilIdle();
    EXPECT_EQ(asks.size(), 1u);
    EXPECT_TRUE(scanner->isRunning());
    EXPECT_TRUE(lineSweeps());
    // A tap while the camera runs asks nothing more.
    ASSERT_TRUE(kit::testing::tap(scanner->scanFrame));
    kit::testing::runUntilIdle();
    EXPECT_EQ(asks.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(readCode("{}"));
}

// Pictures chosen from files: the line under the hint says how to give one, and after a cancel
// that a tap on the window asks again; a camera that takes its pictures has no such line.
class ChosenPictureScanTest : public CodeScanTest {
protected:
    bool choosesPictures() const override { return true; }
};

TEST_F(ChosenPictureScanTest, TheLineUnderTheHintSaysHowToGiveAPictureAndThatATapAsksAgain) {
    ASSERT_TRUE(scanner->chooseLabel);
    auto line = [&] { return scanner->chooseLabel->text().value_or(""); };
    EXPECT_EQ(line(), CodeScanController::kChooseHint);
    EXPECT_TRUE(kit::testing::isDrawn(CodeScanController::kChooseHint));
    EXPECT_GT(scanner->chooseLabel->frame().minY(), scanner->scanFrame->frame().maxY());
    ASSERT_NO_FATAL_FAILURE(answer({}));
    kit::testing::runUntilIdle();
    EXPECT_EQ(line(), CodeScanController::kTapToChoose);
    EXPECT_TRUE(kit::testing::isDrawn(CodeScanController::kTapToChoose));
    ASSERT_TRUE(kit::testing::tap(scanner->scanFrame));
    kit::testing::runUntilIdle();
    EXPECT_EQ(asks.size(), 1u);
    EXPECT_EQ(line(), CodeScanController::kChooseHint);
}

TEST_F(CodeScanTest, ACameraThatTakesItsPicturesHasNoLineOnChoosingOne) {
    EXPECT_FALSE(scanner->chooseLabel);
    EXPECT_FALSE(kit::testing::isDrawn(CodeScanController::kChooseHint));
}

TEST_F(CodeScanTest, ACoveredScannerScansAgainWhenItShowsAgain) {
    ASSERT_EQ(asks.size(), 1u);
    stack->pushViewController(kit::create<kit::ViewController>(), false);
    kit::testing::runUntilIdle();
    EXPECT_FALSE(scanner->isRunning());
    // What the camera gives meanwhile is nobody's.
    ASSERT_NO_FATAL_FAILURE(answer(codeShot("{}")));
    kit::testing::advance(5);
    EXPECT_TRUE(scanner->read.empty());
    EXPECT_TRUE(asks.empty());

    stack->popViewController(false);
    kit::testing::runUntilIdle();
    EXPECT_TRUE(scanner->isRunning());
    EXPECT_TRUE(lineSweeps());
    ASSERT_EQ(asks.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(readCode("{}"));
}

TEST_F(CodeScanTest, TheLineSweepsTheWindowEveryTwoSecondsWhileTheCameraRuns) {
    ASSERT_TRUE(lineSweeps());
    const auto* sweep = scanner->scanLine->layer.animationForKey(CodeScanController::kLineAnimation);
    ASSERT_TRUE(sweep);
    const auto screen = kit::Screen::main().bounds();
    EXPECT_EQ(sweep->keyPath, "transform.translation.y");
    EXPECT_EQ(std::get<double>(sweep->from), 0);
    EXPECT_DOUBLE_EQ(std::get<double>(sweep->to),
                     static_cast<float>(0.2 * screen.height() + (screen.width() - 140) * 0.5 - 20));
    EXPECT_DOUBLE_EQ(sweep->duration, 2.0);
    EXPECT_EQ(sweep->curve, kit::AnimationCurve::EaseInOut);
    EXPECT_FALSE(sweep->removedOnCompletion);
    // Down and over again: still running after many sweeps, at the top again at each start.
    const double start = sweep->beginTime;
    EXPECT_TRUE(sweep->isRunning(start + 2 * 100 + 1));
    EXPECT_DOUBLE_EQ(std::get<double>(sweep->valueAt(start + 2 * 100)), 0);
    EXPECT_GT(std::get<double>(sweep->valueAt(start + 2 * 100 + 1)), 0);

    // Still while a code is being checked.
    ASSERT_NO_FATAL_FAILURE(readCode("{}"));
    EXPECT_FALSE(lineSweeps());
    EXPECT_TRUE(scanner->scanLine->isHidden());
}

TEST_F(CodeScanTest, TheViewShowsARunningCamerasFramesAndNotAChosenPicture) {
    EXPECT_TRUE(scanner->preview->isHidden());
    // A picture chosen from the files is looked at, not shown.
    ASSERT_NO_FATAL_FAILURE(
        answer({kit::Image::imageWithColor(kit::Color::redColor(), {64, 48}), std::nullopt, false}));
    kit::testing::runUntilIdle();
    EXPECT_TRUE(scanner->preview->isHidden());
    ASSERT_TRUE(kit::testing::runUntil([&] {
        kit::testing::advance(0.5);
        return !asks.empty();
    }));

    // A webcam's frame fills the view behind the mask.
    auto frame = kit::Image::imageWithColor(kit::Color::blueColor(), {64, 48});
    ASSERT_NO_FATAL_FAILURE(answer({frame, std::nullopt, true}));
    kit::testing::runUntilIdle();
    EXPECT_FALSE(scanner->preview->isHidden());
    EXPECT_EQ(scanner->preview->image(), frame);
    EXPECT_EQ(scanner->preview->frame(), scanner->view()->bounds());
    EXPECT_EQ(scanner->view()->subviews().front(), scanner->preview);
}

} // namespace
} // namespace pellak
