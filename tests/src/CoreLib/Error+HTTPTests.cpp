/*
 * Checks factories that build errors from a fixed domain, a code and an optional message, and the
 * handler that turns a transport error into a system error and hands it to a callback.
 */
#include "CoreLib/Error+HTTP.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace pellak;

TEST(ErrorHTTPTest, FactoriesKeepDomainCodeAndMessage) {
    const kit::Error request = HTTP::reqeustError(-1, "请求失败");
    EXPECT_EQ(request.domain(), "RequestErrorDoman");
    EXPECT_EQ(request.code(), -1);
    EXPECT_EQ(request.localizedDescription(), "请求失败");

    const kit::Error business = HTTP::bussinessError(0, "用户名或密码错误");
    EXPECT_EQ(business.domain(), "BussinessErrorDoman");
    EXPECT_EQ(business.code(), 0);
    EXPECT_EQ(business.localizedDescription(), "用户名或密码错误");

    // Without a message the user info stays empty, and the description falls back to a general
    // sentence built from the domain and code.
    const kit::Error bare = HTTP::systemError(-1009, std::nullopt);
    EXPECT_EQ(bare.domain(), "SystemErrorDoman");
    EXPECT_TRUE(bare.userInfo().empty());
    EXPECT_EQ(bare.localizedDescription(),
              "The operation couldn’t be completed. (SystemErrorDoman error -1009.)");
}

TEST(ErrorHTTPTest, ForFailedBlockNamesTheTransportFailure) {
    // Three codes have a text of their own; the others here, including the positive 42, share the
    // unknown-error text. The code is repeated inside the message.
    const std::pair<long, const char*> cases[] = {
        {-1000, "地址出错【-1000】"}, {-1011, "服务器出错【-1011】"}, {-1016, "响应数据出错【-1016】"},
        {-1001, "未知错误【-1001】"}, {-1009, "未知错误【-1009】"},   {42, "未知错误【42】"},
    };
    for (const auto& [code, description] : cases) {
        std::vector<kit::Error> received;
        // The transport error has a description of its own, "x", which must be replaced by the
        // handler's text while the code is kept.
        const kit::Error transport("NSURLErrorDomain", code,
                                   kit::Dictionary{{"NSLocalizedDescription", kit::Value("x")}});
        HTTP::forFailedBlock(transport, [&](const kit::Error& e) { received.push_back(e); });
        ASSERT_EQ(received.size(), 1u) << code;
        EXPECT_EQ(received[0].domain(), "SystemErrorDoman");
        EXPECT_EQ(received[0].code(), code);
        EXPECT_EQ(received[0].localizedDescription(), description);
    }
}

TEST(ErrorHTTPTest, ACancelledExchangeOrAMissingBlockCallsNothing) {
    int calls = 0;
    // In this domain -999 means that the request was cancelled, which is not reported as a
    // failure.
    HTTP::forFailedBlock(kit::Error("NSURLErrorDomain", -999), [&](const kit::Error&) { ++calls; });
    EXPECT_EQ(calls, 0);
    // The code -1000 would be reported, so this reaches the point where the callback is used; the
    // test passes if the call returns.
    HTTP::forFailedBlock(kit::Error("NSURLErrorDomain", -1000), nullptr);
}

} // namespace
