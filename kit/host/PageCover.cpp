#include "kit/host/PageCover.h"

#include "kit/graphics/Image.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Control.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/Window.h"
#include "kit/web/WebView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit::host {

namespace {

// More covers than any screen lays over a page; past it they count as the box around them all.
constexpr std::size_t kMostCovers = 64;

// The view's bounds in screen points (the bounding box of its transformed bounds).
Rect screenRectOf(const View& view) {
    return view.transformToRoot().apply(view.bounds()).standardized();
}

template <class T> bool isKind(const View& view) {
    return dynamic_cast<const T*>(&view) != nullptr;
}

// Whether the view itself puts anything on the screen (its subviews aside).
bool drawsItself(const View& view) {
    if (const auto color = view.backgroundColor(); color && color->alpha() > 0.01) {
        return true;
    }
    if (view.layer.borderWidth > 0 || view.layer.shadowOpacity > 0 || view.drawsContent()) {
        return true;
    }
    if (const auto* label = dynamic_cast<const Label*>(&view)) {
        return (label->text() && !label->text()->empty()) || label->attributedText();
    }
    if (const auto* image = dynamic_cast<const ImageView*>(&view)) {
        return image->image() != nullptr;
    }
    if (const auto* spinner = dynamic_cast<const ActivityIndicatorView*>(&view)) {
        return spinner->isAnimating() || !spinner->hidesWhenStopped();
    }
    // A button with nothing to show (a clear area laid over a drawn caption to take its taps) draws
    // nothing: its caption covers the page, and the taps there reach it.
    if (const auto* button = dynamic_cast<const Button*>(&view)) {
        const auto title = button->currentTitle();
        return (title && !title->empty()) || button->currentAttributedTitle() || button->currentImage() ||
               button->currentBackgroundImage();
    }
    return isKind<Control>(view) || isKind<NavigationBar>(view) || isKind<TabBar>(view) ||
           isKind<Toolbar>(view) || isKind<SearchBar>(view) || isKind<PageControl>(view) ||
           isKind<PickerView>(view) || isKind<ProgressView>(view) || isKind<TextView>(view) ||
           isKind<TableViewCell>(view) || isKind<WebView>(view);
}

struct CoverCollector {
    std::vector<Rect> covers;

    void add(const Rect& rect) {
        if (!rect.isEmpty()) {
            covers.push_back(rect);
        }
    }

    // What the view and its subviews draw, inside clip (screen points).
    void collect(const View& view, const Rect& clip) {
        if (view.isHidden() || view.alpha() < 0.01) {
            return;
        }
        const Rect area = screenRectOf(view);
        if (drawsItself(view)) {
            add(area.intersection(clip));
        }
        const Rect inner = view.clipsToBounds() ? area.intersection(clip) : clip;
        if (inner.isEmpty()) {
            return;
        }
        for (const auto& subview : view.subviews()) {
            if (subview) {
                collect(*subview, inner);
            }
        }
    }
};

// Drops covers inside another, and joins them into one box when there are too many to weigh.
std::vector<Rect> tidyCovers(std::vector<Rect> covers) {
    std::sort(covers.begin(), covers.end(),
              [](const Rect& a, const Rect& b) { return a.width() * a.height() > b.width() * b.height(); });
    std::vector<Rect> kept;
    for (const Rect& cover : covers) {
        const bool inside =
            std::any_of(kept.begin(), kept.end(), [&](const Rect& k) { return k.contains(cover); });
        if (!inside) {
            kept.push_back(cover);
        }
    }
    if (kept.size() > kMostCovers) {
        Rect box = kept.front();
        for (const Rect& cover : kept) {
            box = box.unionWith(cover);
        }
        kept = {box};
    }
    return kept;
}

} // namespace

