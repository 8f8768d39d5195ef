#pragma once
// Signing a seeded person in through the stand-in as the login screen does: the API's login
// call, waited for until it answered. A refusal or a failure of the network fails the test.
// What the answer set off (the pushes' first ask, a screen's reload) is left to the caller:
// kit::testing::runUntilIdle() after it where the test wants it settled.
//
//   ASSERT_NO_FATAL_FAILURE(pellak::testing::signIn(*sender, pellak::testing::kOfficer));

#include "kit/testing/Fixture.h"
#include "src/net/Object+PortAPI.h"

#include <gtest/gtest.h>

#include <string>

namespace pellak::testing {

// A person of the stand-in's seed, as typed on the login screen.
struct SeededPerson {
    const char* phone;
    const char* password;
};

inline constexpr SeededPerson kStudent{"13800000001", "xuesheng123"};
inline constexpr SeededPerson kTeacher{"13800000002", "jiaoshi123"};
inline constexpr SeededPerson kOfficer{"13800000003", "ganbu123"};

inline void signIn(kit::Object& sender, const SeededPerson& who) {
    bool done = false;
    PortAPI::login(
        sender, std::string(who.phone), std::string(who.password), [&] { done = true; },
        [&](const PortAPI::Failure& failure) {
            ADD_FAILURE() << who.phone << " could not sign in: " << failure.text();
            done = true;
        });
    ASSERT_TRUE(kit::testing::runUntil([&] { return done; }, 20))
        << who.phone << " had no answer to the login";
}

// The same from an object of its own, where the test has no sender of its calls.
inline void signIn(const SeededPerson& who) {
    const auto sender = kit::create<kit::Object>();
    signIn(*sender, who);
}

} // namespace pellak::testing
