#include "CoreLib/Object+XTTimer.h"

#include "kit/foundation/Value.h"

#include <utility>

namespace pellak::XTTimer {

namespace {

// A block kept among an object's attached values.
template <class Block> class BlockBox : public kit::Object {
public:
    explicit BlockBox(Block block) : block(std::move(block)) {}
    Block block;
};

template <class Block> Block attachedBlock(const kit::Object& object, const char* key) {
    auto box = object.attached(key).objectAs<BlockBox<Block>>();
    return box ? box->block : Block();
}

template <class Block> kit::Value boxed(Block block) {
    if (!block) {
        return kit::Value();
    }
    return kit::Value(std::make_shared<BlockBox<Block>>(std::move(block)));
}

} // namespace

void startTimerDuration(const std::shared_ptr<kit::Object>& object, double duration, std::int64_t times,
                        ActionBlock action, CompleteBlock complete) {
    if (!object) {
        return;
    }
    stopTimer(object);
    // The timer holds its object, as a repeating timer holds its target, until it is invalidated.
    auto timer = kit::Timer::scheduledTimer(
        duration, true, [object](kit::Timer& fired) { timerRepeatAction(object, fired); });
    object->attach(kTimerKey, kit::Value(timer));
    object->attach(kTimesKey, kit::Value(static_cast<unsigned long long>(times)));
    object->attach(kTimerActionBlockKey, boxed(std::move(action)));
    object->attach(kTimerCompleteBlockKey, boxed(std::move(complete)));
}

void stopTimer(const std::shared_ptr<kit::Object>& object) {
    if (!object) {
        return;
    }
    if (auto timer = object->attached(kTimerKey).objectAs<kit::Timer>()) {
        timer->invalidate();
    }
    object->attach(kTimerKey, kit::Value());
    object->attach(kTimesKey, kit::Value());
    object->attach(kTimerActionBlockKey, kit::Value());
    object->attach(kTimerCompleteBlockKey, kit::Value());
}

void timerRepeatAction(const std::shared_ptr<kit::Object>& object, kit::Timer& timer) {
    if (!object) {
        timer.invalidate();
        return;
    }
    auto current = object->attached(kTimerKey).objectAs<kit::Timer>();
    if (current.get() != &timer) {
        // A timer the object no longer runs must not count down its successor.
        timer.invalidate();
        return;
    }
    const auto remaining = static_cast<std::uint64_t>(object->attached(kTimesKey).integerValue());
    if (remaining != 1) {
        const std::uint64_t next = remaining - 1;
        object->attach(kTimesKey, kit::Value(static_cast<unsigned long long>(next)));
        if (auto action = attachedBlock<ActionBlock>(*object, kTimerActionBlockKey)) {
            action(next);
        }
        return;
    }
    if (auto complete = attachedBlock<CompleteBlock>(*object, kTimerCompleteBlockKey)) {
        complete();
    }
    // The end block may have started a new countdown on the object; that one must keep running.
    if (object->attached(kTimerKey).objectAs<kit::Timer>() == current) {
        stopTimer(object);
    }
}

} // namespace pellak::XTTimer
