// The seeded student and their messages, against the stand-in servers, acting only on what is
// drawn: the tab badge after the pull, the message centre, a system notice, a comment notice and a
// reply to it, the chat with the teacher with three messages sent, the teacher's answer arriving
// in the open chat by the push road, and a send that fails and is sent again from its resend
// control; then every file such a run leaves is its user's alone. Every screen passed is saved as
// a PNG under the build folder.

#include "Steps.h"

#include "kit/testing/Drawn.h"

#include <gtest/gtest.h>

#include "kit/foundation/Sandbox.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace pellak::testing {
namespace {

class MessagesJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "messages";
    }
    // The person leaves the window for another and comes back to it: the app comes to the front
    // again, which pulls what the message server holds.
    static void leaveAndComeBack() {
        kit::Application::shared().resignActive();
        kit::Application::shared().becomeActive();
        settle();
    }
    // Signed in and back to the window, the student opens her chat with the teacher from the
    // message centre.
    void openTheTeachersChat() {
        ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kStudentPhone, kStudentPassword));
        leaveAndComeBack();
        ASSERT_TRUE(kit::testing::tapTab("消息"));
        settle();
        ASSERT_TRUE(waitDrawn("王老师")) << kit::testing::describeScreen();
        ASSERT_TRUE(tapOn("王老师"));
    }
    std::size_t sentTo(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& request : standIn.requests()) {
            if (request.route == path) {
                ++n;
            }
        }
        return n;
    }
};

TEST_F(MessagesJourney, TheStudentReadsNoticesRepliesAndChatsWithTheTeacher) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kStudentPhone, kStudentPassword));
    // Coming to the front pulls what the server holds: the messages tab's badge counts it.
    leaveAndComeBack();
    ASSERT_TRUE(waitDrawn("11")) << kit::testing::describeScreen();
    pass("badge");

    ASSERT_TRUE(kit::testing::tapTab("消息"));
    settle();
    ASSERT_TRUE(waitDrawn("系统通知")) << kit::testing::describeScreen();
    EXPECT_TRUE(kit::testing::isDrawn("评论与回复"));
    EXPECT_TRUE(kit::testing::isDrawn("王老师"));
    pass("centre");

    // A system notice.
    ASSERT_TRUE(tapOn("系统通知"));
    EXPECT_TRUE(waitDrawn("你的实名认证已通过。")) << kit::testing::describeScreen();
    pass("system-notices");
    ASSERT_TRUE(goBack());
    EXPECT_FALSE(kit::testing::isDrawn("你的实名认证已通过。"));

    // The comment notices: a reply starts with whom it answers, every notice names what was
    // commented or answered, and each sender's name carries the sender's sex.
    ASSERT_TRUE(tapOn("评论与回复"));
    ASSERT_TRUE(waitDrawn("好美！是几点拍的？")) << kit::testing::describeScreen();
    EXPECT_TRUE(kit::testing::isDrawnPart("评论我的校园圈:图书馆五楼的晚霞"));
    EXPECT_TRUE(kit::testing::isPictureDrawn("male_circle_defult"));
    EXPECT_TRUE(kit::testing::isPictureDrawn("female_cirle_defult_"));
    pass("comment-notices");
    // The oldest notice, further down, is a reply.
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("回复 小雨:最低260，诚心要可以看车"))
        << kit::testing::describeScreen();
    EXPECT_TRUE(kit::testing::isDrawn("  回复我的评论:还能便宜点吗？"));
    pass("comment-reply-notice");
    // A reply: the input bar opens with "回复<name>:" before what is typed, and sends only the text.
    ASSERT_TRUE(tapOn("回复"));
    std::string prefix;
    for (const auto& text : kit::testing::drawnStrings()) {
        if (text.starts_with("回复") && text.ends_with(":") && !text.starts_with("回复 ")) {
            prefix = text;
        }
    }
    EXPECT_FALSE(prefix.empty()) << kit::testing::describeScreen();
    ASSERT_TRUE(kit::testing::type("谢谢关注"));
    pass("reply");
    // The send arrow drawn beside the field in its bar.
    ASSERT_TRUE(kit::testing::tapImage("chat_bottom_up_nor"));
    ASSERT_TRUE(waitFor([&] { return sentTo("comment/comment") + sentTo("circle/main/comment") == 1; }));
    settle();
    for (const auto& request : standIn.requests()) {
        if (request.route == "comment/comment" || request.route == "circle/main/comment") {
            EXPECT_EQ(request.field("text"), "谢谢关注");
        }
    }
    // The bar goes, and she is told the reply went.
    EXPECT_TRUE(toasted("回复成功")) << kit::testing::describeScreen();
    EXPECT_FALSE(kit::testing::isDrawn(prefix)) << kit::testing::describeScreen();
    pass("replied");
    ASSERT_TRUE(goBack());

    // The chat with the teacher: three messages, each sent with Return.
    ASSERT_TRUE(tapOn("王老师"));
    EXPECT_TRUE(waitDrawn("林小雨同学，实验报告周五前交到办公室。")) << kit::testing::describeScreen();
    ASSERT_TRUE(kit::testing::tapEmptyInput());
    for (const std::string text : {"王老师好", "实验报告已经写完了", "明天上午送到办公室可以吗？"}) {
        ASSERT_TRUE(kit::testing::type(text));
        kit::testing::press(kit::testing::Key::Return);
        settle(0);
    }
    ASSERT_TRUE(waitFor([&] { return sentTo("rest/userMessage/sendUserMessage") == 3; }));
    settle();
    EXPECT_TRUE(kit::testing::isDrawn("明天上午送到办公室可以吗？"));
    pass("chat-sent");

    // The teacher answers: the push road brings it into the open chat.
    standIn.sendMessage(2, 1, "可以，上午九点以后都在。");
    EXPECT_TRUE(waitDrawn("可以，上午九点以后都在。")) << kit::testing::describeScreen();
    pass("answer");
}

