// The standard looks of the bars: navigation bar, tab bar (with its items and badges), toolbar.

#include "kit/graphics/TextMeasurer.h"
#include "kit/render/internal/RenderSupport.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/Toolbar.h"

#include <algorithm>
#include <cmath>

namespace kit::render::detail {

namespace {

// The bars' fill: the tint colour when set, else the light (or black style's dark) bar colour.
// A translucent bar lets a little of what is under it through.
Color barColor(BarStyle style, const std::optional<Color>& tint, bool translucent) {
    Color c = tint ? *tint : style == BarStyle::Black ? Color::colorWithWhite(0.11) : barBackground();
    if (translucent && !tint && c.alpha() >= 1) {
        c = c.withAlpha(0.96);
    }
    return c;
}

void fillBar(Pass& pass, const Rect& bounds, const Color& color) {
    if (color.isPattern()) {
        // The pattern starts at the filled area's top left (above the bar when it reaches up
        // behind the status bar), as a bar's background view does.
        pass.canvas.save();
        pass.canvas.translate(bounds.x(), bounds.y());
        pass.canvas.setFillColor(color);
        pass.canvas.fillRect(Rect(0, 0, bounds.width(), bounds.height()));
        pass.canvas.restore();
    } else {
        fill(pass.cr, bounds, 0, color);
    }
}

// ---- Navigation bar ----------------------------------------------------------------------------

// How far the bar's background reaches up behind the status bar: a bar right below it (at y = 20
// on the screen) extends its background to the top of the screen, as the phone's bars do.
double statusBarReach(const View& view, const Presentation& p) {
    constexpr double statusBarHeight = 20;
    Point top = view.convertPointTo(p.bounds.origin, nullptr);
    return std::abs(top.y - statusBarHeight) < 0.5 ? statusBarHeight : 0;
}

void drawNavigationBar(Pass& pass, View& view, const Presentation& p) {
    auto& bar = static_cast<NavigationBar&>(view);
    // A background image is drawn by the bar's background image view; the hairline is its own view.
    // An opaque bar fills behind a background image that is not opaque, in its tint colour (white
    // without one), as the platform fills an opaque bar.
    const ImagePtr& image = bar.backgroundImage();
    if (image && !bar.isTranslucent() && image->hasTransparency()) {
        double reach = statusBarReach(view, p);
        Rect area(p.bounds.x(), p.bounds.y() - reach, p.bounds.width(), p.bounds.height() + reach);
        Color behind = bar.barTintColor() ? *bar.barTintColor() : Color::whiteColor();
        fillBar(pass, area, behind.isPattern() ? behind : behind.withAlpha(1));
    } else if (!image) {
        double reach = statusBarReach(view, p);
        Rect area(p.bounds.x(), p.bounds.y() - reach, p.bounds.width(), p.bounds.height() + reach);
        fillBar(pass, area, barColor(BarStyle::Default, bar.barTintColor(), bar.isTranslucent()));
    }
}

Rect navigationBarExtent(const View& view, const Presentation& p) {
    // The hairline hangs just below the bar; the background may reach up behind the status bar.
    double reach = statusBarReach(view, p);
    return Rect(p.bounds.x(), p.bounds.y() - reach, p.bounds.width(), p.bounds.height() + reach + 2);
}

// ---- Toolbar -----------------------------------------------------------------------------------

// The background and top edge of a bar at the bottom of the screen (a toolbar or a tab bar): its
// background image or the bar colour, then its shadow image just above it or a hairline on top.
template <class Bar> void drawBottomBar(Pass& pass, const Bar& bar, const Presentation& p) {
    if (bar.backgroundImage()) {
        drawImage(pass, *bar.backgroundImage(), p.bounds);
    } else {
        fillBar(pass, p.bounds, barColor(bar.barStyle, bar.barTintColor(), bar.translucent));
    }
    if (bar.shadowImage()) {
        Size s = bar.shadowImage()->size();
        drawImage(pass, *bar.shadowImage(),
                  Rect(p.bounds.x(), p.bounds.y() - s.height, p.bounds.width(), s.height));
    } else {
        hairline(pass, p.bounds.minX(), p.bounds.maxX(), p.bounds.minY(), Color::colorWithWhite(0, 0.3));
    }
}

void drawToolbar(Pass& pass, View& view, const Presentation& p) {
    drawBottomBar(pass, static_cast<Toolbar&>(view), p);
}

Rect topHairlineExtent(const View&, const Presentation& p) {
    return Rect(p.bounds.x(), p.bounds.y() - 4, p.bounds.width(), p.bounds.height() + 4);
}

// ---- Search bar --------------------------------------------------------------------------------

void drawSearchBar(Pass& pass, View& view, const Presentation& p) {
    auto& bar = static_cast<SearchBar&>(view);
    if (bar.backgroundImage()) {
        drawImage(pass, *bar.backgroundImage(), p.bounds);
        return;
    }
    if (bar.searchBarStyle == SearchBarStyle::Minimal) {
        return;
    }
    Color color = bar.barTintColor()                ? *bar.barTintColor()
                  : bar.barStyle == BarStyle::Black ? Color::colorWithWhite(0.11)
                                                    : Color(201.0 / 255, 201.0 / 255, 206.0 / 255);
    fillBar(pass, p.bounds, color);
    hairline(pass, p.bounds.minX(), p.bounds.maxX(), p.bounds.maxY() - 1 / std::max(1.0, pass.canvas.scale()),
             Color::colorWithWhite(0, 0.15));
}

// ---- Tab bar -----------------------------------------------------------------------------------

void drawTabBar(Pass& pass, View& view, const Presentation& p) {
    auto& bar = static_cast<TabBar&>(view);
    drawBottomBar(pass, bar, p);
    int selected = bar.selectedIndex();
    if (selected >= 0 && bar.selectionIndicatorImage()) {
        Rect slot = bar.itemRect(static_cast<std::size_t>(selected));
        const Image& indicator = *bar.selectionIndicatorImage();
        Rect r = indicator.isResizable() ? slot : contentRect(ContentMode::Center, indicator.size(), slot);
        drawImage(pass, indicator, r);
    }
}

void drawBadge(Pass& pass, const std::string& value, Point topLeft) {
    const Font font = Font::systemFont(13);
    auto measurer = TextMeasurer::current();
    const double h = 18;
    const double w = value.empty() ? 10 : std::max(h, measurer->width(value, font) + 10);
    const double height = value.empty() ? 10 : h;
    Rect pill(topLeft.x, topLeft.y, w, height);
    fill(pass.cr, pill, height / 2, Color(1, 59.0 / 255, 48.0 / 255));
    if (!value.empty()) {
        LineStyle style;
        style.font = font;
        style.color = Color::whiteColor();
        style.alignment = TextAlignment::Center;
        drawLineCentered(pass, value, pill, style);
    }
}

void drawTabBarButton(Pass& pass, View& view, const Presentation& p) {
    auto& button = static_cast<TabBarButton&>(view);
    auto item = button.item();
    if (!item) {
        return;
    }
    auto parent = view.superview();
    auto* bar = dynamic_cast<TabBar*>(parent.get());
    const bool selected = button.isItemSelected();
    Color tint = bar ? bar->tintColor : view.tintColor;
    Color unselected =
        bar && bar->unselectedItemTintColor ? *bar->unselectedItemTintColor : Color::colorWithWhite(0.57);
    Color color = selected ? tint : unselected;
    if (!item->isEnabled()) {
        color = color.withAlpha(color.alpha() * 0.5);
    }
    const Rect b = p.bounds;
    const bool hasTitle = item->title() && !item->title()->empty();
    // The picture in the top part (30 points), the title in 10-point type below it.
    const double imageArea = hasTitle ? 30 : b.height();
    Rect imageSlot(b.minX(), b.minY() + (hasTitle ? 4 : 0), b.width(), imageArea);
    Rect imageRect;
    if (ImagePtr image = button.currentImage()) {
        imageSlot = imageSlot.inset(item->imageInsets);
        imageRect = contentRect(ContentMode::Center, image->size(), imageSlot);
        // Bar items draw their pictures as templates in the item's colour unless told otherwise.
        if (image->renderingMode() == ImageRenderingMode::AlwaysOriginal) {
            drawImage(pass, *image, imageRect);
        } else {
            pass.canvas.fillMask(*image, imageRect, color);
        }
    }
    if (hasTitle) {
        auto attributes = button.currentTitleAttributes();
        LineStyle style;
        style.font = attributes && attributes->font ? *attributes->font : Font::systemFont(10);
        style.color = attributes && attributes->foregroundColor ? *attributes->foregroundColor : color;
        style.alignment = TextAlignment::Center;
        double h = style.font.lineHeight();
        Rect titleRect(b.minX(), b.maxY() - 2 - h, b.width(), h);
        titleRect = titleRect.offsetBy(item->titlePositionAdjustment.x, item->titlePositionAdjustment.y);
        drawLineCentered(pass, *item->title(), titleRect, style);
    }
    if (item->badgeValue()) {
        double x = imageRect.isEmpty() ? b.midX() + 6 : imageRect.maxX() - 6;
        drawBadge(pass, *item->badgeValue(), Point(x, b.minY() + 2));
    }
}

Rect tabBarButtonExtent(const View&, const Presentation& p) {
    // The badge may reach over the item's right edge.
    return p.bounds.insetBy(-30, -4);
}

} // namespace

void addBarLooks(std::vector<LookEntry>& looks) {
    looks.push_back(lookOf<NavigationBar>({drawNavigationBar, nullptr, navigationBarExtent}));
    looks.push_back(lookOf<SearchBar>({drawSearchBar, nullptr, nullptr}));
    looks.push_back(lookOf<Toolbar>({drawToolbar, nullptr, topHairlineExtent}));
    looks.push_back(lookOf<TabBar>({drawTabBar, nullptr, topHairlineExtent}));
    looks.push_back(lookOf<TabBarButton>({drawTabBarButton, nullptr, tabBarButtonExtent}));
}

} // namespace kit::render::detail
