/*
 * Runs a guide of speech bubbles on a dim layer and, apart from that, cuts holes in the layer.
 * Tips become ContentVO steps, which addPromoteView starts to show from contentArray; a tap or a
 * bubble's close button then goes through addOrRemovePromoteView, which fades the current bubble
 * and shows the next or removes the layer. Bubbles and steps are matched by tag: step k has tag
 * -(k + 1), and index holds the tag of the current step. movingOn_ and walk_ guard the time in
 * which a fade is still running. Holes are drawn in draw and, when holeViewDelegate is set, taps
 * report a hole's index instead of moving the guide.
 */
#include "app/VorelHoledView.h"

#include "CoreLib/Color+Custom.h"
#include "Entity/GuideTipsVO.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

#include <cmath>
#include <limits>

namespace pellak {

namespace {

// A missing image counts as size zero, so the layout can still be worked out without it.
kit::Size tipImageSize(const char* name) {
    auto image = kit::Image::named(name);
    return image ? image->size() : kit::Size();
}

} // namespace

// ---- Steps -------------------------------------------------------------------------------------

std::vector<std::shared_ptr<ContentVO>>
ContentVO::createContentVOByGuideVOArray(const std::vector<std::shared_ptr<GuideTipsVO>>& tips,
                                         const std::map<std::string, kit::Rect>& cellDic) {
    const double screenWidth = kit::Screen::main().bounds().width();
    std::vector<std::shared_ptr<ContentVO>> steps;
    for (const auto& tip : tips) {
        if (!tip || !tip->type) {
            continue;
        }
        auto step = std::make_shared<ContentVO>();
        step->contentStr = tip->text.value_or("");
        const auto area = cellDic.find(tip->data.value_or(""));
        if (*tip->type == "1") {
            // With y = 0 this spot gets its bubble underneath, its top at 0 + 64 - 5 = 59.
            step->rectValue = kit::Rect(30, 0, 44, 64);
        } else if (*tip->type == "2") {
            // Only tiles of the first page can be pointed at.
            if (area == cellDic.end() || area->second.x() >= screenWidth) {
                // The step is dropped before it is stored, so positions in the result count shown
                // steps, not tips.
                continue;
            }
            step->rectValue = area->second;
        } else if (*tip->type == "3") {
            // Without an area the step is kept with no rectangle. showStep then passes an empty
            // one, for which geometry gets a top of 0 + 0 - 5 = -5 and gives nothing: no bubble
            // appears, yet the step still takes its turn.
            if (area != cellDic.end()) {
                step->rectValue = area->second;
            }
        } else {
            continue;
        }
        steps.push_back(step);
    }
    return steps;
}

// ---- The bubble --------------------------------------------------------------------------------

kit::Size PromoteViewV2::caculateText(const std::string& text, const kit::Size& size) {
    return kit::TextMeasurer::current()->boundingSize(text, kit::Font::systemFont(kFontSize), size);
}

// Works from the text outwards: the text gives the width J and body height l, the area gives the
// side and position, and the screen edges then shift, narrow or refuse the result. The frame is in
// screen terms; pointer, body, head, label and close button are relative to the frame.
std::optional<PromoteViewV2::Geometry> PromoteViewV2::geometry(const kit::Rect& pointFrame,
                                                               const std::string& text) {
    const auto screen = kit::Screen::main().bounds();
    const double W = screen.width();
    const double H = screen.height();
    const auto pointer = tipImageSize("tipsLeftDown");
    const auto head = tipImageSize("tipsHead");
    const double aw = pointer.width, ah = pointer.height;
    const double x = pointFrame.x(), y = pointFrame.y(), h = pointFrame.height();
    const double cx = x + pointFrame.width() / 2;
    const double unbounded = std::numeric_limits<double>::infinity();

    Geometry g;
    auto measure = [&](double width) { g.textSize = caculateText(text, kit::Size(width, unbounded)); };
    // The text is measured at nearly full width first, then the bubble is held between 0.4 and
    // 0.75 of the screen width. At W = 320 that is 128 to 240: text 100 wide gives 165 and stays,
    // while text 200 wide gives 265, becomes 240 and is measured again at 180.
    measure(W - 40);
    double J = g.textSize.width + 65;
    if (J > 0.75 * W) {
        J = 0.75 * W;
        measure(J - 60);
    } else if (J < 0.4 * W) {
        J = 0.4 * W;
        measure(J - 60);
    }
    double l = g.textSize.height + 15;
    // The label starts at 30, so this is the middle of the text. On the right half of the screen
    // the pointer's width is taken off below, which puts its right edge there instead of its left.
    double n = g.textSize.width / 2 + 30;
    double by = 0, py = 0;
    const bool right = cx > W / 2;
    // Within 100 of the top the bubble goes under the area with the pointer on its upper edge,
    // otherwise above it with the pointer below. Both overlap the area by 5: for y = 200, ah = 20
    // and l = 40 the top is 200 - 60 + 5 = 145 and the bottom 205.
    if (y < 100) {
        g.labelY = ah - 1.7;
        by = y + h - 5;
        py = 0;
        g.pointerImage = right ? "tipsRightUp" : "tipsLeftUp";
    } else {
        g.labelY = 1;
        by = y - (ah + l) + 5;
        py = l - 0.7;
        g.pointerImage = right ? "tipsRightDown" : "tipsLeftDown";
    }
    if (right) {
        n -= aw;
    }
    double bx = 0, px = 0;
    if (cx - J / 2 > 0) {
        bx = cx - J / 2;
        px = n;
    } else {
        bx = 20;
        // The bubble starts at 20, so this offset puts the pointer's left edge exactly at cx.
        px = cx - 20;
    }
    if (bx + J > W) {
        // Moves the bubble flush with the right edge and the pointer's right edge to cx. With W =
        // 320, J = 240 and cx = 280 the left edge goes from 160 to 80. As J is at most 0.75 of W,
        // s is 40 or less only on screens up to 160 wide; there the bubble is narrowed instead.
        const double s = W - J;
        if (s > 40) {
            bx = s;
            px = cx - s - aw;
        } else {
            J = W - bx;
            if (J < 20) {
                return std::nullopt;
            }
        }
        measure(J - 60);
        // A new measurement may wrap the text differently, so the body height has to be taken
        // again from it.
        l = g.textSize.height + 15;
        if (y - (ah + l) > 0) {
            by = y - (ah + l) + 5;
            py = l - 0.7;
        }
    }
    double e = ah + l;
    // Neither above the screen's top nor below its bottom.
    if (by > H || by < 0) {
        return std::nullopt;
    }
    // Only the frame is shortened at the bottom of the screen, not the body. With H = 568, a
    // bubble 60 high at 540 is cut to 28, while one at 555 would have 13 left and is refused.
    if (by + e > H) {
        e = H - by;
        if (e < 18) {
            return std::nullopt;
        }
    }
    g.bodyHeight = l;
    g.frame = kit::Rect(bx, by, J, e);
    g.pointer = kit::Rect(px, py, aw, ah);
    // The body's left edge runs through the middle of the head, whose right edge thus falls at 30,
    // where the label begins. A head 40 wide gives a bodyX of 10.
    const double bodyX = 30 - head.width / 2;
    g.body = kit::Rect(bodyX, g.labelY, J - bodyX, l);
    // A head taller than the body is centred on it; a smaller one sits with its top 5 above the
    // body's.
    g.headCenter = kit::Point(bodyX, head.height > l ? g.labelY + l / 2 : g.labelY + head.height / 2 - 5);
    g.label = kit::Rect(30, g.labelY, g.textSize.width, l);
    g.closeCenter = kit::Point(J - 17.5, g.labelY + 16.5);
    return g;
}

bool PromoteViewV2::ShowInView(const std::shared_ptr<kit::View>& view, const kit::Rect& pointFrame,
                               const std::string& content) {
    // Everything is worked out before the bubble is touched, so a refusal leaves it unchanged.
    const auto g = geometry(pointFrame, content);
    if (!view || !g) {
        return false;
    }
    setFrame(g->frame);
    setBackgroundColor(kit::Color::clearColor());
    contentStr = content;
    father = view;
    setAlpha(0);

    auto rect = kit::Image::named("tipsRect");
    // Subviews are added from back to front: the body has to come first, or it would cover the
    // head, text and close button.
    auto body = kit::create<kit::ImageView>(g->body);
    if (rect) {
        body->setImage(rect->resizableImage(kit::EdgeInsets(20, 20, 20, 20)));
    }
    addSubview(body);
    auto headImage = kit::Image::named("tipsHead");
    auto head =
        kit::create<kit::ImageView>(kit::Rect(kit::Point(), headImage ? headImage->size() : kit::Size()));
    head->setImage(headImage);
    head->setCenter(g->headCenter);
    addSubview(head);
    pointerView = kit::create<kit::ImageView>(g->pointer);
    pointerView->setImage(kit::Image::named(g->pointerImage));
    addSubview(pointerView);
    label = kit::create<kit::Label>(g->label);
    label->setNumberOfLines(0);
    label->setFont(kit::Font::systemFont(kFontSize));
    label->setTextColor(Custom::colorWithHexString(kit::Value(kTextColor)));
    label->setBackgroundColor(kit::Color::clearColor());
    label->setText(content);
    addSubview(label);
    closeButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    closeButton->setFrame(kit::Rect(0, 0, 25, 25));
    closeButton->setCenter(g->closeCenter);
    closeButton->setImage(kit::Image::named("tipsCancle"));
    closeButton->setBackgroundColor(kit::Color::clearColor());
    closeButton->addTarget(kit::ControlEventTouchUpInside,
                           kit::weakly(sharedAs<PromoteViewV2>(),
                                       [](PromoteViewV2& bubble, kit::Control&) { bubble.dissMiss(); }));
    addSubview(closeButton);

    view->addSubview(sharedAs<kit::View>());
    auto self = sharedAs<kit::View>();
    kit::View::animate(0.3, [self] { self->setAlpha(1); });
    return true;
}

// The bubble does not remove itself. It reports its tag, and the delegate takes it away; without a
// delegate nothing happens.
void PromoteViewV2::dissMiss() {
    if (auto receiver = delegate.lock()) {
        receiver->imDie(tag);
    }
}

// ---- The overlay -------------------------------------------------------------------------------

VorelHoledView::VorelHoledView(const kit::Rect& frame) : kit::View(frame), dimingColor_(0, 0, 0, 0.5) {}

// The gesture and overlay marking need shared ownership of this view, which does not exist yet
// while the constructor runs.
void VorelHoledView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kit::Color::clearColor());
    addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(
        kit::weakly(sharedAs<VorelHoledView>(),
                    [](const std::shared_ptr<VorelHoledView>& self, kit::GestureRecognizer& recognizer) {
                        self->tapGestureDetectedForGesture(recognizer.locationInView(self));
                    })));
    // Escape moves the guide on as a tap does.
    kit::markOverlay(*this, sharedAs<kit::View>());
}

