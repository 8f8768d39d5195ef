#pragma once
// The first-use guide of the home screen: a dim layer over the window with one speech bubble at a
// time pointing at a home tile, a tab or the top-left corner; a tap moves on to the next tip and
// the layer goes after the last one. The layer can also cut see-through holes of several shapes.
//
// ContentVO is one step of the guide (its text and the area it points at), chosen from the
// server's tips and a map of the areas on screen. PromoteViewV2 is the bubble; its geometry is
// worked out apart (PromoteViewV2::geometry) so that it can be checked alone.

#include "kit/graphics/Geometry.h"
#include "kit/ui/View.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

struct GuideTipsVO;
class VorelHoledView;

struct ContentVO {
    std::string contentStr;
    std::optional<kit::Rect> rectValue; // in window coordinates; may be missing

    // One step for each tip that can be shown, in the tips' order: "1" the top-left spot, "2" a
    // tile of the first page (by its module code), "3" an entry of the map (a tab).
    static std::vector<std::shared_ptr<ContentVO>>
    createContentVOByGuideVOArray(const std::vector<std::shared_ptr<GuideTipsVO>>& tips,
                                  const std::map<std::string, kit::Rect>& cellDic);
};

// ---- Holes -------------------------------------------------------------------------------------

struct VorelHole {
    enum Type { Circle = 0, Rect = 1, RoundedRect = 2, CustomView = 3 };
    virtual ~VorelHole() = default;
    int holeType = Circle;
};
struct VorelCircleHole : VorelHole {
    kit::Point holeCenterPoint;
    double holeDiameter = 0;
};
struct VorelRectHole : VorelHole {
    kit::Rect holeRect;
};
struct VorelRoundedRectHole : VorelRectHole {
    double holeCornerRadius = 0;
};
struct VorelCustomRectHole : VorelRectHole {
    std::shared_ptr<kit::View> customView;
};

class VorelHoledViewDelegate {
public:
    virtual ~VorelHoledViewDelegate() = default;
    virtual void holedViewDidSelectHoleAtIndex(VorelHoledView& view, std::size_t index) = 0;
};

// ---- The bubble --------------------------------------------------------------------------------

class PromoteViewV2Delegate {
public:
    virtual ~PromoteViewV2Delegate() = default;
    // The bubble with that tag was closed.
    virtual bool imDie(int tag) = 0;
};

class PromoteViewV2 : public kit::View {
public:
    static constexpr const char* kTextColor = "8D5C54";
    static constexpr double kFontSize = 16;

    // Where everything of one bubble goes: the bubble's frame in the view it is shown in, the
    // rest inside the bubble.
    struct Geometry {
        kit::Rect frame;
        kit::Size textSize;
        double labelY = 0;
        double bodyHeight = 0;
        std::string pointerImage;
        kit::Rect pointer;
        kit::Rect body;
        kit::Point headCenter;
        kit::Rect label;
        kit::Point closeCenter;
    };

    using kit::View::View;

    // The bubble for the text pointing at the area; nothing when it does not fit on the screen
    // (its top above or below the screen, too narrow, too little height left).
    static std::optional<Geometry> geometry(const kit::Rect& pointFrame, const std::string& text);
    // The size of the text in the bubble's font within the size.
    static kit::Size caculateText(const std::string& text, const kit::Size& size);

    // Builds the bubble pointing at the area, adds it to the view and fades it in; false (nothing
    // added) when it does not fit.
    bool ShowInView(const std::shared_ptr<kit::View>& view, const kit::Rect& pointFrame,
                    const std::string& content);
    // The close button: tells the delegate.
    void dissMiss();

    // Held weakly: the overlay that is the delegate holds its bubbles.
    std::weak_ptr<PromoteViewV2Delegate> delegate;
    std::weak_ptr<kit::View> father;
    std::string contentStr;
    std::shared_ptr<kit::Label> label;
    std::shared_ptr<kit::ImageView> pointerView;
    std::shared_ptr<kit::Button> closeButton;
};

// ---- The overlay -------------------------------------------------------------------------------

class VorelHoledView : public kit::View, public PromoteViewV2Delegate {
public:
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(INT64_MAX);

    explicit VorelHoledView(const kit::Rect& frame = {});
    void didCreate() override;

    std::vector<std::shared_ptr<VorelHole>> holes;
    std::vector<std::shared_ptr<ContentVO>> contentArray;
    // -(k + 1) while step k is shown.
    long index = 0;
    std::weak_ptr<VorelHoledViewDelegate> holeViewDelegate;

    const kit::Color& dimingColor() const { return dimingColor_; }
    void setDimingColor(const kit::Color& color);

    std::size_t addHoleCircleCenteredOnPosition(const kit::Point& center, double diameter);
    std::size_t addHoleRectOnRect(const kit::Rect& rect);
    std::size_t addHoleRoundedRectOnRect(const kit::Rect& rect, double cornerRadius);
    std::size_t addHCustomView(const std::shared_ptr<kit::View>& view, const kit::Rect& rect);
    void removeHoles();
    // The first hole holding the point, or kNotFound.
    std::size_t holeViewIndexForAtPoint(const kit::Point& point) const;
    void removeCustomViews();
    void addCustomViews();

    // The dim layer and its holes are drawn by the overlay itself.
    bool drawsContent() const override { return true; }
    void draw(kit::Canvas& canvas) const override;

    void tapGestureDetectedForGesture(const kit::Point& location);
    // Shows the first step.
    void addPromoteView();
    // Moves on from the step before i (the guide ends when every step has been shown).
    void addOrRemovePromoteView(long i);
    bool imDie(int tag) override;
    // One bubble (tag 0) pointing at the area.
    void addPromoteViewOnRect(const std::string& text, const kit::Rect& rect);

    // The bubble with the tag, if it is on the overlay.
    std::shared_ptr<PromoteViewV2> bubbleWithTag(int tag) const;

private:
    void showStep(long step, int tag);
    kit::Color dimingColor_;
    // A tip fades out before the next shows; taps meanwhile do not move on again.
    bool movingOn_ = false;
    // Counts the runs (addPromoteView), so that the fade of an earlier run moves no later one on.
    unsigned walk_ = 0;
};

} // namespace pellak
