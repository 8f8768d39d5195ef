/*
 * Checks how a button picks its title, colour and images for its current state, how it places
 * image and title, and how it answers touches. The helper builds a button whose parts have known
 * sizes, so that the expected frames can be worked out by hand. Values set per state feed the
 * current values, which in turn reach the label and the image view. Insets and alignments take
 * effect in a layout pass, so the tests ask for one before they read frames.
 */
#include "ControlsFixture.h"
#include "kit/ui/Button.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

class ButtonTest : public kit::testing::ControlsTest {
protected:
    // A custom button with a 20 x 20 image and the title "ab" in 10 points (10 x 12).
    std::shared_ptr<Button> makeButton(Rect frame = {0, 0, 100, 40}) {
        auto b = kit::create<Button>(frame);
        b->setImage(Image::imageWithColor(Color::redColor(), {20, 20}));
        b->setTitle(std::string("ab"));
        b->titleLabel()->setFont(Font::systemFont(10));
        b->layoutIfNeeded();
        return b;
    }
};

TEST_F(ButtonTest, PerStateValuesFallBackToNormal) {
    auto b = kit::create<Button>();
    b->setTitle(std::string("normal"));
    b->setTitle(std::string("selected"), ControlStateSelected);
    b->setTitle(std::string("pressed"), ControlStateHighlighted);
    // These rows only look values up by state; the button itself stays in its normal state until
    // it is selected further down.
    struct Case {
        unsigned state;
        const char* title;
    } cases[] = {
        {ControlStateNormal, "normal"},
        {ControlStateHighlighted, "pressed"},
        {ControlStateSelected, "selected"},
        {ControlStateDisabled, "normal"},
        {ControlStateSelected | ControlStateHighlighted, "normal"}, // no value of its own
    };
    for (const auto& c : cases) {
        EXPECT_EQ(b->titleForState(c.state), std::optional<std::string>(c.title)) << c.state;
    }
    b->setSelected(true);
    EXPECT_EQ(b->currentTitle(), std::optional<std::string>("selected"));
    EXPECT_EQ(b->titleLabel()->text(), std::optional<std::string>("selected"));
    // Setting no title removes the entry for the selected state. The button is still selected, so
    // its title now falls back to the normal one.
    b->setTitle(std::nullopt, ControlStateSelected);
    EXPECT_EQ(b->currentTitle(), std::optional<std::string>("normal"));

    auto background = Image::imageWithColor(Color::blueColor(), {10, 10})->resizableImage({4, 4, 4, 4});
    b->setBackgroundImage(background, ControlStateNormal);
    EXPECT_EQ(b->currentBackgroundImage(), background);
    EXPECT_EQ(b->currentBackgroundImage()->capInsets(), EdgeInsets(4, 4, 4, 4));
    // Background and image are kept apart: setting the one must not make the other appear.
    EXPECT_EQ(b->imageForState(ControlStateNormal), nullptr);
}

TEST_F(ButtonTest, TitleColoursByTypeAndState) {
    auto custom = kit::create<Button>();
    EXPECT_EQ(custom->currentTitleColor(), Color::whiteColor());
    custom->setTitleColor(Color::redColor());
    custom->setTitleColor(Color::blueColor(), ControlStateHighlighted);
    EXPECT_EQ(custom->currentTitleColor(), Color::redColor());
    custom->setHighlighted(true);
    EXPECT_EQ(custom->currentTitleColor(), Color::blueColor());
    // The label has to follow the state as well, not just the value that the button reports.
    EXPECT_EQ(custom->titleLabel()->textColor(), Color::blueColor());

    auto system = Button::buttonWithType(ButtonType::System);
    EXPECT_EQ(system->buttonType(), ButtonType::System);
    EXPECT_EQ(system->currentTitleColor(), system->tintColor);
    system->setHighlighted(true);
    // A pressed system button is dimmed; the test asks only for some transparency and leaves the
    // amount open.
    EXPECT_LT(system->currentTitleColor().alpha(), 1);
    // The highlight has to end before the tint is compared, because the dimmed colour would not
    // equal plain green.
    system->setHighlighted(false);
    system->setTintColor(Color::greenColor());
    EXPECT_EQ(system->titleLabel()->textColor(), Color::greenColor());
}

TEST_F(ButtonTest, ImageLeftOfTitleCentredAsAGroup) {
    auto b = makeButton();
    // Group 20 + 10 wide centred in 100: starts at 35.
    EXPECT_EQ(b->imageView()->frame(), Rect(35, 10, 20, 20));
    EXPECT_EQ(b->titleLabel()->frame(), Rect(55, 14, 10, 12));
    EXPECT_FALSE(b->imageView()->isHidden());
    EXPECT_EQ(b->imageView()->image(), b->currentImage());
}