void VorelHoledView::setDimingColor(const kit::Color& color) {
    dimingColor_ = color;
    setNeedsDisplay();
}

std::size_t VorelHoledView::addHoleCircleCenteredOnPosition(const kit::Point& center, double diameter) {
    auto hole = std::make_shared<VorelCircleHole>();
    hole->holeType = VorelHole::Circle;
    hole->holeCenterPoint = center;
    hole->holeDiameter = diameter;
    holes.push_back(hole);
    setNeedsDisplay();
    return holes.size() - 1;
}

// The four add methods return the position in holes, the same number a tap reports, and it holds
// until removeHoles. holeType must agree with the struct created, since draw casts by it without a
// check.
std::size_t VorelHoledView::addHoleRectOnRect(const kit::Rect& rect) {
    auto hole = std::make_shared<VorelRectHole>();
    hole->holeType = VorelHole::Rect;
    hole->holeRect = rect;
    holes.push_back(hole);
    setNeedsDisplay();
    return holes.size() - 1;
}

std::size_t VorelHoledView::addHoleRoundedRectOnRect(const kit::Rect& rect, double cornerRadius) {
    auto hole = std::make_shared<VorelRoundedRectHole>();
    hole->holeType = VorelHole::RoundedRect;
    hole->holeRect = rect;
    hole->holeCornerRadius = cornerRadius;
    holes.push_back(hole);
    setNeedsDisplay();
    return holes.size() - 1;
}

