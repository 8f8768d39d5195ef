#pragma once
// kit::testing::StandInTest: the fixture of tests that talk to the stand-in servers:
// kit::testing::Test, plus the stand-in started in-process on free loopback ports with a fresh
// state folder in the test's sandbox, and the settings pointed at it (every server address and
// the reply key) through kit::Settings::override. At the end running exchanges are cancelled and
// the servers stop before the sandbox goes.
//
// restartStandIn(keep) stops the servers and starts them again on the same state folder: with
// keep, what was written survives; without, the seed comes back.

#include "support/TestServer.h"

#include "standin/src/StandIn.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kit::testing {

class StandInTest : public Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void restartStandIn(bool keep);
    const std::filesystem::path& standInState() const { return standInState_; }
    // The stand-in's log lines so far (requests and SMS codes).
    std::vector<std::string> standInLog() const;

    standin::StandIn standIn;

private:
    void startStandIn(bool keep);

    std::filesystem::path standInState_;
    struct Log;
    std::shared_ptr<Log> log_;
};

} // namespace kit::testing
