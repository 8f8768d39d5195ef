// The pictures of the screen compared: what differs, what changed, what is one colour.

#include "Reading.h"

#include "kit/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace pellak::testing::crawl {

// The share of the screen that differs between two pictures of it, leaving out the areas given
// (screen points). The pictures are compared in blocks of 4 x 4 pixels by their mean colours: a
// picture scaled once more or an edge smoothed otherwise is the same to a person; a text, a
// picture or a bar that changed is not. Most of two pictures of one screen is the same: a band of
// blocks the same in both, byte for byte, holds no differing block and is passed over whole.
double differingShare(const kit::ImagePtr& a, const kit::ImagePtr& b,
                      const std::vector<kit::Rect>& leaveOut) {
    if (!a || !b || a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight()) {
        return 1;
    }
    constexpr int kBlock = 4;
    const std::uint32_t* pa = a->pixels().data();
    const std::uint32_t* pb = b->pixels().data();
    const int width = a->pixelWidth();
    const int height = a->pixelHeight();
    const auto stride = static_cast<std::size_t>(width);
    const double scale = a->scale();
    const std::size_t blocksInBand = (stride + kBlock - 1) / kBlock;
    std::size_t blocks = 0;
    std::size_t differing = 0;
    for (int by = 0; by < height; by += kBlock) {
        const int bottom = std::min(by + kBlock, height);
        const std::size_t band = static_cast<std::size_t>(by) * stride;
        blocks += blocksInBand;
        if (std::memcmp(pa + band, pb + band, static_cast<std::size_t>(bottom - by) * stride * sizeof *pa) ==
            0) {
            continue;
        }
        for (int bx = 0; bx < width; bx += kBlock) {
            const int right = std::min(bx + kBlock, width);
            const auto run = static_cast<std::size_t>(right - bx) * sizeof *pa;
            bool same = true;
            for (int py = by; py < bottom && same; ++py) {
                const std::size_t at = static_cast<std::size_t>(py) * stride + static_cast<std::size_t>(bx);
                same = std::memcmp(pa + at, pb + at, run) == 0;
            }
            if (same) {
                continue;
            }
            const double x = (bx + kBlock / 2.0) / scale;
            const double y = (by + kBlock / 2.0) / scale;
            if (std::any_of(leaveOut.begin(), leaveOut.end(), [&](const kit::Rect& r) {
                    return x >= r.x() && x < r.x() + r.width() && y >= r.y() && y < r.y() + r.height();
                })) {
                continue;
            }
            int sums[2][4] = {};
            for (int py = by; py < bottom; ++py) {
                for (int px = bx; px < right; ++px) {
                    const std::size_t at =
                        static_cast<std::size_t>(py) * stride + static_cast<std::size_t>(px);
                    for (int c = 0; c < 4; ++c) {
                        sums[0][c] += static_cast<int>((pa[at] >> (8 * c)) & 0xFF);
                        sums[1][c] += static_cast<int>((pb[at] >> (8 * c)) & 0xFF);
                    }
                }
            }
            bool far = false;
            for (int c = 0; c < 4; ++c) {
                far = far || std::abs(sums[0][c] - sums[1][c]) > 12 * kBlock * kBlock;
            }
            differing += far ? 1 : 0;
        }
    }
    return blocks == 0 ? 0 : static_cast<double>(differing) / static_cast<double>(blocks);
}