// Only records the view. addCustomViews puts it on the layer, at the hole's rectangle.
std::size_t VorelHoledView::addHCustomView(const std::shared_ptr<kit::View>& view, const kit::Rect& rect) {
    auto hole = std::make_shared<VorelCustomRectHole>();
    hole->holeType = VorelHole::CustomView;
    hole->holeRect = rect;
    hole->customView = view;
    holes.push_back(hole);
    setNeedsDisplay();
    return holes.size() - 1;
}

void VorelHoledView::removeHoles() {
    // Has to come before the clear, because the custom views are found through the list.
    removeCustomViews();
    holes.clear();
    setNeedsDisplay();
}

std::size_t VorelHoledView::holeViewIndexForAtPoint(const kit::Point& point) const {
    for (std::size_t i = 0; i < holes.size(); ++i) {
        const auto& hole = holes[i];
        kit::Rect area;
        // A circle is tested by its enclosing square: centre (100, 100) with diameter 40 takes in
        // (82, 82). The rounded and custom holes derive from VorelRectHole, so the second cast
        // covers them too.
        if (auto circle = std::dynamic_pointer_cast<VorelCircleHole>(hole)) {
            const double d = circle->holeDiameter;
            area = kit::Rect(circle->holeCenterPoint.x - d / 2, circle->holeCenterPoint.y - d / 2, d, d);
        } else if (auto rect = std::dynamic_pointer_cast<VorelRectHole>(hole)) {
            area = rect->holeRect;
        }
        if (area.contains(point)) {
            return i;
        }
    }
    return kNotFound;
}

