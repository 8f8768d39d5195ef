// What the desktop's launcher hands on of the addresses the app opens: web addresses with a host
// and telephone numbers to call or to write to, as given (bytes beyond ASCII percent-encoded); nothing else,
// since pages and servers choose them. The launch itself is the window test's.

#include "kit/host/Launcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using kit::host::launchableAddress;

TEST(HostLauncher, WebAddressesAndTelephoneNumbersAreHandedOnAsGiven) {
    for (const std::string url :
         {"http://pages.example/a?b=1&c=2#d", "https://example.org", "HTTPS://Example.org/",
          "http://127.0.0.1:8080/x", "http://user@host.example/", "tel:10086", "tel:+86-138-0000-0001",
          "sms:13800000001", "sms:+86-138-0000-0001"}) {
        EXPECT_EQ(launchableAddress(url), url);
    }
    // A number reaches the phone application in one form.
    EXPECT_EQ(launchableAddress("TEL:*123#"), "tel:*123#");
    EXPECT_EQ(launchableAddress("tel://10086"), "tel:10086");
    EXPECT_EQ(launchableAddress("SMS:10086"), "sms:10086");
    EXPECT_EQ(launchableAddress("sms://10086"), "sms:10086");
    // A page's address in plain Chinese reaches the browser percent-encoded.
    EXPECT_EQ(launchableAddress("http://pages.example/搜索"), "http://pages.example/%E6%90%9C%E7%B4%A2");
}

TEST(HostLauncher, OtherAddressesAreNotHandedOn) {
    const std::vector<std::string> refused = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "mailto:a@b.example",
        "ostrel://open?type=in",
        "http://",
        "http:///path",
        "http://user@/x",
        "http://:80/",
        "http//pages.example/",
        "http://pages.example/a b",
        "http://pages.example/\n--flag",
        std::string("http://pages.example/\0x", 23),
        "http://pages.example/\x7f",
        "http:\\\\pages.example\\",
        "tel:",
        "tel:+",
        "tel://",
        "tel:///10086",
        "tel:10086;ext=<script>",
        "tel:1 0",
        // A message's number is held to the same form: no body, no other recipient's address.
        "sms:",
        "sms://",
        "sms:10086?body=hi",
        "sms:10086;ext=<script>",
        "sms:1 0",
        "sms:a@b.example",
        "sms:\n10086",
        "https://pages.example/" + std::string(kit::host::kMaximumLength, 'a'),
        // Short enough as given, too long once encoded.
        "https://pages.example/" +
            [] {
                std::string s;
                for (int i = 0; i < 2000; ++i) {
                    s += "字";
                }
                return s;
            }(),
    };
    for (const auto& url : refused) {
        EXPECT_EQ(launchableAddress(url), std::nullopt) << url.substr(0, 60);
    }
}

} // namespace
