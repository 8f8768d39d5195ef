/*
 * Checks how a bridge address becomes a decision and how its text is decoded, with no screen or
 * web engine involved. decideBridge takes a command table, an address, a page code and a flag, and
 * answers whether the address loads and which handlers run with which arguments. One list of rows
 * feeds two tests, with the flag true and then false, so a new row must hold for both. A further
 * test feeds it odd and very long texts, and the last two cover the BridgeText decoders and the
 * repair of address arguments.
 */
#include "web/BridgeCommands.h"
#include "web/BridgeText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace pellak;

namespace {

// One navigation and what the bridge makes of it. An empty handler list with load false is a
// refused command that runs nothing.
struct BridgeCase {
    BridgeTable table;
    std::string address;
    // Code 1 turns commands into a single gotoLoginPage call, except updateTitleName; even
    // iosPayPassword under L, refused at code 0, goes to login. Code 3 makes iossend a command
    // under S, while at code 0 the same address is an ordinary load.
    long pageCode;
    bool load;
    // Compared in order and in full: saveNewStudyNumber/a/b/1 expects the save and then
    // closeWebCon, while a last part of 0 expects the save alone.
    std::vector<BridgeCall> calls;
};

constexpr BridgeTable S = BridgeTable::ServerPages;
constexpr BridgeTable L = BridgeTable::LocalPages;

// Keeps apart the two ways a handler receives data. CheekPicDetail--a.jpg|b.jpg--1 uses both, with
// 1 in args and the two pictures in list, whereas openYuanShenPage--rank--7 puts rank and 7 in
// list and leaves args empty.
BridgeCall call(std::string handler, std::vector<std::string> args = {}, std::vector<std::string> list = {}) {
    return {std::move(handler), std::move(args), std::move(list)};
}

const std::vector<BridgeCase>& cases() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid in both tests. Many commands appear with the right number of parts and again with one
    // missing or extra: showOtherUser--42 gives one call, showOtherUser--42--43 none.
    static const std::vector<BridgeCase> table = {
        // Prefix commands of server pages, in table order.
        {S,
         "ios://CheekPicDetail--a.jpg|b.jpg--1",
         0,
         false,
         {call("cheekPicDetail", {"1"}, {"a.jpg", "b.jpg"})}},
        {S, "ios://CheekPicDetail--a.jpg|b.jpg", 0, false, {}},
        {S, "ios://CheekPicDetailx--a.jpg--1", 0, false, {}},
        {S, "ios://showOtherUser--42", 0, false, {call("showOtherUser", {"42"})}},
        {S, "ios://showOtherUser--42--43", 0, false, {}},
        {S, "ios://savaImg--img.host/a.jpg", 0, false, {call("saveImageToLoacl", {"img.host/a.jpg"})}},
        {S, "ios://gobackWithNumber-3", 0, false, {call("gobackWithNumber", {"3"})}},
        {S, "ios://gobackWithNumber", 0, false, {}},
        {S, "ios://signin", 0, false, {call("zbarScan")}},
        {S, "ios://goBackAndRefresh", 0, false, {call("goBackAndRefresh")}},
        {S,
         "ios://openNewWebView--http//own.host/a.html?x=1",
         0,
         false,
         {call("openNewWebView", {"http//own.host/a.html?x=1"})}},
        {S, "ios://openNewWebView", 0, false, {}},
        {S, "ios://openBrowser--http//own.host/", 0, false, {call("openBrowser", {"http//own.host/"})}},
        {S,
         "ios://openYuanShenPageWithTitle--rank--7--排行",
         0,
         false,
         {call("openYuanShenPageWithTitle", {}, {"rank", "7", "排行"})}},
        {S, "ios://openYuanShenPage--rank--7", 0, false, {call("openYuanShenPage", {}, {"rank", "7"})}},
        {S, "ios://openYuanShenPage--rank", 0, false, {call("openYuanShenPage", {}, {"rank"})}},
        {S,
         "iossend://x-http//p.host/a.png-小明",
         3,
         false,
         {call("sendMessagePage", {"http//p.host/a.png", "小明"})}},
        {S, "iossend://x-http//p.host/a.png-小明", 0, true, {}},
        {S, "iossend://x-only", 3, false, {}},
        {S,
         "iosouturl://x-http//www.example.com/",
         0,
         false,
         {call("outNetURL", {"http//www.example.com/"})}},
        {S, "iosouturl://nothing", 0, false, {}},
        {S, "ios://shareIOS/dGl0bGU=", 0, false, {call("shareIOS", {"dGl0bGU="})}},
        {S,
         "ios://AliPayIOS--1.00||9||2||http://own.host/r",
         0,
         false,
         {call("AliPayIOS", {"1.00||9||2||http://own.host/r"})}},
        {S,
         "ios://iosAlipyShare--3||4||http://own.host/o",
         0,
         false,
         {call("alipyShare", {"3||4||http://own.host/o"})}},
        {S, "ios://iosPayPassword", 0, false, {call("alipyPayPassword")}},
        // Generic commands by number of parts.
        {S, "ios://gotoLoginPage", 0, false, {call("gotoLoginPage")}},
        {S, "ios://reloadWebView", 0, false, {call("reloadWebView")}},
        {S, "ios://reloadWebView/", 0, false, {}},
        {S, "ios://updateTitleName/%E6%A0%87%E9%A2%98", 0, false, {call("updateTitleName", {"标题"})}},
        {S, "ios://telSucceed/13800000000", 0, false, {call("telSucceed", {"13800000000"})}},
        {S, "ios://gotoMainPage/13800000000", 0, false, {}},
        {S,
         "ios://gotoMainPage/13800000000/secret",
         0,
         false,
         {call("gotoMainPage", {"13800000000", "secret"})}},
        {S,
         "ios://saveNewStudyNumber/a/b/1",
         0,
         false,
         {call("saveNewStudyNumber", {"a", "b"}), call("closeWebCon")}},
        {S, "ios://saveNewStudyNumber/a/b/0", 0, false, {call("saveNewStudyNumber", {"a", "b"})}},
        {S, "ios://saveOldStudyNumber/a/b", 0, false, {call("saveOldStudyNumber", {"a", "b"})}},
        {S, "ios://closeNav/a/b", 0, false, {call("closeNav", {"a", "b"})}},
        {S, "ios://closeNav/a", 0, false, {}},
        {S, "ios://copyTelAndName/a/b", 0, false, {call("copyTelAndName", {"a", "b"})}},
        {S, "ios://zhuru", 0, false, {call("zhuru")}},
        {S, "ios://createRefrechButton", 0, false, {call("createRefrechButton")}},
        {S, "ios://checkBlackName", 0, false, {}},
        {S, "ios://noSuchCommand", 0, false, {}},
        // Page code 1 sends everything but the title to login.
        {S, "ios://reloadWebView", 1, false, {call("gotoLoginPage")}},
        {S, "ios://updateTitleName/t", 1, false, {call("updateTitleName", {"t"})}},
        // Anything else loads.
        {S, "http://own.host/page.html", 0, true, {}},
        {S, "file:///pages/index.html", 0, true, {}},
        // Local pages' table.
        {L, "ios://showOtherUser--42", 0, false, {}},
        {L, "ios://signin", 0, false, {}},
        {L, "ios://iosPayPassword", 0, false, {}},
        {L, "ios://iosPayPassword", 1, false, {call("gotoLoginPage")}},
        {L, "ios://updateUserInfo", 0, false, {call("updateUserInfo")}},
        {L, "ios://updateUserInfo/anything", 0, false, {call("updateUserInfo")}},
        {L, "ios://gobackWithNumber-2", 0, false, {call("gobackWithNumber", {"2"})}},
        {L, "iossend://x-a-b", 3, true, {}},
        {L, "ios://closeNav/a/b", 0, false, {}},
        {L, "ios://zhuru", 0, false, {}},
        {L, "ios://showOrHiddenNavRight/1/77", 0, false, {call("showOrHiddenNavRight", {"1", "77"})}},
        {L, "ios://showOrHiddenNavRight/1", 0, false, {}},
        {L, "ios://checkBlackName", 0, false, {call("checkBlackName")}},
        {L, "ios://loadUrl/page.html", 0, false, {call("loadUrl", {"page.html"})}},
        {L, "ios://showNav", 1, false, {call("gotoLoginPage")}},
        {L, "ios://shareIOS/dGl0bGU=", 0, false, {call("shareIOS", {"dGl0bGU="})}},
    };
    return table;
}

