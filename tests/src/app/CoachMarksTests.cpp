// Coach marks: which tips become steps, where a bubble goes (fixed text measurer, 320 x 568
// screen), the overlay's holes, and the walk through the steps to the end of the guide.

#include "app/VorelHoledView.h"

#include "Entity/GuideTipsVO.h"
#include "Entity/ServerTexts.h"
#include "kit/graphics/Image.h"
#include "kit/testing/UI.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pellak {
namespace {

std::shared_ptr<GuideTipsVO> tip(std::optional<std::string> type, std::optional<std::string> data,
                                 const std::string& text) {
    auto vo = std::make_shared<GuideTipsVO>();
    vo->type = std::move(type);
    vo->data = std::move(data);
    vo->text = text;
    return vo;
}

TEST(CoachMarkStepsTest, EachTipTypeChoosesItsArea) {
    const std::map<std::string, kit::Rect> areas = {
        {"202", kit::Rect(106, 214, 106, 94)}, // a tile of the first page
        {"300", kit::Rect(426, 214, 106, 94)}, // a tile of the second page
        {"4", kit::Rect(192, 519, 64, 49)},    // the fourth tab
    };
    const auto steps = ContentVO::createContentVOByGuideVOArray(
        {tip("1", std::nullopt, "左上"), tip("2", "202", "模块"), tip("2", "300", "第二页"),
         tip("2", "999", "没有的模块"), tip("3", "4", "标签"), tip("3", "9", "没有的标签"),
         tip("7", "4", "未知"), tip(std::nullopt, "4", "无类型"), nullptr},
        areas);
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0]->contentStr, "左上");
    EXPECT_EQ(steps[0]->rectValue, kit::Rect(30, 0, 44, 64));
    EXPECT_EQ(steps[1]->rectValue, areas.at("202"));
    EXPECT_EQ(steps[2]->rectValue, areas.at("4"));
    // A tab the map does not know still makes a step, pointing nowhere in particular.
    EXPECT_EQ(steps[3]->contentStr, "没有的标签");
    EXPECT_FALSE(steps[3]->rectValue);
}

class CoachMarksTest : public kit::testing::UITest {
protected:
    // An overlay on the window walking the three tips 一, 二 and 三, each over the same hole.
    std::shared_ptr<VorelHoledView> threeTipOverlay() {
        auto overlay = kit::create<VorelHoledView>(window()->frame());
        window()->addSubview(overlay);
        for (const char* text : {"一", "二", "三"}) {
            auto step = std::make_shared<ContentVO>();
            step->contentStr = text;
            step->rectValue = kit::Rect(0, 300, 100, 50);
            overlay->contentArray.push_back(step);
        }
        return overlay;
    }
};

