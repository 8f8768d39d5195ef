#pragma once
// Animation records. Changes made inside View::animate apply to the model at once; the kit keeps a
// record of each animated property (from, to, timing) so the renderer can sample the state in
// flight. Layer animations (basic and keyframe) are records of the same kind added by key.

#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"

#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace kit {

using AnimatedValue = std::variant<double, Point, Size, Rect, Color, AffineTransform>;

enum class AnimationCurve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3, Keyboard = 7 };

// Options of View::animate, as bit flags.
enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionAllowUserInteraction = 1u << 1,
    AnimationOptionBeginFromCurrentState = 1u << 2,
    AnimationOptionRepeat = 1u << 3,
    AnimationOptionAutoreverse = 1u << 4,
    AnimationOptionCurveEaseInOut = 0u << 16,
    AnimationOptionCurveEaseIn = 1u << 16,
    AnimationOptionCurveEaseOut = 2u << 16,
    AnimationOptionCurveLinear = 3u << 16,
};

struct Animation {
    std::string keyPath; // "frame", "alpha", "transform", "transform.rotation.z", ...
    AnimatedValue from;
    AnimatedValue to;
    std::vector<AnimatedValue> values; // keyframes; empty for a basic animation
    std::vector<double> keyTimes;      // 0..1, one per keyframe value when given
    double beginTime = 0;              // monotonic clock seconds
    double duration = 0.25;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    double repeatCount = 0; // infinity repeats forever
    bool autoreverses = false;
    bool removedOnCompletion = true;
    bool additive = false;

    static constexpr double forever() { return std::numeric_limits<double>::infinity(); }
    // Whether the animation still runs at time t (monotonic seconds).
    bool isRunning(double t) const;
    // The value at time t: the keyframes or from/to interpolated along the curve.
    AnimatedValue valueAt(double t) const;
};

} // namespace kit