TEST(BridgeCommandsTest, EveryCommandOfBothTables) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.address + " on page " + std::to_string(c.pageCode));
        BridgeDecision decision = decideBridge(c.table, c.address, c.pageCode, true);
        EXPECT_EQ(decision.load, c.load);
        EXPECT_EQ(decision.calls, c.calls);
        EXPECT_EQ(decision.command, !c.load);
    }
}

TEST(BridgeCommandsTest, UntrustedPagesRunNoCommandButStillLoadOrdinaryAddresses) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.address);
        BridgeDecision decision = decideBridge(c.table, c.address, c.pageCode, false);
        EXPECT_EQ(decision.load, c.load);
        EXPECT_TRUE(decision.calls.empty());
    }
}

TEST(BridgeCommandsTest, HostileCommandTexts) {
    const std::string huge(1 << 20, 'a');
    // Keeps just the number of calls, so a row tells refused from accepted but not which handler
    // ran; exact arguments are checked through cases().
    struct Hostile {
        std::string address;
        bool load;
        std::size_t calls;
    };
    // The reloadWebView row passes a length because a plain literal would end at its NUL: 19
    // characters of command, the NUL and the x make 21. Cut at the NUL it would be the ordinary
    // command, which runs, and the row would fail.
    const Hostile hostile[] = {
        {"ios://CheekPicDetail", false, 0},          // shorter than its cut
        {"ios://CheekPicDetail----", false, 1},      // empty pictures: the handler skips them
        {"ios://CheekPicDetail--a--1--2", false, 0}, // an extra separator
        {"ios://showOtherUser--", false, 1},         // an empty user id is an argument
        {"ios://openYuanShenPage", false, 0},        // no data at all
        {"ios://updateTitleName/%E6%A0", false, 0},  // a cut-off escape
        {"ios://updateTitleName/%zz", false, 0},     // not an escape
        {"ios://updateTitleName/a%00b", false, 0},   // an escaped NUL
        {std::string("ios://reloadWebView\0x", 21), false, 0},
        {"http://own.host/%zz", true, 0}, // other addresses load as written
        {"ios://updateTitleName/" + huge, false, 1},
        {"ios://CheekPicDetail--" + huge + "--1", false, 1},
        {"ios://" + std::string(100000, '/'), false, 0},
        {"iosouturl://x-" + huge, false, 1},
        {"", true, 0},
    };
    for (const auto& h : hostile) {
        SCOPED_TRACE(h.address.substr(0, 60));
        BridgeDecision decision = decideBridge(BridgeTable::ServerPages, h.address, 0, true);
        EXPECT_EQ(decision.load, h.load);
        EXPECT_EQ(decision.calls.size(), h.calls);
    }
}