TEST_F(MessagesJourney, ASendThatFailsShowsTheResendControlAndIsSentAgain) {
    ASSERT_NO_FATAL_FAILURE(openTheTeachersChat());
    // The server refuses while the stand-in is told to fail sends.
    standIn.setFailingSends(true);
    ASSERT_TRUE(kit::testing::tapEmptyInput());
    ASSERT_TRUE(kit::testing::type("这条会失败"));
    kit::testing::press(kit::testing::Key::Return);
    ASSERT_TRUE(waitFor([] { return kit::testing::isPictureDrawn("message_no_send"); }))
        << kit::testing::describeScreen();
    pass("failed");
    standIn.setFailingSends(false);
    ASSERT_TRUE(kit::testing::tapImage("message_no_send"));
    settle();
    ASSERT_TRUE(tapOn("重新发送"));
    ASSERT_TRUE(waitFor([] { return !kit::testing::isPictureDrawn("message_no_send"); }))
        << kit::testing::describeScreen();
    EXPECT_TRUE(kit::testing::isDrawn("这条会失败"));
    EXPECT_EQ(sentTo("rest/userMessage/sendUserMessage"), 2u);
    pass("resent");
}

// The send arrow beside the chat's field sends what was typed once, and nothing with the field
// empty; the chat's ••• puts the teacher on the blacklist, and the blacklist's row, swiped and
// its removal confirmed, takes him off again.
TEST_F(MessagesJourney, TheSendArrowSendsOnceAndTheTeacherGoesOnTheBlacklistAndOffAgain) {
    ASSERT_NO_FATAL_FAILURE(openTheTeachersChat());
    ASSERT_TRUE(waitDrawn("林小雨同学，实验报告周五前交到办公室。")) << kit::testing::describeScreen();
    ASSERT_TRUE(kit::testing::tapEmptyInput());
    ASSERT_TRUE(kit::testing::type("实验报告交到哪个办公室？"));
    ASSERT_TRUE(kit::testing::tapImage("chat_bottom_up_nor"));
    ASSERT_TRUE(waitFor([&] { return sentTo("rest/userMessage/sendUserMessage") >= 1; }));
    settle();
    EXPECT_EQ(sentTo("rest/userMessage/sendUserMessage"), 1u);
    EXPECT_TRUE(kit::testing::isDrawn("实验报告交到哪个办公室？")) << kit::testing::describeScreen();
    EXPECT_FALSE(kit::testing::isPictureDrawn("message_no_send"));
    pass("sent-with-arrow");
    // The field was emptied: the arrow has nothing more to send.
    ASSERT_TRUE(kit::testing::tapImage("chat_bottom_up_nor"));
    settle();
    EXPECT_EQ(sentTo("rest/userMessage/sendUserMessage"), 1u);

    auto blacklisted = [&] { return standIn.rowsOf("blackUsers"); };
    ASSERT_TRUE(tapOn("•••"));
    ASSERT_TRUE(waitDrawn("拉入黑名单")) << kit::testing::describeScreen();
    pass("chat-actions");
    ASSERT_TRUE(tapOn("拉入黑名单"));
    ASSERT_TRUE(waitDrawnPart("加入黑名单？")) << kit::testing::describeScreen();
    pass("blacklist-asked");
    ASSERT_TRUE(tapOn("确认"));
    ASSERT_TRUE(waitFor([&] { return sentTo("rest/blackUser/add") >= 1; }));
    settle();
    EXPECT_EQ(sentTo("rest/blackUser/add"), 1u);
    ASSERT_EQ(blacklisted().size(), 1u);
    EXPECT_NE(blacklisted().front().find("\"blackUserId\":2"), std::string::npos) << blacklisted().front();
    // The chat's actions now offer to take him off again.
    ASSERT_TRUE(tapOn("•••"));
    ASSERT_TRUE(waitDrawn("从黑名单中移除")) << kit::testing::describeScreen();
    EXPECT_FALSE(kit::testing::isDrawn("拉入黑名单")) << kit::testing::describeScreen();
    pass("blacklisted");
    ASSERT_TRUE(tapOn("取消"));

    // The blacklist of the user centre shows him; his row goes with a swipe and a confirmation.
    ASSERT_TRUE(goBack());
    ASSERT_TRUE(kit::testing::tapTab("我的"));
    settle();
    ASSERT_TRUE(tapOn("黑名单"));
    ASSERT_TRUE(waitDrawn("王老师")) << kit::testing::describeScreen();
    pass("blacklist");
    ASSERT_TRUE(kit::testing::swipeText("王老师", kit::testing::SwipeDirection::Left));
    settle();
    ASSERT_TRUE(tapOn("删除"));
    ASSERT_TRUE(waitDrawn("您确定要删除该用户吗？")) << kit::testing::describeScreen();
    pass("unblacklist-asked");
    ASSERT_TRUE(tapOn("确认"));
    ASSERT_TRUE(waitFor([&] { return sentTo("rest/blackUser/delete") >= 1; }));
    settle();
    EXPECT_EQ(sentTo("rest/blackUser/delete"), 1u);
    EXPECT_TRUE(blacklisted().empty());
    EXPECT_FALSE(kit::testing::isDrawn("王老师")) << kit::testing::describeScreen();
    pass("blacklist-emptied");
}

