#pragma once
// Layer time, and the clock that ends animations by it.
//
// Each layer keeps its own time: its parent's time less its begin time, times its speed, plus its
// time offset; a layer without a superview takes the clock's monotonic time as its parent's.
// Animations on a layer begin and end in that layer's time. So speed 0 with a time offset stands a
// layer's animations (and its sublayers') still at the offset: the renderer draws them where they
// stood, and the completion of View::animate waits. When the layer runs again, with a begin time
// that takes the pause out, they go on from where they stood.
// Everything here runs on the main thread.

#include <functional>
#include <memory>
#include <vector>

namespace kit {

class View;
struct Layer;

// The layer's time when its parent's time is parentTime.
double layerLocalTime(const Layer& layer, double parentTime);
// The view's layer time when the clock's monotonic time is rootTime, through its superviews.
double layerTime(const View& view, double rootTime);
// The view's layer time now.
double layerTime(const View& view);
// Layer seconds that pass in one second of the clock: the speeds of the view's layer and of its
// superviews' layers multiplied (0 when one of them is frozen).
double layerRate(const View& view);

class AnimationClock {
public:
    // Where an animation ends: its view, and the end in that view's layer time.
    struct End {
        std::weak_ptr<const View> view;
        double time = 0;
    };

    // Runs completion(true) once every end has been reached in its view's layer time (a view that
    // has gone counts as reached). With no ends it runs after delay seconds of the clock. A frozen
    // layer holds the completion until it runs again; a faster layer brings it sooner.
    static void whenEnded(std::vector<End> ends, double delay, std::function<void(bool)> completion);

    // Tests: drops the completions held by frozen layers.
    static void reset();
};

} // namespace kit
