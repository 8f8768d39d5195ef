/*
 * Builds small view trees and reads their state back: geometry, tag search, subview order, hit
 * testing, point conversion, autoresizing, layout, animation, gesture recognizers and giving up
 * focus. Plain views come from makeView, while the layout tests use a subclass that counts its
 * layout calls. Layout is driven by layoutIfNeeded on the root, and animations by moving the
 * fixture's clock with advance. The last test needs a window and a text field, and it resets the
 * keyboard before it ends.
 */
#include "kit/testing/Fixture.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/View.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kit;

namespace {

// Adds nothing to the kit's fixture but a suite name. The second unnamed namespace further down
// can still use it, because all unnamed namespaces of one source file are the same namespace.
class ViewTest : public kit::testing::Test {};

// Tests that look only at order and parent links pass {} as the frame, and use the tag to tell
// views apart.
std::shared_ptr<View> makeView(Rect frame, int tag = 0) {
    auto v = kit::create<View>(frame);
    v->tag = tag;
    return v;
}

TEST_F(ViewTest, FrameFollowsCenterBoundsAndTransform) {
    auto v = makeView({10, 20, 100, 50});
    // The center is the middle of the frame: 10 + 100/2 = 60 and 20 + 50/2 = 45.
    EXPECT_EQ(v->center(), Point(60, 45));
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
    v->setTransform(AffineTransform::scale(2, 2));
    // Scaling works about the center, which stays at (60, 45): the size doubles to 200 by 100, so
    // the origin moves to 60 - 100 = -40 and 45 - 50 = -5.
    EXPECT_EQ(v->frame(), Rect(-40, -5, 200, 100));
    EXPECT_EQ(v->bounds().size, Size(100, 50)); // the transform leaves the bounds alone
}

TEST_F(ViewTest, ViewWithTagSearchesDepthFirstSelfFirst) {
    auto root = makeView({0, 0, 320, 568}, 1);
    // Two views share tag 3 at different depths, so the result of the search tells depth-first
    // from level by level, which would find b first.
    auto a = makeView({}, 2), b = makeView({}, 3), deep = makeView({}, 3);
    root->addSubview(a);
    a->addSubview(deep);
    root->addSubview(b);
    EXPECT_EQ(root->viewWithTag(1), root);
    EXPECT_EQ(root->viewWithTag(3), deep); // a's subtree comes before b
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

TEST_F(ViewTest, SubviewOrderingAndReparenting) {
    auto root = makeView({}), other = makeView({});
    auto a = makeView({}, 1), b = makeView({}, 2), c = makeView({}, 3);
    root->addSubview(a);
    root->addSubview(b);
    // Subviews are listed from back to front, so "below a" means the place just before a, and the
    // front is the end of the list.
    root->insertSubviewBelow(c, a);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{c, a, b}));
    root->bringSubviewToFront(c);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{a, b, c}));
    root->sendSubviewToBack(b);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{b, a, c}));
    other->addSubview(a); // moving takes it out of the old parent
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{b, c}));
    EXPECT_EQ(a->superview(), other);
    // At this point other is a's superview, so accepting it would close a loop in the tree. The
    // call leaves a's list empty instead.
    a->addSubview(other); // an ancestor can't become a subview
    EXPECT_TRUE(a->subviews().empty());
    a->removeFromSuperview();
    a->removeFromSuperview(); // twice is harmless
    EXPECT_EQ(a->superview(), nullptr);
}