std::vector<Rect> drawnAbove(const View& view) {
    const auto window = view.window();
    if (!window) {
        return {};
    }
    const Rect screen = Rect({0, 0}, Screen::main().bounds().size).unionWith(screenRectOf(*window));
    CoverCollector collector;
    // Later siblings of the view and of each view above it, up to the window.
    const View* child = &view;
    for (auto parent = view.superview(); parent; child = parent.get(), parent = parent->superview()) {
        const auto& siblings = parent->subviews();
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [child](const std::shared_ptr<View>& s) { return s.get() == child; });
        if (it == siblings.end()) {
            break;
        }
        // What the superviews clip to clips what their later subviews draw.
        Rect clip = screen;
        for (auto v = parent; v; v = v->superview()) {
            if (v->clipsToBounds()) {
                clip = clip.intersection(screenRectOf(*v));
            }
        }
        for (++it; it != siblings.end(); ++it) {
            if (*it) {
                collector.collect(**it, clip);
            }
        }
    }
    // The windows drawn after the view's. (Not the status bar: a page laid under it, as the
    // phone lays pages with headers of their own, keeps its colours there; the bar's marks would
    // stand over a strip of the page never seen.)
    auto& app = Application::shared();
    const auto windows = app.windows();
    const auto at = std::find(windows.begin(), windows.end(), window);
    if (at != windows.end()) {
        for (auto it = at + 1; it != windows.end(); ++it) {
            if (*it && !(*it)->isHidden()) {
                collector.collect(**it, screen);
            }
        }
    }
    return tidyCovers(std::move(collector.covers));
}

