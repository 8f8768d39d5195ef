#pragma once
// What the crawler (Crawler.cpp) leaves alone and what it knows about, in one place: the drawn
// words of taps that change data for good, the controls the app leaves inert on purpose, the Latin
// texts the Chinese app shows rightly, and the faults it meets that wait for a fix elsewhere.

#include <string_view>
#include <vector>

namespace pellak::testing::crawl {

// A control whose drawn words (or a page's link or button whose words) contain one of these is never tapped:
// the tap changes what the servers or the device keep, for good (the walk goes on over the same data and the
// next test starts from the seed anyway, but a person would not take that step to look around).
inline const std::vector<std::string_view> kLastingWords = {
    "退出登录", "注销", "删除", "清空", "解散", "支付", "付款", "购买", "下单", "发布",
    "提交",     "发送", "确认", "确定", "保存", "报名", "签到", "申请", "加入", "退出",
    "举报",     "拉黑", "转让", "充值", "提现", "发表", "存入", "拉入",
};

// A control the app leaves inert on purpose: a tap on it is not a dead tap. Matched by the drawn
// title of the screen (or "[picture]": any screen drawing that picture), the control's kind
// ("button", "item", "row", "cell", "view", "segment") and its drawn words; an empty field matches
// any, one starting with "^" is a pattern.
struct Inert {
    std::string_view screen;
    std::string_view kind;
    std::string_view control;
    std::string_view why;
};

inline const std::vector<Inert> kInertControls = {
    // The user centre, the profile, the settings.
    {"", "button", "现金：", "the wallet panel's rows show the balance; its title opens the wallet"},
    {"", "button", "Quolmi币：", "the wallet panel's rows show the balance; its title opens the wallet"},
    {"倒计时", "row", "", "a countdown's row only loses its selection; its swipe offers 编辑 and 删除"},
    {"个人资料", "row", "头像", "only the picture on the row takes a tap"},
    {"通知设置", "row", "", "a setting's row acts through its switch"},
    {"我的主页", "link", "刷新我的资料", "the record is read again from the server without a word"},
    // Titles, tabs and marks that show what is shown already.
    {"校园圈", "", "校园圈", "the title scrolls the feed back to its top, where the walk finds it"},
    {"校园圈", "button", "全部", "the category shown already"},
    {"热门活动 我的活动", "button", "热门活动", "the list shown already"},
    {"全部 学校", "", "全部", "the organiser's list shown already"},
    {"", "button", "风采展示", "the club's photo posts, shown already"},
    {"筛选 确定", "row", "全部", "the category marked already"},
    {"课程表背景", "view", "[bg_syllabus1]", "the background in use: choosing it again changes nothing"},
    // Rows and labels that take no tap.
    {"搜索社团 社团&组织", "row", "[row at 0,64]", "a tap on the banner does nothing"},
    {"搜索社团 社团&组织", "button", "[ic_search]",
     "the glass marks the search field, which opens the search"},
    {"校园集市", "row", "", "goods take taps on their panels; the row between them only ends editing"},
    {"宝贝详情", "row", "", "the detail's rows take no tap; a comment of another user opens a reply"},
    {"课程详情", "row", "", "a slot's row shows the slot and takes no tap"},
    {"详情", "", "详情", "the title scrolls to the post, shown already"},
    {"详情", "row", "", "the post's row takes no tap; a comment of another user opens a reply"},
    // Told apart by their drawn texts: a notice of the system or of maintenance names nothing to
    // open; the club's, the activity's, the market's and lost-and-found's notices open their targets.
    {"系统通知", "row", "^.*(你的实名认证已通过|系统维护，期间暂停服务|欢迎使用青澜大学校园助手)",
     "a notice of the system or of maintenance opens nothing"},
    {"黑名单", "row", "加载失败",
     "the blacklist's status row only tells that the load failed; the list loads again when opened anew"},
    {"", "button", "^[0-9: -]+$", "the time over a chat's or a notice's rows takes no tap"},
    {"[chat_bottom_up_nor]", "row", "", "the rows of a chat, its times and messages, take no tap"},
    {"", "button", "[chat_bottom_up_nor]", "the send button sends nothing while the input is empty"},
    {"四六级查询", "button", "^(身份证号|.*成绩查询|成绩预计.*)$",
     "the form's headings take no tap; 身份证号 is the way of entry chosen already"},
    {"四六级查询", "button", "[pic_reload]", "a new captcha from the stand-in is the same picture"},
    {"计算机等级考试", "button", "身份证号", "the way of entry chosen already"},
};

// Screens whose way back leads elsewhere on purpose, by their drawn titles.
struct BackElsewhere {
    std::string_view screen;
    std::string_view leadsTo;
    std::string_view why;
};

inline const std::vector<BackElsewhere> kBackElsewhere = {
    {"失物招领", "发现", "lost-and-found belongs to the Discover side: back from it, that tab shows"},
};

inline bool backLeadsTo(std::string_view screen, std::string_view shown) {
    for (const auto& entry : kBackElsewhere) {
        if (entry.screen == screen && entry.leadsTo == shown) {
            return true;
        }
    }
    return false;
}

// Screens drawn otherwise on purpose when the person comes back to them, by their drawn titles.
struct ChangedOnReturn {
    std::string_view screen;
    std::string_view why;
};

inline const std::vector<ChangedOnReturn> kChangedOnReturn = {
    {"第1周 ▾", "the source chooser over an empty timetable goes when the screen disappears"},
};

inline bool changedOnReturn(std::string_view screen) {
    for (const auto& entry : kChangedOnReturn) {
        if (entry.screen == screen) {
            return true;
        }
    }
    return false;
}

// Latin text the Chinese app shows rightly: names the seed holds, written as their owners write
// them. Any other Latin word of three letters or more is English a person meets, a fault.
inline const std::vector<std::string_view> kLatinShownRightly = {
    "Emma Liu",
    "Python",
};

// Latin words the app's own drawing shows rightly, each for its reason.
inline const std::vector<std::string_view> kLatinWordsShownRightly = {
    "Pellak", // the app's name, drawn in Latin letters ("分享Pellak", its feedback chat)
    "Quolmi", // the name of the app's coin, drawn in Latin letters beside 币
    "new",    // the badge of a module marked new, on the home tiles and the Discover entries
};

// Screen classes a role's walk does not reach, and who does: another role's walk (named by the
// role, and held: that walk fails when it no longer reaches the screen) or a journey (named by
// its test). Every screen the app can open is walked by one of them, or listed in kNoOpener.
struct ReachedElsewhere {
    std::string_view screen;
    std::string_view by;
};

inline const std::vector<ReachedElsewhere> kReachedElsewhere = {
    {"AdminActivityController", "officer"},
    {"AdminActivityHintController", "officer"},
    {"AdminActivityScanController", "officer"},
    {"CodeCon", "officer"},
    {"CommentController", "student"},
    {"ComputerLevelViewController", "student"},
    {"ComputerViewController", "student"},
    {"CourseDetailViewController", "student"},
    {"CreateNewCircleViewController", "student"},
    {"EnglishViewController", "student"},
    {"OrgDetailPublishController", "student"},
    {"OrgDetialInfoEditController", "officer"},
    // The paid order to share is the student's alone.
    {"PublicOrderCon", "student"},
    {"ScoreMainViewController", "student"},
    {"ThumbListViewController", "teacher"},
    {"UserActivityController", "student"},
};

// Screens no role's walk reaches yet, kept apart until each is sorted: reached by a journey (the
// registration, the organiser's and the club administration's tools), opened by no drawn control
// (the REST activity module, the club search screens), or a way in that the walk misses (deeper
// than it goes, or behind a control it leaves alone for its words). A screen that is none of
// these and of no list fails the walk.
inline const std::vector<std::string_view> kNotWalkedYet = {
    "ActivityCheckManagerViewController",
    "ActivityManagerController",
    "ActivityManagersBaseController",
    "AdminExceptionController",
    "AdminSignInCheckController",
    "AdminSignManager",
    "AdminSignUpManager",
    "AdverController",
    "ComputerDetailCon",
    "CourseSystemImageViewcontroller",
    "EditAddressCon",
    "EnglishDetailViewController",
    "FindLostMyCon",
    "FindPayPasswordCon",
    "FirstChoseController",
    "IconSelecteCon",
    "InUseCheckManager",
    "InUseExceptionManager",
    "InUseSignUpManager",
    "LeftViewController",
    "LoginCon",
    "MainTabViewController",
    "ManageAddressCon",
    "ManagePayCon",
    "MarketMyCon",
    "ModifyPayPasswordCon",
    "NewMoreController",
    "OrgDetailApplyCont",
    "OrgDetailCommunityApply",
    "OrgDetailFirstChoseManage",
    "OrgDetailInfoPositionController",
    "OrgDetailOrgApply",
    "OrgDetailOrgApplyCon",
    "OrgDetailShowHeaderController",
    "OriginizationMoreController",
    "PayMainCon",
    "PayPasswordWithBackForWebView",
    "PraiseController",
    "PublicActivityCon",
    "RegisterFirstCon",
    "RegisterFourCon",
    "RegisterThreeCon",
    "RegisterTwoCon",
    "SchoolActivityDatailCon",
    "SchoolActivityMainCon",
    "SchoolActivityMyCon",
    "SchoolOrgLatestMoreNoramlCon",
    "SchoolOrgQuickSearchCon",
    "SchoolOrgSearch",
    "SchoolOrgSearchController",
    "SchoolSelectController",
    "SetPayPasswordCon",
    "ShowUserDetailCon",
    "SliderViewController",
    "TestSignManager",
    "ThemeCon",
    "UserActivityScanController",
    "UserColunmController",
    "WebTwoController",
};

// Screen classes the app registers that no drawn control opens, with the reason.
struct NoOpener {
    std::string_view screen;
    std::string_view why;
};

inline const std::vector<NoOpener> kNoOpener = {
    {"FindMainController", "the native discovery page: the Discover tab shows the server's page instead, and "
                           "nothing else opens it (its pieces are checked by its screen tests)"},
};

// Faults the crawler meets that wait for a fix elsewhere, each matched by the role ("" for every
// role), the start of the road (taps by drawn words joined by " › ") and the start of what was
// wrong, and named. Remove an entry with its fix (the walk names the entries it no longer meets);
// add none for a fault that can be fixed now.
struct Awaited {
    std::string_view role;
    std::string_view road;
    std::string_view problem;
    std::string_view fault;
};

inline const std::vector<Awaited> kAwaitedFaults = {
    // Met with the servers answering.
    {"", R"(^.* › 评论\(0\)$)", "a dead tap",
     "a post detail's comment count takes no tap: no comment input opens"},
    {"student", R"(^消息 › row "评论与回复" › 浩然)", "a dead tap",
     "the sender's name on a comment notice opens nobody's page"},
    {"", R"(^我的 › \[newsinglecenterheadviewback\] › row "性别")", "a dead tap",
     "the profile's sex row opens no chooser and says nothing"},
    {"", R"(^首页 › 成绩查询 › 计算机等级 › \[ic_checkbox_t\])", "a dead tap",
     "the exam form's checked box of the way of entry shown already takes no tap and is not drawn as chosen"},
    {"", R"(^首页 › 社团组织 › \[button at [0-9]+,244\] › row "[0-9]+月")", "a dead tap",
     "a club's page: its activity rows by month open nothing"},
    {"teacher", R"(^首页 › 二手市场 › 几乎全新山地自行车 › 电话联系)", "a dead tap",
     "the goods' 电话联系 does nothing for the teacher"},
    {"teacher", R"(^发现 › link "我的圈子" › row "王老师")", "no way back from \"王老师 校园生活\"",
     "the teacher's own post opened from 我的圈子 draws no way back"},
    {"officer", R"(^首页 › 课程表$)", "no way back from \"第1周 ▾\"",
     "the officer's empty timetable's source chooser closes with 取消 onto another state of the timetable"},
    // Met only with the servers failing or stopped: what a screen says when its request fails.
    {"", R"(^首页 › 社团组织 › (更多 |\[jiaruzuzhi@2x\]))", "no way back from",
     "the clubs' home is drawn otherwise on return: the failure toasts of its requests queue up, five on "
     "the first arrival and two on each return"},
};

} // namespace pellak::testing::crawl