TEST_F(ViewTest, HitTestingSkipsHiddenTransparentAndDisabledViews) {
    auto root = makeView({0, 0, 320, 568});
    auto back = makeView({0, 0, 200, 200}, 1);
    auto front = makeView({50, 50, 100, 100}, 2);
    root->addSubview(back);
    root->addSubview(front);
    // The point lies inside both subviews; front was added later, so it is on top and wins.
    EXPECT_EQ(root->hitTest({60, 60}), front);
    front->setHidden(true);
    EXPECT_EQ(root->hitTest({60, 60}), back);
    front->setHidden(false);
    // Nearly transparent counts as transparent: an alpha of 0.005 is above zero, yet the view no
    // longer takes the hit. Each change is undone before the next, so one cause is tested at a
    // time.
    front->setAlpha(0.005);
    EXPECT_EQ(root->hitTest({60, 60}), back);
    front->setAlpha(1);
    front->userInteractionEnabled = false;
    EXPECT_EQ(root->hitTest({60, 60}), back);
    // Outside both subviews but inside the root, the root itself is the answer; outside the root
    // there is none.
    EXPECT_EQ(root->hitTest({300, 500}), root);
    EXPECT_EQ(root->hitTest({-1, 5}), nullptr);
}

TEST_F(ViewTest, ConvertsPointsThroughOffsetsBoundsAndTransforms) {
    auto root = makeView({0, 0, 320, 568});
    auto scroll = makeView({0, 64, 320, 504});
    scroll->setBounds({0, 100, 320, 504}); // scrolled down by 100
    auto cell = makeView({0, 150, 320, 44});
    root->addSubview(scroll);
    scroll->addSubview(cell);
    // A bounds origin is subtracted on the way up: 10 + 150 = 160 in the scrolled content, minus
    // 100, plus the parent's own 64, gives 124. The rectangle below goes the same way: 150 - 100 +
    // 64 = 114.
    EXPECT_EQ(cell->convertPointTo({10, 10}, root), Point(10, 124));
    EXPECT_EQ(cell->convertPointFrom({10, 124}, root), Point(10, 10));
    EXPECT_EQ(cell->convertRectTo({0, 0, 320, 44}, root), Rect(0, 114, 320, 44));
    auto scaled = makeView({100, 100, 20, 20});
    root->addSubview(scaled);
    scaled->setTransform(AffineTransform::scale(2, 2));
    // The center is (110, 110) and the scaled half size is 20, so the view's own corner lands at
    // 110 - 20 = 90 on both axes.
    EXPECT_EQ(scaled->convertPointTo({0, 0}, root), Point(90, 90));
    // Steps to the superview, composed down the tree, land where the climb to the root does:
    // through a scrolled parent and a scaled one.
    auto inScaled = makeView({2, 3, 5, 5});
    scaled->addSubview(inScaled);
    for (const auto& view : {cell, inScaled}) {
        std::vector<std::shared_ptr<View>> chain;
        // Climbs from the view to the root, putting each superview in front, so the chain reads
        // root first.
        for (auto at = view; at; at = at->superview()) {
            chain.insert(chain.begin(), at);
        }
        AffineTransform down;
        for (const auto& step : chain) {
            // The receiver of concat is applied first: a point passes through this step's
            // transform, then through what was gathered for the views above it. Swapping the two
            // would go wrong as soon as a scale is mixed with an offset.
            down = step->transformToSuperview().concat(down);
        }
        EXPECT_EQ(down.apply(view->bounds()), view->transformToRoot().apply(view->bounds()));
    }
    // Offsets inside the scaled view double too: 90 + 2*2 = 94 and 90 + 3*2 = 96, and the side of
    // 5 becomes 10.
    EXPECT_EQ(inScaled->convertRectTo(inScaled->bounds(), root), Rect(94, 96, 10, 10));
}