TEST_F(CoachMarksTest, BubbleGeometry) {
    // The pictures' sizes feed the geometry.
    ASSERT_EQ(kit::Image::named("tipsLeftDown")->size(), kit::Size(14, 10));
    ASSERT_EQ(kit::Image::named("tipsHead")->size(), kit::Size(40, 40));
    struct Case {
        const char* what;
        kit::Rect target;
        std::string text;
        kit::Rect frame;
        kit::Rect pointer;
        const char* picture;
        kit::Size textSize;
    };
    std::string thirty;
    for (int i = 0; i < 30; ++i) {
        thirty += "字";
    }
    const std::vector<Case> cases = {
        // Two characters: 32 x 19.2; the bubble is widened to 0.4 x 320 = 128; body 34.2 high.
        {"below, left", kit::Rect(30, 0, 44, 64), "你好", kit::Rect(20, 59, 128, 44.2),
         kit::Rect(32, 0, 14, 10), "tipsLeftUp", kit::Size(32, 19.2)},
        {"above, left", kit::Rect(0, 500, 100, 50), "你好", kit::Rect(20, 460.8, 128, 44.2),
         kit::Rect(30, 33.5, 14, 10), "tipsLeftDown", kit::Size(32, 19.2)},
        // Right of the middle: the right-hand picture, the bubble pulled back inside the screen
        // and, with room above the target, put above it.
        {"right edge", kit::Rect(250, 50, 60, 40), "你好", kit::Rect(192, 10.8, 128, 44.2),
         kit::Rect(74, 33.5, 14, 10), "tipsRightUp", kit::Size(32, 19.2)},
        {"above, right", kit::Rect(200, 400, 40, 40), "你好", kit::Rect(156, 360.8, 128, 44.2),
         kit::Rect(32, 33.5, 14, 10), "tipsRightDown", kit::Size(32, 19.2)},
        // Thirty characters: 0.75 x 320 = 240 wide, wrapped within 180 (11 a line, 3 lines).
        {"long text", kit::Rect(0, 300, 100, 50), thirty, kit::Rect(20, 222.4, 240, 82.6),
         kit::Rect(30, 71.9, 14, 10), "tipsLeftDown", kit::Size(176, 57.6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto g = PromoteViewV2::geometry(c.target, c.text);
        ASSERT_TRUE(g);
        EXPECT_NEAR(g->frame.x(), c.frame.x(), 1e-9);
        EXPECT_NEAR(g->frame.y(), c.frame.y(), 1e-9);
        EXPECT_NEAR(g->frame.width(), c.frame.width(), 1e-9);
        EXPECT_NEAR(g->frame.height(), c.frame.height(), 1e-9);
        EXPECT_NEAR(g->pointer.x(), c.pointer.x(), 1e-9);
        EXPECT_NEAR(g->pointer.y(), c.pointer.y(), 1e-9);
        EXPECT_EQ(g->pointerImage, c.picture);
        EXPECT_NEAR(g->textSize.width, c.textSize.width, 1e-9);
        EXPECT_NEAR(g->textSize.height, c.textSize.height, 1e-9);
        // The body starts half a head in from the text; the close button sits in its top right.
        EXPECT_NEAR(g->body.x(), 10, 1e-9);
        EXPECT_NEAR(g->body.width(), c.frame.width() - 10, 1e-9);
        EXPECT_NEAR(g->closeCenter.x, c.frame.width() - 17.5, 1e-9);
        EXPECT_NEAR(g->label.x(), 30, 1e-9);
    }
}

TEST_F(CoachMarksTest, BubblesThatDoNotFitAreNotShown) {
    // Below the screen.
    EXPECT_FALSE(PromoteViewV2::geometry(kit::Rect(0, 700, 10, 10), "你好"));
    // Less than 18 points left under the bubble's top.
    EXPECT_FALSE(PromoteViewV2::geometry(kit::Rect(30, 90, 10, 470), "你好"));
    auto overlay = kit::create<VorelHoledView>(kit::Rect(0, 0, 320, 568));
    auto bubble = kit::create<PromoteViewV2>();
    EXPECT_FALSE(bubble->ShowInView(overlay, kit::Rect(0, 700, 10, 10), "你好"));
    EXPECT_TRUE(overlay->subviews().empty());
}

// A tip's text is the server's: it is bounded where it is read, and its bubble stands on the
// screen wherever it points. A megabyte of line breaks or of characters once took seconds a
// bubble and stood millions of points above the screen.
TEST_F(CoachMarksTest, AHugeTipIsCutWhereItIsReadAndItsBubbleStaysOnTheScreen) {
    std::string characters;
    for (int i = 0; i < 350000; ++i) {
        characters += "字";
    }
    struct Case {
        const char* name;
        std::string text;
        std::string kept;
    };
    const std::vector<Case> cases = {
        {"a megabyte of line breaks", std::string(1 << 20, '\n'), "\n\n…"},
        {"a megabyte of characters", characters, characters.substr(0, 156) + "…"},
        {"many short lines", "一\r\n二\u2028三\u2029四\n五", "一\r\n二\u2028三…"},
        {"an ordinary tip", "点这里查看本周课程表", "点这里查看本周课程表"},
    };
    const std::map<std::string, kit::Rect> areas = {{"101", kit::Rect(0, 214, 106, 94)},
                                                    {"4", kit::Rect(192, 519, 64, 49)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::Array reply;
        for (const auto& [type, data] :
             std::vector<std::pair<std::string, std::string>>{{"1", ""}, {"2", "101"}, {"3", "4"}}) {
            reply.add(kit::Value(kit::Dictionary{{"id", kit::Value(7)},
                                                 {"type", kit::Value(type)},
                                                 {"data", kit::Value(data)},
                                                 {"text", kit::Value(c.text)}}));
        }
        const auto tips = GuideTipsVO::listFromArray(kit::Value(reply));
        ASSERT_EQ(tips.size(), 3u);
        EXPECT_EQ(tips[0]->text, c.kept);
        EXPECT_LE(tips[0]->text->size(), ServerTexts::kTip.bytes);
        const auto steps = ContentVO::createContentVOByGuideVOArray(tips, areas);
        ASSERT_EQ(steps.size(), 3u);
        for (const auto& step : steps) {
            SCOPED_TRACE(step->rectValue->y());
            auto overlay = kit::create<VorelHoledView>(kit::Rect(0, 0, 320, 568));
            auto bubble = kit::create<PromoteViewV2>();
            ASSERT_TRUE(bubble->ShowInView(overlay, *step->rectValue, step->contentStr));
            EXPECT_GE(bubble->frame().minY(), 0);
            EXPECT_LE(bubble->frame().maxY(), 568);
            EXPECT_EQ(bubble->label->text(), c.kept);
        }
    }
    // Whatever shows it, a bubble whose top would stand above the screen is not shown.
    std::string tall;
    for (int i = 0; i < 40; ++i) {
        tall += "第" + std::to_string(i) + "行\n";
    }
    EXPECT_FALSE(PromoteViewV2::geometry(kit::Rect(0, 214, 106, 94), tall));
}

TEST_F(CoachMarksTest, ShownBubbleCarriesItsParts) {
    auto overlay = kit::create<VorelHoledView>(kit::Rect(0, 0, 320, 568));
    auto bubble = kit::create<PromoteViewV2>();
    ASSERT_TRUE(bubble->ShowInView(overlay, kit::Rect(0, 500, 100, 50), "你好"));
    EXPECT_EQ(bubble->superview(), overlay);
    EXPECT_EQ(bubble->alpha(), 1);
    EXPECT_EQ(bubble->label->text(), "你好");
    EXPECT_EQ(bubble->label->numberOfLines(), 0);
    EXPECT_EQ(bubble->pointerView->image(), kit::Image::named("tipsLeftDown"));
    EXPECT_EQ(bubble->closeButton->frame().size, kit::Size(25, 25));
}

TEST_F(CoachMarksTest, HolesAndTheirHitTest) {
    auto overlay = kit::create<VorelHoledView>(kit::Rect(0, 0, 320, 568));
    EXPECT_EQ(overlay->dimingColor(), kit::Color(0, 0, 0, 0.5));
    EXPECT_EQ(overlay->addHoleCircleCenteredOnPosition({50, 50}, 20), 0u);
    EXPECT_EQ(overlay->addHoleRectOnRect(kit::Rect(100, 100, 50, 50)), 1u);
    EXPECT_EQ(overlay->addHoleRoundedRectOnRect(kit::Rect(200, 100, 50, 50), 8), 2u);
    auto custom = kit::create<kit::View>();
    EXPECT_EQ(overlay->addHCustomView(custom, kit::Rect(10, 300, 40, 40)), 3u);
    EXPECT_EQ(overlay->holeViewIndexForAtPoint({41, 41}), 0u); // the circle's bounding square
    EXPECT_EQ(overlay->holeViewIndexForAtPoint({120, 120}), 1u);
    EXPECT_EQ(overlay->holeViewIndexForAtPoint({220, 120}), 2u);
    EXPECT_EQ(overlay->holeViewIndexForAtPoint({20, 310}), 3u);
    EXPECT_EQ(overlay->holeViewIndexForAtPoint({300, 500}), VorelHoledView::kNotFound);
    overlay->addCustomViews();
    EXPECT_EQ(custom->superview(), overlay);
    EXPECT_EQ(custom->frame(), kit::Rect(10, 300, 40, 40));
    overlay->removeHoles();
    EXPECT_TRUE(overlay->holes.empty());
    EXPECT_EQ(custom->superview(), nullptr);
}

class HoleReceiver : public VorelHoledViewDelegate {
public:
    std::vector<std::size_t> selected;
    void holedViewDidSelectHoleAtIndex(VorelHoledView&, std::size_t index) override {
        selected.push_back(index);
    }
};

TEST_F(CoachMarksTest, StepsWalkOneTapAtATimeToTheEnd) {
    auto overlay = threeTipOverlay();
    overlay->addPromoteView();
    EXPECT_EQ(overlay->index, -1);
    ASSERT_TRUE(overlay->bubbleWithTag(-1));
    EXPECT_EQ(overlay->bubbleWithTag(-1)->contentStr, "一");

    overlay->tapGestureDetectedForGesture({5, 5});
    kit::testing::advance(0.2);
    EXPECT_FALSE(overlay->bubbleWithTag(-1));
    ASSERT_TRUE(overlay->bubbleWithTag(-2));
    EXPECT_EQ(overlay->bubbleWithTag(-2)->contentStr, "二");

    // The close button has the effect of a tap.
    kit::testing::tap(overlay->bubbleWithTag(-2)->closeButton);
    kit::testing::advance(0.2);
    ASSERT_TRUE(overlay->bubbleWithTag(-3));
    EXPECT_EQ(overlay->subviews().size(), 1u);

    overlay->tapGestureDetectedForGesture({5, 5});
    EXPECT_EQ(overlay->superview(), nullptr);

    // A new run starts over without the bubbles of the last one.
    window()->addSubview(overlay);
    overlay->addPromoteView();
    EXPECT_EQ(overlay->subviews().size(), 1u);
    EXPECT_TRUE(overlay->bubbleWithTag(-1));
}

// A second tap while a tip fades out (a quick double tap, or a slow device) moves on no further:
// the next tip still shows, once, and every tip after it comes with its own tap.
TEST_F(CoachMarksTest, ATapWhileATipFadesOutSkipsNoTip) {
    auto overlay = threeTipOverlay();
    auto shown = [&] {
        std::vector<std::string> texts;
        for (const auto& view : overlay->subviews()) {
            if (auto bubble = std::dynamic_pointer_cast<PromoteViewV2>(view)) {
                texts.push_back(bubble->contentStr);
            }
        }
        return texts;
    };
    using Texts = std::vector<std::string>;
    auto tapTheLayer = [&] { kit::testing::tapAt(window(), kit::Point(5, 5)); };
    overlay->addPromoteView();
    kit::testing::advance(1);
    EXPECT_EQ(shown(), Texts{"一"});

    tapTheLayer();
    tapTheLayer();
    kit::testing::advance(1);
    EXPECT_EQ(shown(), Texts{"二"});

    tapTheLayer();
    kit::testing::advance(1);
    EXPECT_EQ(shown(), Texts{"三"});
    tapTheLayer();
    EXPECT_EQ(overlay->superview(), nullptr);
}

TEST_F(CoachMarksTest, AStepWhoseBubbleDoesNotFitStillCounts) {
    auto overlay = kit::create<VorelHoledView>(window()->frame());
    window()->addSubview(overlay);
    for (double y : {700.0, 300.0}) {
        auto step = std::make_shared<ContentVO>();
        step->contentStr = "你好";
        step->rectValue = kit::Rect(0, y, 100, 50);
        overlay->contentArray.push_back(step);
    }
    overlay->addPromoteView();
    EXPECT_TRUE(overlay->subviews().empty());
    overlay->tapGestureDetectedForGesture({5, 5});
    EXPECT_TRUE(overlay->bubbleWithTag(-2));
    overlay->tapGestureDetectedForGesture({5, 5});
    EXPECT_EQ(overlay->superview(), nullptr);
}

TEST_F(CoachMarksTest, AHoleDelegateTakesTheTaps) {
    auto overlay = kit::create<VorelHoledView>(window()->frame());
    auto receiver = std::make_shared<HoleReceiver>();
    overlay->holeViewDelegate = receiver;
    overlay->addHoleRectOnRect(kit::Rect(0, 0, 50, 50));
    auto step = std::make_shared<ContentVO>();
    step->contentStr = "一";
    overlay->contentArray.push_back(step);
    overlay->addPromoteView();
    overlay->tapGestureDetectedForGesture({10, 10});
    overlay->tapGestureDetectedForGesture({100, 100});
    EXPECT_EQ(receiver->selected, (std::vector<std::size_t>{0, VorelHoledView::kNotFound}));
    EXPECT_EQ(overlay->index, -1);
}

} // namespace
} // namespace pellak