void VorelHoledView::removeCustomViews() {
    for (const auto& hole : holes) {
        if (auto custom = std::dynamic_pointer_cast<VorelCustomRectHole>(hole);
            custom && custom->customView) {
            custom->customView->removeFromSuperview();
        }
    }
}

void VorelHoledView::addCustomViews() {
    for (const auto& hole : holes) {
        if (auto custom = std::dynamic_pointer_cast<VorelCustomRectHole>(hole);
            custom && custom->customView) {
            custom->customView->setFrame(custom->holeRect);
            addSubview(custom->customView);
        }
    }
}

void VorelHoledView::draw(kit::Canvas& canvas) const {
    const kit::Rect whole = bounds();
    canvas.setFillColor(dimingColor_);
    // The dim colour goes down first, as clearing removes what is already painted. Each clip is
    // wrapped in save and restore so that it does not limit the holes after it.
    canvas.fillRect(whole);
    for (const auto& hole : holes) {
        switch (hole->holeType) {
        case VorelHole::RoundedRect: {
            auto rounded = std::static_pointer_cast<VorelRoundedRectHole>(hole);
            const auto area = rounded->holeRect.intersection(whole);
            canvas.save();
            canvas.clipToRoundedRect(area, rounded->holeCornerRadius);
            canvas.clearRect(area);
            canvas.restore();
            break;
        }
        case VorelHole::Rect:
            canvas.clearRect(std::static_pointer_cast<VorelRectHole>(hole)->holeRect.intersection(whole));
            break;
        case VorelHole::Circle: {
            auto circle = std::static_pointer_cast<VorelCircleHole>(hole);
            const double d = circle->holeDiameter;
            // The corner of the circle's square is taken in single precision, as it always was.
            const auto left = std::floor(static_cast<float>(circle->holeCenterPoint.x - d / 2));
            const auto top = std::floor(static_cast<float>(circle->holeCenterPoint.y - d / 2));
            kit::Path path;
            path.addEllipse(kit::Rect(left, top, d, d));
            canvas.save();
            canvas.clipToPath(path);
            canvas.clearRect(kit::Rect(left, top, d, d));
            canvas.restore();
            break;
        }
        // A custom hole clears nothing; its view is a subview and draws itself.
        default:
            break;
        }
    }
}

std::shared_ptr<PromoteViewV2> VorelHoledView::bubbleWithTag(int bubbleTag) const {
    for (const auto& view : subviews()) {
        if (auto bubble = std::dynamic_pointer_cast<PromoteViewV2>(view);
            bubble && bubble->tag == bubbleTag) {
            return bubble;
        }
    }
    return nullptr;
}