Rect largestUncovered(const Rect& frame, const std::vector<Rect>& all) {
    const Rect area = frame.standardized();
    if (area.isEmpty()) {
        return Rect::null();
    }
    std::vector<Rect> covers;
    for (const Rect& cover : all) {
        const Rect inside = cover.standardized().intersection(area);
        if (!inside.isEmpty()) {
            covers.push_back(inside);
        }
    }
    if (covers.empty()) {
        return area;
    }
    // The best rectangle's top and bottom lie on the frame's or a cover's edges: each band between
    // two such lines is free where no cover crossing it reaches.
    std::vector<double> lines = {area.minY(), area.maxY()};
    for (const Rect& cover : covers) {
        lines.push_back(cover.minY());
        lines.push_back(cover.maxY());
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    Rect best = Rect::null();
    double bestArea = 0;
    std::vector<std::pair<double, double>> blocked;
    for (std::size_t top = 0; top < lines.size(); ++top) {
        for (std::size_t bottom = top + 1; bottom < lines.size(); ++bottom) {
            const double y0 = lines[top], y1 = lines[bottom];
            blocked.clear();
            for (const Rect& cover : covers) {
                if (cover.minY() < y1 && cover.maxY() > y0) {
                    blocked.emplace_back(cover.minX(), cover.maxX());
                }
            }
            std::sort(blocked.begin(), blocked.end());
            double from = area.minX();
            auto consider = [&](double to) {
                const double a = (to - from) * (y1 - y0);
                if (a > bestArea) {
                    bestArea = a;
                    best = Rect(from, y0, to - from, y1 - y0);
                }
            };
            for (const auto& [x0, x1] : blocked) {
                if (x0 > from) {
                    consider(x0);
                }
                from = std::max(from, x1);
            }
            if (area.maxX() > from) {
                consider(area.maxX());
            }
        }
    }
    return best;
}

std::optional<PageExposure> exposureOf(const View& view) {
    const auto window = view.window();
    if (!window || window->isHidden()) {
        return std::nullopt;
    }
    for (const View* v = &view; v; v = v->superview().get()) {
        if (v->isHidden() || v->alpha() < 0.01) {
            return std::nullopt;
        }
    }
    PageExposure exposure;
    exposure.frame = screenRectOf(view);
    constexpr double kFar = 1e5;
    const Rect& f = exposure.frame;
    if (f.isEmpty() || !(std::fabs(f.minX()) < kFar && std::fabs(f.minY()) < kFar && f.width() < kFar &&
                         f.height() < kFar)) {
        return std::nullopt;
    }
    exposure.covers = drawnAbove(view);
    exposure.live = largestUncovered(exposure.frame, exposure.covers);
    return exposure;
}

namespace {

constexpr std::uint32_t kBlankPixel = 0xffffffffu;

bool placesMeet(const WidgetPlace& a, const WidgetPlace& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

std::vector<WidgetPlace> subtractPlaces(const WidgetPlace& from, const std::vector<WidgetPlace>& holes) {
    std::vector<WidgetPlace> parts;
    if (from.width > 0 && from.height > 0) {
        parts.push_back(from);
    }
    for (const WidgetPlace& hole : holes) {
        std::vector<WidgetPlace> left;
        for (const WidgetPlace& part : parts) {
            if (!placesMeet(part, hole)) {
                left.push_back(part);
                continue;
            }
            // Above, below, then beside the hole within the band it shares with the part.
            const int top = std::max(part.y, hole.y);
            const int bottom = std::min(part.y + part.height, hole.y + hole.height);
            if (hole.y > part.y) {
                left.push_back({part.x, part.y, part.width, hole.y - part.y});
            }
            if (hole.y + hole.height < part.y + part.height) {
                left.push_back({part.x, bottom, part.width, part.y + part.height - bottom});
            }
            if (hole.x > part.x) {
                left.push_back({part.x, top, hole.x - part.x, bottom - top});
            }
            if (hole.x + hole.width < part.x + part.width) {
                left.push_back(
                    {hole.x + hole.width, top, part.x + part.width - hole.x - hole.width, bottom - top});
            }
        }
        parts = std::move(left);
    }
    return parts;
}

PageShow::PageShow(View& view, std::function<Point(Point)> pixels, std::function<double()> pixelsPerPoint)
    : view_(view), pixels_(std::move(pixels)), pixelsPerPoint_(std::move(pixelsPerPoint)) {}

PageShow::~PageShow() {
    if (auto picture = picture_.lock()) {
        picture->removeFromSuperview();
    }
}

std::optional<PagePlacement> PageShow::update() {
    const auto exposure = exposureOf(view_);
    if (!exposure || !pixels_ || !pixelsPerPoint_) {
        return std::nullopt;
    }
    const double scale = pixelsPerPoint_();
    const Point origin = pixels_(exposure->frame.origin);
    PagePlacement placement;
    placement.page =
        WidgetPlace{static_cast<int>(std::lround(origin.x)), static_cast<int>(std::lround(origin.y)),
                    std::max(1, static_cast<int>(std::lround(exposure->frame.width() * scale))),
                    std::max(1, static_cast<int>(std::lround(exposure->frame.height() * scale)))};
    placement.zoom = scale;
    const int width = placement.page.width;
    const int height = placement.page.height;
    // A part shown live is cut to whole pixels inside it, a cover widened to whole pixels around
    // it, so that the page never reaches over what covers it.
    auto pixelsOf = [&](const Rect& rect, bool inward) -> std::optional<WidgetPlace> {
        if (rect.isEmpty() || !std::isfinite(rect.minX()) || !std::isfinite(rect.minY()) ||
            !std::isfinite(rect.maxX()) || !std::isfinite(rect.maxY())) {
            return std::nullopt;
        }
        const double x0 = (rect.minX() - exposure->frame.minX()) * scale;
        const double x1 = (rect.maxX() - exposure->frame.minX()) * scale;
        const double y0 = (rect.minY() - exposure->frame.minY()) * scale;
        const double y1 = (rect.maxY() - exposure->frame.minY()) * scale;
        auto low = [&](double v, int limit) {
            const double at = inward ? std::ceil(v - 1e-6) : std::floor(v + 1e-6);
            return static_cast<int>(std::clamp(at, 0.0, static_cast<double>(limit)));
        };
        auto high = [&](double v, int limit) {
            const double at = inward ? std::floor(v + 1e-6) : std::ceil(v - 1e-6);
            return static_cast<int>(std::clamp(at, 0.0, static_cast<double>(limit)));
        };
        const int a = low(x0, width), b = high(x1, width), c = low(y0, height), d = high(y1, height);
        if (b <= a || d <= c) {
            return std::nullopt;
        }
        return WidgetPlace{a, c, b - a, d - c};
    };
    if (exposure->whole()) {
        placement.live = WidgetPlace{0, 0, width, height};
    } else {
        if (!exposure->live.isNull()) {
            placement.live = pixelsOf(exposure->live, true);
        }
        for (const Rect& cover : exposure->covers) {
            if (auto place = pixelsOf(cover.intersection(exposure->frame), false)) {
                placement.covers.push_back(*place);
            }
        }
    }
    // A page of another size than the picture kept starts a picture of its own.
    if (keptWidth_ != width || keptHeight_ != height || keptScale_ != scale) {
        kept_.reset();
        keptWidth_ = width;
        keptHeight_ = height;
        keptScale_ = scale;
        if (auto picture = picture_.lock()) {
            picture->setImage(nullptr);
        }
    }
    showPicture(!placement.whole());
    return placement;
}

void PageShow::keep(const WidgetPlace& part, const PagePixels& pixels) {
    if (pixels.width != part.width || pixels.height != part.height || keptWidth_ <= 0 || keptHeight_ <= 0 ||
        pixels.argb.size() != static_cast<std::size_t>(part.width) * static_cast<std::size_t>(part.height)) {
        return;
    }
    // The part's rows and columns that lie inside the page, each row's span taken whole.
    const int left = std::max(part.x, 0);
    const int right = std::min(part.x + part.width, keptWidth_);
    const int top = std::max(part.y, 0);
    const int bottom = std::min(part.y + part.height, keptHeight_);
    const std::size_t span = right > left ? static_cast<std::size_t>(right - left) : 0;
    const std::size_t spanBytes = span * sizeof(std::uint32_t);
    auto readRow = [&](int y) {
        return pixels.argb.data() +
               static_cast<std::size_t>(y - part.y) * static_cast<std::size_t>(part.width) +
               static_cast<std::size_t>(left - part.x);
    };
    auto keptAt = [&](int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(keptWidth_) +
               static_cast<std::size_t>(left);
    };
    std::vector<std::uint32_t> argb;
    if (kept_) {
        // Read again as it was kept (a page is read after every paint of the window, most of which
        // change nothing there): the picture stays as it is.
        const auto& kept = kept_->pixels();
        bool same =
            kept.size() == static_cast<std::size_t>(keptWidth_) * static_cast<std::size_t>(keptHeight_);
        for (int y = top; y < bottom && span > 0 && same; ++y) {
            same = std::memcmp(kept.data() + keptAt(y), readRow(y), spanBytes) == 0;
        }
        if (same) {
            return;
        }
        argb = kept;
    } else {
        argb.assign(static_cast<std::size_t>(keptWidth_) * static_cast<std::size_t>(keptHeight_),
                    kBlankPixel);
    }
    for (int y = top; y < bottom && span > 0; ++y) {
        std::memcpy(argb.data() + keptAt(y), readRow(y), spanBytes);
    }
    auto image = Image::fromPixels(keptWidth_, keptHeight_, std::move(argb), keptScale_);
    if (!image) {
        return;
    }
    // The earlier picture goes as the new one takes its place.
    kept_ = image;
    auto picture = picture_.lock();
    if (!picture) {
        picture = kit::create<ImageView>(view_.bounds());
        picture->userInteractionEnabled = false;
        picture->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
        picture->setHidden(true);
        view_.addSubview(picture);
        picture_ = picture;
    }
    picture->setImage(image);
    showPicture(pictureShown_);
}

void PageShow::showPicture(bool shown) {
    pictureShown_ = shown;
    if (auto picture = picture_.lock()) {
        picture->setFrame(view_.bounds());
        // Over whatever else the web view holds: the page would lie over it too.
        if (!view_.subviews().empty() && view_.subviews().back() != picture) {
            view_.bringSubviewToFront(picture);
        }
        if (picture->isHidden() == shown) {
            picture->setHidden(!shown);
        }
    }
}

void PageShow::forget() {
    kept_.reset();
    keptWidth_ = 0;
    keptHeight_ = 0;
    keptScale_ = 0;
    if (auto picture = picture_.lock()) {
        picture->removeFromSuperview();
    }
    picture_.reset();
}

} // namespace kit::host
