/*
 * Works out where a timed animation stands at a given moment, from the record's fields alone. Time
 * becomes progress within the current pass, autoreverse turns odd passes round, the curve bends
 * the result, and that picks a point between two endpoints or inside a keyframe segment. A repeat
 * count below 1 counts as one pass.
 */
#include "kit/ui/Animation.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace kit {

bool Animation::isRunning(double t) const {
    if (t < beginTime) {
        return true; // waiting for its delay
    }
    // A cycle includes the way back: duration 0.25 with autoreverse and repeatCount 2 gives a
    // cycle of 0.5 and a total of 1, so an animation begun at 10 has stopped at 11. Zero is ruled
    // out before the multiplication, as 0 times infinity is not a number.
    double cycle = duration * (autoreverses ? 2 : 1);
    if (cycle <= 0) {
        return false;
    }
    double total = cycle * std::max(1.0, repeatCount);
    return std::isinf(total) || t < beginTime + total;
}

namespace {

double ease(AnimationCurve curve, double p) {
    switch (curve) {
    case AnimationCurve::Linear:
        return p;
    case AnimationCurve::EaseIn:
        return p * p;
    case AnimationCurve::EaseOut:
        return 1 - (1 - p) * (1 - p);
    // EaseInOut and Keyboard both land here: two parabolas that meet at 0.5.
    default:
        return p < 0.5 ? 2 * p * p : 1 - 2 * (1 - p) * (1 - p);
    }
}

double lerp(double a, double b, double p) {
    return a + (b - a) * p;
}

AnimatedValue interpolate(const AnimatedValue& from, const AnimatedValue& to, double p) {
    // Values of different types cannot be blended, so from holds until p reaches 1. The check also
    // keeps std::get below from throwing.
    if (from.index() != to.index()) {
        return p < 1 ? from : to;
    }
    return std::visit(
        [&](const auto& a) -> AnimatedValue {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(to);
            if constexpr (std::is_same_v<T, double>) {
                return lerp(a, b, p);
            } else if constexpr (std::is_same_v<T, Point>) {
                return Point{lerp(a.x, b.x, p), lerp(a.y, b.y, p)};
            } else if constexpr (std::is_same_v<T, Size>) {
                return Size{lerp(a.width, b.width, p), lerp(a.height, b.height, p)};
            } else if constexpr (std::is_same_v<T, Rect>) {
                return Rect{lerp(a.x(), b.x(), p), lerp(a.y(), b.y(), p), lerp(a.width(), b.width(), p),
                            lerp(a.height(), b.height(), p)};
            } else if constexpr (std::is_same_v<T, Color>) {
                return Color(lerp(a.red(), b.red(), p), lerp(a.green(), b.green(), p),
                             lerp(a.blue(), b.blue(), p), lerp(a.alpha(), b.alpha(), p));
            } else {
                return AffineTransform{lerp(a.a, b.a, p), lerp(a.b, b.b, p),   lerp(a.c, b.c, p),
                                       lerp(a.d, b.d, p), lerp(a.tx, b.tx, p), lerp(a.ty, b.ty, p)};
            }
        },
        from);
}

} // namespace

AnimatedValue Animation::valueAt(double t) const {
    double progress = 1;
    if (duration > 0) {
        double elapsed = std::max(0.0, t - beginTime);
        double cycles = elapsed / duration;
        double total = std::max(1.0, repeatCount) * (autoreverses ? 2 : 1);
        if (!std::isinf(total) && cycles >= total) {
            progress = autoreverses ? 0 : 1;
        } else {
            // 0.3125 s into a 0.25 s autoreversing animation is 1.25 cycles: pass 1 is odd, so
            // progress 0.25 becomes 0.75, which ease-in-out bends to 0.875.
            double whole = std::floor(cycles);
            progress = cycles - whole;
            if (autoreverses && static_cast<long long>(whole) % 2 == 1) {
                progress = 1 - progress;
            }
        }
    }
    double p = ease(curve, progress);
    if (values.empty()) {
        return interpolate(from, to, p);
    }
    if (values.size() == 1) {
        return values.front();
    }
    // Keyframes: the segment holding p, evenly spaced unless key times are given.
    std::size_t n = values.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        double t0 = keyTimes.size() == n ? keyTimes[i] : double(i) / double(n - 1);
        double t1 = keyTimes.size() == n ? keyTimes[i + 1] : double(i + 1) / double(n - 1);
        if (p <= t1 || i + 2 == n) {
            // With three evenly spaced values, p = 0.875 lies between 0.5 and 1, so local is 0.75.
            // Clamping holds the end values outside the key times.
            double local = t1 > t0 ? std::clamp((p - t0) / (t1 - t0), 0.0, 1.0) : 1.0;
            return interpolate(values[i], values[i + 1], local);
        }
    }
    return values.back();
}

} // namespace kit
