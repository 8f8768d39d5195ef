/*
 * Appends a tagged line per call to an in-memory log; the two function-local instances share
 * nothing.
 */
#include "kit/services/Analytics.h"

namespace kit {

Analytics& Analytics::analytics() {
    static Analytics instance;
    return instance;
}

Analytics& Analytics::statistics() {
    static Analytics instance;
    return instance;
}

// Both instances are emptied in place, so references to them stay valid.
void Analytics::reset() {
    analytics().clear();
    statistics().clear();
}

void Analytics::clear() {
    log_.clear();
    starts_.clear();
    appVersion_.clear();
}

// The log line carries only the key; starts_ keeps the policy and channel too, and repeated starts
// add up.
void Analytics::start(const Start& start) {
    starts_.push_back(start);
    log_.push_back("start " + start.appKey);
}

void Analytics::updateOnlineConfig() {
    log_.push_back("online config");
}

void Analytics::beginLogPageView(const std::string& page) {
    log_.push_back("begin " + page);
}

void Analytics::endLogPageView(const std::string& page) {
    log_.push_back("end " + page);
}

void Analytics::event(const std::string& name) {
    log_.push_back("event " + name);
}

} // namespace kit
