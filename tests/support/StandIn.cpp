#include "support/StandIn.h"

#include "kit/foundation/Settings.h"

#include <mutex>

namespace kit::testing {

struct StandInTest::Log {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

void StandInTest::SetUp() {
    Test::SetUp();
    resetNetworkState();
    standInState_ = home() / "standin";
    log_ = std::make_shared<Log>();
    startStandIn(false);
}

void StandInTest::TearDown() {
    cancelNetworkWork();
    standIn.stop();
    Test::TearDown();
    resetNetworkState();
}

void StandInTest::restartStandIn(bool keep) {
    cancelNetworkWork();
    standIn.stop();
    startStandIn(keep);
}

void StandInTest::startStandIn(bool keep) {
    standin::StandIn::Options options;
    options.stateFolder = standInState_;
    options.keep = keep;
    // Held weakly because log_ is declared after standIn and so destroyed before it; a line logged
    // that late is dropped.
    std::weak_ptr<Log> weak = log_;
    options.log = [weak](const std::string& line) {
        if (auto log = weak.lock()) {
            std::lock_guard lock(log->mutex);
            log->lines.push_back(line);
        }
    };
    // The servers reckon the date as the app does: by this test's manual clock.
    options.now = [clock = &clock()] { return clock->now(); };
    std::string error;
    ASSERT_TRUE(standIn.start(options, &error)) << error;
    // Follows the start, which settles the addresses, and is repeated on a restart.
    for (const auto& [key, value] : standIn.settings()) {
        kit::Settings::override(key, kit::Value(value));
    }
}

std::vector<std::string> StandInTest::standInLog() const {
    std::lock_guard lock(log_->mutex);
    return log_->lines;
}

} // namespace kit::testing
