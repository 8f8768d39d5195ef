/*
 * Keeps the one first responder of the process and passes unhandled touches along nextResponder. A
 * responder taking over first makes the current one give way, and either can refuse. The slot is a
 * weak reference, so a destroyed responder simply stops being first.
 */
#include "kit/ui/Responder.h"

#include "kit/foundation/MainThread.h"
#include "kit/ui/View.h"
#include "kit/ui/internal/ForcedResign.h"

namespace kit {

namespace {
std::weak_ptr<Responder> gFirstResponder;
// A count and not a flag, so nested ForcedResign scopes stay in force until the outermost ends.
int gForcingResign = 0;
} // namespace

bool Responder::isForcingResign() {
    return gForcingResign > 0;
}

namespace detail {
ForcedResign::ForcedResign() {
    ++gForcingResign;
}
ForcedResign::~ForcedResign() {
    --gForcingResign;
}
} // namespace detail

Point Touch::locationIn(const std::shared_ptr<View>& view) const {
    // Without a view the point stays in window coordinates.
    return view ? view->convertPointFrom(locationInWindow, nullptr) : locationInWindow;
}

std::shared_ptr<Responder> Responder::currentFirstResponder() {
    return gFirstResponder.lock();
}

bool Responder::isFirstResponder() const {
    return gFirstResponder.lock().get() == this;
}

bool Responder::becomeFirstResponder() {
    KIT_DCHECK_MAIN_THREAD();
    if (isFirstResponder()) {
        return true;
    }
    if (!canBecomeFirstResponder()) {
        return false;
    }
    if (auto current = gFirstResponder.lock()) {
        // A refusal ends the attempt with the current responder still in place.
        if (!current->canResignFirstResponder() || !current->resignFirstResponder()) {
            return false;
        }
    }
    // Needs this object to be owned by a shared_ptr already.
    gFirstResponder = std::static_pointer_cast<Responder>(shared_from_this());
    didBecomeFirstResponder();
    return true;
}

bool Responder::resignFirstResponder() {
    KIT_DCHECK_MAIN_THREAD();
    if (!isFirstResponder()) {
        // Not being first counts as success, so callers may resign without checking.
        return true;
    }
    if (!canResignFirstResponder()) {
        return false;
    }
    // Cleared before the hook, which therefore sees isFirstResponder() as false.
    gFirstResponder.reset();
    didResignFirstResponder();
    return true;
}

void Responder::touchesBegan(const std::vector<Touch>& touches) {
    if (auto next = nextResponder()) {
        next->touchesBegan(touches);
    }
}

void Responder::touchesMoved(const std::vector<Touch>& touches) {
    if (auto next = nextResponder()) {
        next->touchesMoved(touches);
    }
}

void Responder::touchesEnded(const std::vector<Touch>& touches) {
    if (auto next = nextResponder()) {
        next->touchesEnded(touches);
    }
}

void Responder::touchesCancelled(const std::vector<Touch>& touches) {
    if (auto next = nextResponder()) {
        next->touchesCancelled(touches);
    }
}

} // namespace kit