// A signed-in run with a chat leaves its files to the user alone: the sandbox (the object store
// and its log, the user defaults, the caches) and the stand-in's state beside it (password digests,
// session tokens), every folder and file open to its owner and no one else of the machine.
TEST_F(MessagesJourney, EveryFileASignedInRunLeavesIsTheUsersAlone) {
    ASSERT_NO_FATAL_FAILURE(openTheTeachersChat());
    ASSERT_TRUE(kit::testing::tapEmptyInput());
    ASSERT_TRUE(kit::testing::type("只给自己看"));
    kit::testing::press(kit::testing::Key::Return);
    ASSERT_TRUE(waitFor([&] { return sentTo("rest/userMessage/sendUserMessage") == 1; }));
    settle();

    namespace fs = std::filesystem;
    std::vector<std::string> open;
    std::set<std::string> names;
    std::error_code error;
    const fs::path home = kit::Sandbox::home();
    ASSERT_EQ(fs::status(home).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    for (auto it = fs::recursive_directory_iterator(home, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        names.insert(it->path().filename().string());
        if ((status.permissions() & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none) {
            open.push_back(fs::relative(it->path(), home).string());
        }
    }
    EXPECT_FALSE(error) << error.message();
    EXPECT_TRUE(open.empty()) << [&] {
        std::string list;
        for (const auto& path : open) {
            list += path + "\n";
        }
        return list;
    }();
    // What matters is among them: the settings, the object store, the stand-in's state.
    for (const char* name : {"defaults.json", "standin.sqlite"}) {
        EXPECT_TRUE(names.count(name)) << name;
    }
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& name) {
        return name.size() > 7 && name.compare(name.size() - 7, 7, ".sqlite") == 0 &&
               name != "standin.sqlite";
    })) << "the object store";
}

} // namespace
} // namespace pellak::testing