void VorelHoledView::tapGestureDetectedForGesture(const kit::Point& location) {
    if (auto receiver = holeViewDelegate.lock()) {
        // The delegate is told of taps outside the holes too, with kNotFound as the index.
        receiver->holedViewDidSelectHoleAtIndex(*this, holeViewIndexForAtPoint(location));
        return;
    }
    // A tap while a tip fades out would move on past the tip coming next.
    if (movingOn_) {
        return;
    }
    // With two steps, the first tap takes index from -1 to -2 and shows step 1; the second takes
    // it to -3, and -(-3) - 1 = 2 equals the number of steps, so the layer goes.
    index -= 1;
    addOrRemovePromoteView(index);
}

void VorelHoledView::showStep(long step, int bubbleTag) {
    if (step < 0 || step >= static_cast<long>(contentArray.size())) {
        return;
    }
    const auto& content = contentArray[static_cast<std::size_t>(step)];
    auto bubble = kit::create<PromoteViewV2>();
    bubble->tag = bubbleTag;
    bubble->delegate = std::static_pointer_cast<PromoteViewV2Delegate>(sharedAs<VorelHoledView>());
    // A bubble that does not fit is left out; its step still counts.
    bubble->ShowInView(sharedAs<kit::View>(), content->rectValue.value_or(kit::Rect()), content->contentStr);
}

void VorelHoledView::addPromoteView() {
    // Bubbles left from an earlier run would show again under the new ones.
    for (auto view : std::vector<std::shared_ptr<kit::View>>(subviews())) {
        // The loop runs over a copy of the list, since removing a view changes the original.
        if (std::dynamic_pointer_cast<PromoteViewV2>(view)) {
            view->removeFromSuperview();
        }
    }
    // A fade-out of the run before ends without moving this one on.
    ++walk_;
    movingOn_ = false;
    if (contentArray.empty()) {
        return;
    }
    showStep(0, -1);
    index = -1;
}

void VorelHoledView::addOrRemovePromoteView(long i) {
    if (static_cast<long>(contentArray.size()) == -i - 1) {
        removeFromSuperview();
        return;
    }
    auto next = kit::weakly(sharedAs<VorelHoledView>(), [](VorelHoledView& self) {
        self.showStep(-self.index - 1, static_cast<int>(self.index));
    });
    // i is already the tag of the step to come, so the bubble on screen carries i + 1.
    auto current = bubbleWithTag(static_cast<int>(i + 1));
    // A step whose bubble did not fit has nothing to fade, so the next one is shown at once.
    if (!current) {
        next();
        return;
    }
    // Set before the fade and cleared at its end, so that neither a tap nor a close button changes
    // index while next still has to read it.
    movingOn_ = true;
    kit::View::animate(
        0.1, [current] { current->setAlpha(0); },
        kit::weakly(sharedAs<VorelHoledView>(), [current, next, walk = walk_](VorelHoledView& self, bool) {
            current->removeFromSuperview();
            // The faded bubble is removed in either case, but after a restart walk_ differs, and
            // the new run's index and flag are left alone.
            if (self.walk_ == walk) {
                self.movingOn_ = false;
                next();
            }
        }));
}

bool VorelHoledView::imDie(int bubbleTag) {
    if (movingOn_) {
        return true;
    }
    // Closing the bubble tagged -1 sets index to -2, just as a tap on the layer would.
    index = bubbleTag - 1;
    addOrRemovePromoteView(index);
    return true;
}

void VorelHoledView::addPromoteViewOnRect(const std::string& text, const kit::Rect& rect) {
    auto bubble = kit::create<PromoteViewV2>();
    // Closing a bubble with tag 0 sets index to -1, which leads to step 0 of contentArray or, when
    // that is empty, removes the layer.
    bubble->tag = 0;
    bubble->delegate = std::static_pointer_cast<PromoteViewV2Delegate>(sharedAs<VorelHoledView>());
    bubble->ShowInView(sharedAs<kit::View>(), rect, text);
}

} // namespace pellak