TEST_F(ViewTest, AutoresizingFollowsTheSuperviewsSize) {
    auto root = makeView({0, 0, 320, 480});
    auto fill = makeView({0, 0, 320, 480});
    fill->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    auto bottomBar = makeView({0, 436, 320, 44});
    // Height and bottom margin are left out of the mask, so they stay fixed. The bar ended at 436
    // + 44 = 480, the old bottom edge, and so it must start at 568 - 44 = 524 in the new height.
    bottomBar->autoresizingMask = AutoresizingFlexibleTopMargin | AutoresizingFlexibleWidth;
    root->addSubview(fill);
    root->addSubview(bottomBar);
    root->setFrame({0, 0, 375, 568});
    // The frames are read straight after setFrame, with no layout pass between: resizing the
    // superview adjusts its subviews at once.
    EXPECT_EQ(fill->frame(), Rect(0, 0, 375, 568));
    EXPECT_EQ(bottomBar->frame(), Rect(0, 524, 375, 44));
}

// Counts its layout calls and can run a hook in the middle of one, which lets a test change the
// tree while a pass is under way.
class CountingView : public View {
public:
    using View::View;
    int layouts = 0;
    std::function<void()> duringLayout;
    void layoutSubviews() override {
        ++layouts;
        if (duringLayout) {
            duringLayout();
        }
    }
};

TEST_F(ViewTest, LayoutRunsOnceWhenNeededParentsFirst) {
    auto root = kit::create<CountingView>(Rect(0, 0, 100, 100));
    auto child = kit::create<CountingView>(Rect(0, 0, 10, 10));
    root->addSubview(child);
    // Fresh views already need layout, so the first pass counts one for each without
    // setNeedsLayout; the second finds nothing to do.
    root->layoutIfNeeded();
    EXPECT_EQ(root->layouts, 1);
    EXPECT_EQ(child->layouts, 1);
    root->layoutIfNeeded();
    EXPECT_EQ(root->layouts, 1);
    child->setFrame({0, 0, 20, 20}); // a new size asks for layout
    root->layoutIfNeeded();
    // The child's new size is the child's business alone: its count goes to 2 while the root's
    // stays at 1.
    EXPECT_EQ(root->layouts, 1);
    EXPECT_EQ(child->layouts, 2);
}

// A pass over a tree with nothing to lay out stops at its root, so a view that asks for layout
// deep inside (or brings the ask with it when added) must still be reached, and an ask made
// while the pass runs must be kept for the next one.
TEST_F(ViewTest, LayoutAskedDeepInsideIsFound) {
    auto root = kit::create<CountingView>(Rect(0, 0, 100, 100));
    auto a = kit::create<CountingView>(Rect(0, 0, 50, 50));
    auto b = kit::create<CountingView>(Rect(0, 0, 40, 40));
    auto c = kit::create<CountingView>(Rect(0, 0, 30, 30));
    auto d = kit::create<CountingView>(Rect(0, 0, 30, 30));
    root->addSubview(a);
    a->addSubview(b);
    b->addSubview(c);
    root->addSubview(d);
    root->layoutIfNeeded();
    ASSERT_EQ(std::vector<int>({root->layouts, a->layouts, b->layouts, c->layouts, d->layouts}),
              std::vector<int>({1, 1, 1, 1, 1}));

    c->setNeedsLayout();
    d->setNeedsLayout();
    root->layoutIfNeeded();
    // The root, a and b are passed through on the way to c without being laid out again, so their
    // counts stay at 1.
    EXPECT_EQ(std::vector<int>({root->layouts, a->layouts, b->layouts, c->layouts, d->layouts}),
              std::vector<int>({1, 1, 1, 2, 2}));
    root->layoutIfNeeded(); // nothing asked since
    EXPECT_EQ(c->layouts, 2);

    // A branch laid out apart, asked for layout while away, then put back under a clean view.
    b->removeFromSuperview();
    root->layoutIfNeeded();
    // The branch is detached here, so the ask cannot reach the root. Adding b under d has to carry
    // it along, and c is then laid out a third time while b, which asked for nothing, stays at 1.
    c->setNeedsLayout();
    d->addSubview(b);
    root->layoutIfNeeded();
    EXPECT_EQ(c->layouts, 3);
    EXPECT_EQ(b->layouts, 1);

    // Asked during the pass for a view the pass has already left: laid out by the next one.
    const int aBefore = a->layouts;
    // c now sits under d, which comes after a among the root's subviews, so a has been passed by
    // the time this hook runs.
    c->duringLayout = [&] { a->setNeedsLayout(); };
    c->setNeedsLayout();
    root->layoutIfNeeded();
    EXPECT_EQ(c->layouts, 4);
    EXPECT_TRUE(a->needsLayout());
    c->duringLayout = nullptr;
    root->layoutIfNeeded();
    EXPECT_EQ(a->layouts, aBefore + 1);
    EXPECT_FALSE(a->needsLayout());
}

