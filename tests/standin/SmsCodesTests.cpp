// The SMS codes: a phone gets one a minute and five an hour whatever they are for, and one source
// twenty an hour whatever phones they go to, on the REST road and on the forgotten-password page
// alike; a code is spent by five wrong answers on any road that checks it, guesses sent at once
// included, and then not even the right one passes; it is good for ten minutes and for one use.
// Every refusal says why in Chinese.

#include "StandInClient.h"

#include "support/StandIn.h"

#include "standin/src/Crypto.h"
#include "standin/src/SmsCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace standin::testing;
using standin::Family;

class SmsCodesTest : public kit::testing::StandInTest {
protected:
    Client client{standIn};

    json sendCode(const std::string& phone, const std::string& type) {
        return client
            .rest("rest/user/sendSmsShortCode", {{"tel", phone}, {"smsType", type}, {"schoolId", "10"}})
            .value;
    }
    json checkCode(const std::string& phone, const std::string& code) {
        return client.rest("rest/user/validSmsCode", {{"tel", phone}, {"smsCode", code}}).value;
    }
    // The outcome the forgotten-password page's redirect names.
    std::string pageOutcome(const std::string& path, const Fields& form) {
        const Answer answer = client.post(Family::Page, path, form);
        EXPECT_EQ(answer.status, 303) << answer.body;
        const std::string location = answer.header("Location");
        const auto done = location.find("done=");
        return done == std::string::npos ? location : location.substr(done + 5);
    }
    std::string resetWith(const std::string& phone, const std::string& code) {
        return pageOutcome(
            "/password/reset",
            {{"tel", phone}, {"code", code}, {"password", "newpass88"}, {"confirm", "newpass88"}});
    }
    std::string shownFor(const std::string& phone, const std::string& outcome) {
        return client.get(Family::Page, "/password/reset.html?tel=" + phone + "&done=" + outcome).body;
    }
    static std::string wrongFor(const std::string& code) { return code == "111111" ? "222222" : "111111"; }
    std::size_t codesLogged(const std::string& phone) {
        std::size_t count = 0;
        for (const auto& line : standInLog()) {
            count += line.starts_with("SMS to " + phone) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(SmsCodesTest, APhoneGetsOneCodeAMinuteAndFiveAnHourOnEveryRoad) {
    const std::string phone = "13800000001";
    ASSERT_EQ(sendCode(phone, "UPDATE_TEL").value("result", 0), 1);
    // Sooner than a minute: refused with the reason, on the REST road and on the page, for any purpose.
    const json soon = sendCode(phone, "UPDATE_TEL");
    EXPECT_EQ(soon.value("result", 1), 0);
    EXPECT_EQ(soon.value("msg", ""), "验证码发送过于频繁，请1分钟后再试");
    EXPECT_EQ(pageOutcome("/password/code", {{"tel", phone}}), "soon");
    EXPECT_NE(shownFor(phone, "soon").find("验证码发送过于频繁，请1分钟后再试"), std::string::npos);
    EXPECT_EQ(codesLogged(phone), 1u);
    // Another phone is not held back by this one.
    EXPECT_EQ(sendCode("13800000002", "RESET_PASSWORD").value("result", 0), 1);

    for (int sent = 2; sent <= 5; ++sent) {
        clock().advance(61);
        if (sent % 2 == 0) {
            EXPECT_EQ(pageOutcome("/password/code", {{"tel", phone}}), "sent") << sent;
        } else {
            EXPECT_EQ(sendCode(phone, "UPDATE_TEL").value("result", 0), 1) << sent;
        }
    }
    // The sixth within the hour.
    clock().advance(61);
    const json many = sendCode(phone, "UPDATE_TEL");
    EXPECT_EQ(many.value("msg", ""), "该手机号获取验证码次数过多，请1小时后再试");
    EXPECT_EQ(pageOutcome("/password/code", {{"tel", phone}}), "many");
    EXPECT_NE(shownFor(phone, "many").find("该手机号获取验证码次数过多"), std::string::npos);
    EXPECT_EQ(codesLogged(phone), 5u);
    // An hour after the first, one more.
    clock().advance(60 * 60 - 4 * 61);
    EXPECT_EQ(sendCode(phone, "UPDATE_TEL").value("result", 0), 1);
    EXPECT_EQ(codesLogged(phone), 6u);
}

TEST_F(SmsCodesTest, FiveWrongAnswersSpendTheCodeOnTheRestRoadAndTheRegistration) {
    const std::string phone = "13700000009";
    ASSERT_EQ(sendCode(phone, "REGIST").value("result", 0), 1);
    const std::string code = standIn.smsCode(phone).value_or("");
    ASSERT_EQ(code.size(), 6u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(checkCode(phone, wrongFor(code)).value("msg", ""), "验证码错误或已过期") << i;
    }
    // The right one still passes, and counts nothing.
    EXPECT_EQ(checkCode(phone, code).value("result", 0), 1);
    EXPECT_EQ(checkCode(phone, wrongFor(code)).value("msg", ""), "验证码错误次数过多，请重新获取");
    EXPECT_EQ(checkCode(phone, code).value("msg", ""), "验证码错误次数过多，请重新获取");
    const std::string token = client.token();
    auto regist = [&](const std::string& typed) {
        return decrypted(client.route("user/identification/regist",
                                      {{"schoolId", "10"},
                                       {"account", phone},
                                       {"password", standin::crypto::md5Hex("mima2026")},
                                       {"code", typed},
                                       {"version", "1.4.1"},
                                       {"nickname", "新同学"}},
                                      token));
    };
    EXPECT_NE(regist(code).value("error", 0), 0);
    // A new code starts afresh.
    clock().advance(61);
    ASSERT_EQ(sendCode(phone, "REGIST").value("result", 0), 1);
    const std::string fresh = standIn.smsCode(phone).value_or("");
    EXPECT_EQ(checkCode(phone, fresh).value("result", 0), 1);
    EXPECT_EQ(regist(fresh).value("error", -1), 0);
}

TEST_F(SmsCodesTest, FiveWrongAnswersSpendAResetCodeEvenSentAtOnce) {
    const std::string phone = "13800000001";
    ASSERT_EQ(pageOutcome("/password/code", {{"tel", phone}}), "sent");
    const std::string code = standIn.smsCode(phone).value_or("");
    ASSERT_EQ(code.size(), 6u);
    // Sixteen guessers at once: each guess counts.
    std::vector<std::thread> guessers;
    std::vector<std::string> outcomes(16);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        guessers.emplace_back([&, i] { outcomes[i] = resetWith(phone, wrongFor(code)); });
    }
    for (auto& guesser : guessers) {
        guesser.join();
    }
    for (const auto& outcome : outcomes) {
        EXPECT_TRUE(outcome == "code" || outcome == "tries") << outcome;
    }
    EXPECT_EQ(resetWith(phone, code), "tries");
    EXPECT_NE(shownFor(phone, "tries").find("验证码错误次数过多，请重新获取"), std::string::npos);
    EXPECT_EQ(client.login(phone, "xuesheng123", client.token()).value("error", -1), 0);
    EXPECT_NE(client.login(phone, "newpass88", client.token()).value("error", 0), 0);

    // A new code resets.
    clock().advance(61);
    ASSERT_EQ(pageOutcome("/password/code", {{"tel", phone}}), "sent");
    EXPECT_EQ(resetWith(phone, standIn.smsCode(phone).value_or("")).find("password/done.html") !=
                  std::string::npos,
              true);
    EXPECT_EQ(client.login(phone, "newpass88", client.token()).value("error", -1), 0);
}

TEST_F(SmsCodesTest, ACodeIsGoodForTenMinutesAndOneUse) {
    auto regist = [&](const std::string& phone, const std::string& typed) {
        return decrypted(client.route("user/identification/regist",
                                      {{"schoolId", "10"},
                                       {"account", phone},
                                       {"password", standin::crypto::md5Hex("mima2026")},
                                       {"code", typed},
                                       {"version", "1.4.1"},
                                       {"nickname", "新同学"}},
                                      client.token()));
    };
    // Two hours old: the check and the registration both refuse it.
    const std::string old = "13700000011";
    ASSERT_EQ(sendCode(old, "REGIST").value("result", 0), 1);
    const std::string oldCode = standIn.smsCode(old).value_or("");
    clock().advance(2 * 60 * 60);
    EXPECT_EQ(checkCode(old, oldCode).value("msg", ""), "验证码错误或已过期");
    EXPECT_NE(regist(old, oldCode).value("error", 0), 0);

    // Nine minutes old: checked twice (the registration's first step may be taken again), then
    // used by the registration, after which it passes nowhere.
    const std::string phone = "13700000012";
    ASSERT_EQ(sendCode(phone, "REGIST").value("result", 0), 1);
    const std::string code = standIn.smsCode(phone).value_or("");
    clock().advance(9 * 60);
    EXPECT_EQ(checkCode(phone, code).value("result", 0), 1);
    EXPECT_EQ(checkCode(phone, code).value("result", 0), 1);
    EXPECT_EQ(regist(phone, code).value("error", -1), 0);
    EXPECT_EQ(checkCode(phone, code).value("msg", ""), "验证码错误或已过期");

    // A phone change uses its code: another user cannot move to the number with it after.
    const std::string target = "13700000013";
    ASSERT_EQ(sendCode(target, "UPDATE_TEL").value("result", 0), 1);
    const std::string moveCode = standIn.smsCode(target).value_or("");
    auto move = [&](const std::string& account, const std::string& password, const std::string& userId) {
        const std::string token = client.token();
        EXPECT_EQ(client.login(account, password, token).value("error", -1), 0);
        return client
            .rest(
                "rest/user/updateTel",
                {{"userId", userId}, {"newTel", target}, {"smsValidCode", moveCode}, {"password", password}},
                token)
            .value;
    };
    EXPECT_EQ(move("13800000001", "xuesheng123", "1").value("result", 0), 1);
    EXPECT_EQ(move("13800000004", "xuesheng456", "4").value("msg", ""), "验证码错误或已过期");
    EXPECT_EQ(client.login(target, "xuesheng123", client.token()).value("error", -1), 0);
    // And a code eleven minutes old moves nothing.
    const std::string late = "13700000014";
    ASSERT_EQ(sendCode(late, "UPDATE_TEL").value("result", 0), 1);
    const std::string lateCode = standIn.smsCode(late).value_or("");
    clock().advance(11 * 60);
    const std::string token = client.token();
    ASSERT_EQ(client.login("13800000004", "xuesheng456", token).value("error", -1), 0);
    EXPECT_EQ(
        client
            .rest(
                "rest/user/updateTel",
                {{"userId", "4"}, {"newTel", late}, {"smsValidCode", lateCode}, {"password", "xuesheng456"}},
                token)
            .value.value("msg", ""),
        "验证码错误或已过期");
}

// The limits count what was sent, whatever became of the codes: a code used by a reset, a phone
// change or a registration goes on counting against its phone and its source.
TEST_F(SmsCodesTest, ACodeUsedGoesOnCountingAgainstThePhoneAndTheSource) {
    const std::string first = "13800000001";
    // Asked, reset with and asked again, thirty times in a row: one code goes out.
    std::string code;
    for (int round = 0; round < 30; ++round) {
        EXPECT_EQ(pageOutcome("/password/code", {{"tel", first}}), round == 0 ? "sent" : "soon") << round;
        code = standIn.smsCode(first).value_or("");
        const std::string reset = resetWith(first, code);
        EXPECT_EQ(reset.find("password/done.html") != std::string::npos, round == 0) << round << " " << reset;
    }
    EXPECT_EQ(codesLogged(first), 1u);
    EXPECT_EQ(resetWith(first, code), "expired");

    // A minute apart, every seeded phone asks and resets: each gets five in the hour, and the one
    // source twenty in all.
    const std::vector<std::string> phones = {first, "13800000002", "13800000003", "13800000004",
                                             "13800000006"};
    for (int round = 0; round < 6; ++round) {
        clock().advance(61);
        for (const auto& phone : phones) {
            if (pageOutcome("/password/code", {{"tel", phone}}) == "sent") {
                resetWith(phone, standIn.smsCode(phone).value_or(""));
            }
        }
    }
    std::size_t sent = 0;
    for (const auto& phone : phones) {
        EXPECT_LE(codesLogged(phone), static_cast<std::size_t>(standin::kSmsCodesPerHour)) << phone;
        sent += codesLogged(phone);
    }
    EXPECT_EQ(sent, static_cast<std::size_t>(standin::kSmsCodesPerSourceHour));
    EXPECT_EQ(sendCode("13700000031", "REGIST").value("msg", ""), "获取验证码过于频繁，请1小时后再试");
}

TEST_F(SmsCodesTest, ACodeUsedByARegistrationOrAPhoneChangeStillHoldsThePhoneBackAMinute) {
    // Registered with its code, the phone gets no other code within the minute.
    const std::string joined = "13700000032";
    ASSERT_EQ(sendCode(joined, "REGIST").value("result", 0), 1);
    const json registered = decrypted(client.route("user/identification/regist",
                                                   {{"schoolId", "10"},
                                                    {"account", joined},
                                                    {"password", standin::crypto::md5Hex("mima2026")},
                                                    {"code", standIn.smsCode(joined).value_or("")},
                                                    {"version", "1.4.1"},
                                                    {"nickname", "新同学"}},
                                                   client.token()));
    ASSERT_EQ(registered.value("error", -1), 0);
    EXPECT_EQ(sendCode(joined, "UPDATE_TEL").value("msg", ""), "验证码发送过于频繁，请1分钟后再试");

    // Moved to with its code, the same.
    const std::string moved = "13700000033";
    ASSERT_EQ(sendCode(moved, "UPDATE_TEL").value("result", 0), 1);
    const std::string token = client.token();
    ASSERT_EQ(client.login("13800000004", "xuesheng456", token).value("error", -1), 0);
    ASSERT_EQ(client
                  .rest("rest/user/updateTel",
                        {{"userId", "4"},
                         {"newTel", moved},
                         {"smsValidCode", standIn.smsCode(moved).value_or("")},
                         {"password", "xuesheng456"}},
                        token)
                  .value.value("result", 0),
              1);
    EXPECT_EQ(sendCode(moved, "RESET_PASSWORD").value("msg", ""), "验证码发送过于频繁，请1分钟后再试");
    EXPECT_EQ(codesLogged(joined) + codesLogged(moved), 2u);
}

TEST_F(SmsCodesTest, OneSourceGetsTwentyCodesAnHourWhateverPhonesTheyGoTo) {
    // Eighty numbers at once from one address: twenty codes go out.
    int sent = 0;
    for (int i = 0; i < 80; ++i) {
        const json reply = sendCode("1370000" + std::to_string(1000 + i), "REGIST");
        if (reply.value("result", 0) == 1) {
            ++sent;
        } else {
            EXPECT_EQ(reply.value("msg", ""), "获取验证码过于频繁，请1小时后再试") << i;
        }
    }
    EXPECT_EQ(sent, standin::kSmsCodesPerSourceHour);
    // The forgotten-password page counts to the same source, and says why.
    EXPECT_EQ(pageOutcome("/password/code", {{"tel", "13800000001"}}), "busy");
    EXPECT_NE(shownFor("13800000001", "busy").find("获取验证码过于频繁"), std::string::npos);
    EXPECT_EQ(codesLogged("13800000001"), 0u);
    // An hour later, more.
    clock().advance(60 * 60);
    EXPECT_EQ(sendCode("13700009999", "REGIST").value("result", 0), 1);
}

} // namespace