TEST_F(ButtonTest, EdgeInsetsAndAlignmentsMoveTheParts) {
    struct Case {
        const char* name;
        // Insets are given as top, left, bottom, right. A content inset shrinks the area for the
        // whole group: left 10 leaves 90 points, so the group starts at 10 + (90 - 30) / 2 = 40.
        // An image inset moves the image alone: top 10 leaves 30 points of height, so y = 10 + (30
        // - 20) / 2 = 15, and the title stays put.
        EdgeInsets content, title, image;
        ContentHorizontalAlignment horizontal;
        // Top and bottom apply to image and title separately, not to the group as a block. At the
        // bottom of 40 points the image starts at 40 - 20 = 20 and the title at 40 - 12 = 28.
        ContentVerticalAlignment vertical;
        Rect imageRect, titleRect;
    } cases[] = {
        {"content left 10",
         {0, 10, 0, 0},
         {},
         {},
         ContentHorizontalAlignment::Center,
         ContentVerticalAlignment::Center,
         {40, 10, 20, 20},
         {60, 14, 10, 12}},
        // A title inset narrows the title's own rectangle: centred, it moves half the inset.
        {"title left 10",
         {},
         {0, 10, 0, 0},
         {},
         ContentHorizontalAlignment::Center,
         ContentVerticalAlignment::Center,
         {35, 10, 20, 20},
         {60, 14, 10, 12}},
        {"image top 10",
         {},
         {},
         {10, 0, 0, 0},
         ContentHorizontalAlignment::Center,
         ContentVerticalAlignment::Center,
         {35, 15, 20, 20},
         {55, 14, 10, 12}},
        {"left",
         {},
         {},
         {},
         ContentHorizontalAlignment::Left,
         ContentVerticalAlignment::Center,
         {0, 10, 20, 20},
         {20, 14, 10, 12}},
        {"right",
         {},
         {},
         {},
         ContentHorizontalAlignment::Right,
         ContentVerticalAlignment::Center,
         {70, 10, 20, 20},
         {90, 14, 10, 12}},
        {"left top with content insets",
         {5, 5, 0, 0},
         {},
         {},
         ContentHorizontalAlignment::Left,
         ContentVerticalAlignment::Top,
         {5, 5, 20, 20},
         {25, 5, 10, 12}},
        {"bottom",
         {},
         {},
         {},
         ContentHorizontalAlignment::Center,
         ContentVerticalAlignment::Bottom,
         {35, 20, 20, 20},
         {55, 28, 10, 12}},
    };
    for (const auto& c : cases) {
        // A new button for each row, so that no inset or alignment carries over from the row
        // before.
        auto b = makeButton();
        b->setContentEdgeInsets(c.content);
        b->setTitleEdgeInsets(c.title);
        b->setImageEdgeInsets(c.image);
        b->setContentHorizontalAlignment(c.horizontal);
        b->setContentVerticalAlignment(c.vertical);
        b->layoutIfNeeded();
        EXPECT_EQ(b->imageView()->frame(), c.imageRect) << c.name;
        EXPECT_EQ(b->titleLabel()->frame(), c.titleRect) << c.name;
    }
}

TEST_F(ButtonTest, TitleIsCutToTheRoomBesideTheImage) {
    auto b = makeButton({0, 0, 25, 40});
    // The image keeps its full 20 points and the title gets what is left of the 25. The group then
    // fills the width, so it starts at 0.
    EXPECT_EQ(b->titleLabel()->frame().width(), 5);
    EXPECT_EQ(b->imageView()->frame(), Rect(0, 10, 20, 20));
}

TEST_F(ButtonTest, SizeThatFitsCountsContentInsetsOnly) {
    auto b = makeButton();
    // The result comes from the parts and not from the present frame of 100 x 40: widths add up,
    // 20 + 10 = 30, and the taller part gives the height, 20.
    EXPECT_EQ(b->sizeThatFits({}), Size(30, 20));
    b->setContentEdgeInsets({2, 5, 3, 5});
    b->setTitleEdgeInsets({0, 50, 0, 0}); // not counted
    // Content insets add 5 + 5 to the width and 2 + 3 to the height, so 30 x 20 becomes 40 x 25.
    EXPECT_EQ(b->sizeThatFits({}), Size(40, 25));
    auto titleOnly = kit::create<Button>();
    titleOnly->setTitle(std::string("abcd"));
    titleOnly->titleLabel()->setFont(Font::systemFont(10));
    titleOnly->sizeToFit();
    EXPECT_EQ(titleOnly->frame().size, Size(20, 12));
    titleOnly->layoutIfNeeded();
    // With no image set, the image view is hidden by the layout pass and takes no width, which is
    // why four characters alone measure 20.
    EXPECT_TRUE(titleOnly->imageView()->isHidden());
}

TEST_F(ButtonTest, TapsSendTouchUpInsideUnlessDisabled) {
    auto b = makeButton({10, 10, 100, 40});
    window->addSubview(b);
    int taps = 0;
    b->addTarget(ControlEventTouchUpInside, [&](Control&) { ++taps; });
    // The two phases are sent apart, because the highlight exists only between them.
    Application::shared().sendTouch(TouchPhase::Began, {20, 20});
    EXPECT_TRUE(b->isHighlighted());
    Application::shared().sendTouch(TouchPhase::Ended, {20, 20});
    EXPECT_FALSE(b->isHighlighted());
    EXPECT_EQ(taps, 1);
    b->setEnabled(false);
    // The disabled state has no title of its own, so the normal one must still show.
    EXPECT_EQ(b->currentTitle(), std::optional<std::string>("ab"));
    tapAt({20, 20});
    EXPECT_EQ(taps, 1);
}

} // namespace
