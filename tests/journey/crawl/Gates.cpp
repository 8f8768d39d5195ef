// The people the gates stop: a student not certified, a student not bound to the school's records.
// Their walk meets every gate's alert in its words, and each alert closes on Escape (the walk's
// check of every alert and of what a tap lays over the screen).

#include "Crawl.h"

#include <string>
#include <vector>

namespace pellak::testing::crawl {

// How far a gated person's walk goes: the gates stand on the tabs' own screens and one tap further.
constexpr std::size_t kGatedDepth = 1;

void walkGated(const Run& run, const std::vector<std::string>& gates) {
    Crawl::Options options{kGatedDepth, false, run.me, false};
    options.coverage = false;
    options.gates = gates;
    Crawl(run.role, run.startAnew, run.servers, options).walk();
}

// The gates' words the screen shows after a tap: an alert's, or a dialog's drawn over the screen.
void Crawl::noteGates(const Sight& after) {
    for (const auto& gate : options_.gates) {
        bool shown =
            after.alert && ((after.alert->title && after.alert->title->find(gate) != std::string::npos) ||
                            (after.alert->message && after.alert->message->find(gate) != std::string::npos));
        for (const auto& text : after.texts) {
            shown = shown || text.find(gate) != std::string::npos;
        }
        if (shown) {
            gatesMet_.insert(gate);
        }
    }
}

void Crawl::checkGatesMet() {
    for (const auto& gate : options_.gates) {
        if (!gatesMet_.contains(gate)) {
            fail({}, "no step of the walk met the gate that says \"" + gate + "\"");
        }
    }
}

} // namespace pellak::testing::crawl