// How many pixels differ clearly between two pictures of the screen (outside the areas left
// out): a mark moved from one row to another is a change drawn, however small. Runs of pixels the
// same in both are passed over whole.
std::size_t changedPixels(const kit::ImagePtr& a, const kit::ImagePtr& b,
                          const std::vector<kit::Rect>& leaveOut) {
    if (!a || !b || a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight()) {
        return std::numeric_limits<std::size_t>::max();
    }
    constexpr std::size_t kRun = 64;
    const std::uint32_t* pa = a->pixels().data();
    const std::uint32_t* pb = b->pixels().data();
    const std::size_t count = a->pixels().size();
    const int width = a->pixelWidth();
    const double scale = a->scale();
    std::size_t changed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % kRun == 0 && count - i >= kRun && std::memcmp(pa + i, pb + i, kRun * sizeof *pa) == 0) {
            i += kRun - 1;
            continue;
        }
        if (pa[i] == pb[i]) {
            continue;
        }
        const double x = static_cast<double>(static_cast<int>(i) % width) / scale;
        const double y = static_cast<double>(static_cast<int>(i) / width) / scale;
        if (std::any_of(leaveOut.begin(), leaveOut.end(), [&](const kit::Rect& r) {
                return x >= r.x() && x < r.x() + r.width() && y >= r.y() && y < r.y() + r.height();
            })) {
            continue;
        }
        for (int c = 0; c < 4; ++c) {
            if (std::abs(static_cast<int>((pa[i] >> (8 * c)) & 0xFF) -
                         static_cast<int>((pb[i] >> (8 * c)) & 0xFF)) > 24) {
                ++changed;
                break;
            }
        }
    }
    return changed;
}

// How many pixels differ clearly between two pictures of the screen inside the area: what a
// control draws of itself.
std::size_t changedPixelsIn(const kit::ImagePtr& a, const kit::ImagePtr& b, const kit::Rect& area) {
    const kit::Rect screen = kit::Screen::main().bounds();
    const double right = area.x() + area.width();
    const double bottom = area.y() + area.height();
    // Everything but the area, in four bands around it.
    return changedPixels(
        a, b,
        {kit::Rect(screen.x(), screen.y(), screen.width(), std::max(0.0, area.y() - screen.y())),
         kit::Rect(screen.x(), bottom, screen.width(), std::max(0.0, screen.height() - bottom)),
         kit::Rect(screen.x(), area.y(), std::max(0.0, area.x() - screen.x()), area.height()),
         kit::Rect(right, area.y(), std::max(0.0, screen.width() - right), area.height())});
}

// Of the pixels of the rows from `first` to `last` (not included) and the columns from `left` to
// `right` (not included), the share held by the colour most of them have; below one half when
// none has most (the questions asked of it are whether one colour fills nearly all).
double majorityShare(const kit::Image& picture, int first, int last, int left, int right) {
    const std::uint32_t* pixels = picture.pixels().data();
    const auto stride = static_cast<std::size_t>(picture.pixelWidth());
    // The colour a majority has, if one has: each pixel of another colour cancels one of it.
    std::uint32_t candidate = 0;
    std::size_t lead = 0;
    for (int y = first; y < last; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
        for (int x = left; x < right; ++x) {
            if (lead == 0) {
                candidate = row[x];
            }
            if (row[x] == candidate) {
                ++lead;
            } else {
                --lead;
            }
        }
    }
    std::size_t held = 0;
    for (int y = first; y < last; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
        for (int x = left; x < right; ++x) {
            held += row[x] == candidate ? 1 : 0;
        }
    }
    const auto all = static_cast<std::size_t>(last - first) * static_cast<std::size_t>(right - left);
    return all == 0 ? 0 : static_cast<double>(held) / static_cast<double>(all);
}

// The share of the picture held by its most common colour (below one half when none has most).
double plainShare(const kit::ImagePtr& picture) {
    if (!picture || picture->pixels().empty()) {
        return 1;
    }
    return majorityShare(*picture, 0, picture->pixelHeight(), 0, picture->pixelWidth());
}

std::string fileName(std::string title) {
    for (char& c : title) {
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|' || static_cast<unsigned char>(c) < 0x20) {
            c = '_';
        }
    }
    if (title.size() > 80) {
        title.resize(80);
        while (!title.empty() && (static_cast<unsigned char>(title.back()) & 0xC0) == 0x80) {
            title.pop_back();
        }
        if (!title.empty() && static_cast<unsigned char>(title.back()) >= 0xC0) {
            title.pop_back();
        }
    }
    return title.empty() ? "untitled" : title;
}

} // namespace pellak::testing::crawl