TEST_F(ViewTest, AnimationsApplyAtOnceAndCompleteOnTheClock) {
    auto v = makeView({0, 0, 10, 10});
    bool finished = false;
    // The first number is the duration, the second the delay: completion is due at 0.2 + 0.3 = 0.5
    // seconds, hence the steps of 0.49 and 0.01 below.
    View::animate(
        0.3, 0.2, AnimationOptionCurveLinear, [&] { v->setAlpha(0); }, [&](bool f) { finished = f; });
    EXPECT_EQ(v->alpha(), 0); // the model changes at once
    ASSERT_EQ(v->propertyAnimations().count("alpha"), 1u);
    const Animation& a = v->propertyAnimations().at("alpha");
    double begin = a.beginTime;
    // The begin time already includes the delay, so 0.15 of the 0.3 seconds is halfway along the
    // line from 1 to 0.
    EXPECT_DOUBLE_EQ(std::get<double>(a.valueAt(begin + 0.15)), 0.5);
    kit::testing::advance(0.49);
    EXPECT_FALSE(finished);
    kit::testing::advance(0.01);
    EXPECT_TRUE(finished);

    bool done = false;
    View::performWithoutAnimation([&] {
        View::animate(
            1, [&] { v->setAlpha(1); }, [&](bool f) { done = f; });
    });
    // The one-second duration does not count here: the completion is heard, with true, without the
    // clock being advanced.
    kit::testing::runUntilIdle();
    EXPECT_TRUE(done);
}

TEST_F(ViewTest, RecognizersBelongToOneViewAtATime) {
    auto a = makeView({}), b = makeView({});
    auto r = kit::create<GestureRecognizer>();
    a->addGestureRecognizer(r);
    b->addGestureRecognizer(r);
    // Adding the recognizer to b took it off a, so no explicit removal is needed when one moves.
    EXPECT_TRUE(a->gestureRecognizers().empty());
    EXPECT_EQ(r->view(), b);
    b->removeGestureRecognizer(r);
    EXPECT_EQ(r->view(), nullptr);
}

} // namespace

#include "kit/ui/Keyboard.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

namespace {

// Says no whenever the field asks whether editing may end.
struct RefusingDelegate : kit::TextFieldDelegate {
    bool textFieldShouldEndEditing(kit::TextField&) override { return false; }
};

TEST_F(ViewTest, EndEditingForcedResignsEvenWhenTheDelegateRefuses) {
    auto window = kit::create<kit::Window>();
    window->makeKeyAndVisible();
    auto field = kit::create<kit::TextField>(kit::Rect(0, 0, 100, 30));
    auto delegate = std::make_shared<RefusingDelegate>();
    field->delegate = delegate;
    window->addSubview(field);
    // An assertion that stops the test, since the checks below mean nothing unless the field holds
    // the focus.
    ASSERT_TRUE(field->becomeFirstResponder());
    // Unforced, the delegate's refusal stands: the call reports false and the field keeps the
    // focus. Forced, the same call takes it away.
    EXPECT_FALSE(window->endEditing(false));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_FALSE(field->isFirstResponder());
    // The keyboard is reset through a static call, not through an object this test owns, so it is
    // cleared here to keep later tests from seeing it.
    kit::Keyboard::reset();
}

} // namespace