TEST(BridgeTextTest, Decoding) {
    struct Case {
        std::string in;
        std::string unicode;
        std::string percent;
    };
    // The literals are escaped for C++, so the first input really starts with one backslash, a u
    // and four digits. A surrogate pair must be joined into one character: d83d and de00 give
    // 0x10000 + 0x3d * 0x400 + 0x200 = 0x1F600. In the line row, the doubled-backslash r and n
    // together become a single newline.
    const Case cases[] = {
        {"\\u6d3b\\u52a8", "活动", "\\u6d3b\\u52a8"},
        {"a+b%20c", "a+b%20c", "a b c"},
        {"\\ud83d\\ude00", "😀", "\\ud83d\\ude00"},
        {"line\\\\r\\\\nnext", "line\nnext", "line\\\\r\\\\nnext"},
        {"\\u12", "\\u12", "\\u12"},       // too few digits: unchanged
        {"\\ud83d", "\\ud83d", "\\ud83d"}, // a lone surrogate: unchanged
        {"say \"hi\"\\n", "say \"hi\"\n", "say \"hi\"\\n"},
        {"%E4%B8%AD", "%E4%B8%AD", "中"},
        {"%E4%B8", "%E4%B8", "%E4%B8"}, // escapes that do not decode stay
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(BridgeText::replaceUnicode(c.in), c.unicode);
        // A plus is a space here, so a+b%20c gives "a b c". %E4%B8 holds two bytes of a three-byte
        // UTF-8 character, so it comes back as written.
        EXPECT_EQ(BridgeText::decodeFromPercentEscapeString(c.in), c.percent);
    }
    // Unlike decodeFromPercentEscapeString, this decoder keeps the plus and changes just the
    // escape, so the two are not interchangeable.
    EXPECT_EQ(BridgeText::URLDecodedString("a+b%21"), "a+b!");
}

// An address argument as the browser engine hands it gets back the colon it dropped; nothing else
// changes.
TEST(BridgeTextTest, AnAddressArgumentGetsBackItsColon) {
    // The command rows expect openNewWebView to receive its address still without the colon, so
    // the repair belongs to addressArgument and not to decideBridge. It needs lower-case http or
    // https right before the slashes and something after them. In the NUL row 18 bytes become 19,
    // the extra one being the colon.
    const std::pair<std::string, std::string> cases[] = {
        {"http//own.host:83/a.html", "http://own.host:83/a.html"},
        {"https//own.host/a", "https://own.host/a"},
        {"http://own.host/a", "http://own.host/a"},
        {"rank", "rank"},
        {"http//", "http//"},
        {"httpx//own.host/", "httpx//own.host/"},
        {"ftp//own.host/", "ftp//own.host/"},
        {"HTTP//own.host/", "HTTP//own.host/"},
        {"", ""},
        // A page's command is outside input: bytes after the scheme go on untouched.
        {std::string("http//own.host/a\0b", 18), std::string("http://own.host/a\0b", 19)},
        {"http//" + std::string(1 << 20, 'a'), "http://" + std::string(1 << 20, 'a')},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(BridgeText::addressArgument(in), out) << in.substr(0, 64);
    }
}

} // namespace
