#pragma once
// What the crawler (Crawler.cpp and crawl/) leaves alone and what it knows about, in one place: the drawn
// words of taps that change data for good, the controls the app leaves inert on purpose, the Latin
// texts the Chinese app shows rightly, and the faults it meets that wait for a fix elsewhere.

#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellak::testing::crawl {

// A control whose drawn words (or a page's link or button whose words) contain one of these is never tapped:
// the tap changes what the servers or the device keep, for good (the walk goes on over the same data and the
// next test starts from the seed anyway, but a person would not take that step to look around). Above each
// word, the journeys that take its steps and check what they leave; a word that no control of the app draws
// stays on guard for what a server's page may offer.
inline const std::vector<std::string_view> kLastingWords = {
    // LogoutJourney.TheNextPersonSeesNothingOfTheLastUser
    "退出登录",
    // no control of the app draws it
    "注销",
    // TimetableJourney.TheStudentStepsWeeksAndAddsEditsAndDeletesACourse (删除课程),
    // CircleJourney.TheStudentPublishesWithThreePicturesFindsItInMyCircleAndDeletesIt,
    // MessagesJourney.TheSendArrowSendsOnceAndTheTeacherGoesOnTheBlacklistAndOffAgain (a blacklist row),
    // ClubOfficerJourney.TheOfficerRefusesAnApplicantAndDeletesAPhotoPostAnActivityAndAMember,
    // StudentJourney.EverythingTheBuiltAppOffers (a countdown's swipe action)
    "删除",
    // TimetableJourney.ClearingTheTimetableEmptiesTheGridAndTheServers (清空课程表)
    "清空",
    // no control of the app draws it
    "解散",
    // WalletJourney.TheStudentPaysHerOrderFromHerCashWithHerPayPassword (余额支付)
    "支付",
    // only the orders page's headings (待付款, 已付款): WalletJourney pays from it
    "付款",
    // no control of the app draws it
    "购买",
    // no control of the app draws it
    "下单",
    // BoardJourney.TheStudentPublishesAGoodWithTwoPicturesAndMarksItSold,
    // CircleJourney.TheStudentPublishesWithThreePicturesFindsItInMyCircleAndDeletesIt,
    // WalletJourney.TheStudentPaysHerOrderFromHerCashWithHerPayPassword (a paid order shown in the circle)
    "发布",
    // SeedJourney.TheCertificationPageLinksItsAgreementAndSaysThePhotoWentForReview (提交审核)
    "提交",
    // ClubOfficerJourney.TheOfficerReviewsApplicantsMovesAMemberAndEditsTheClub (a quick notice),
    // ActivityJourney.TheOfficerRunsTheVolunteerDay (发送消息),
    // MessagesJourney.ASendThatFailsShowsTheResendControlAndIsSentAgain (重新发送)
    "发送",
    // TimetableJourney.TheStudentImportsThroughTheCaptchaThenCopiesAClassmatesTimetable,
    // ClubsJourney.TheStudentFindsAClubLooksAtItsPhotosAppliesAndScansAnother,
    // StudentJourney.EverythingTheBuiltAppOffers (清理缓存)
    "确认",
    // ActivityJourney.TheOfficerRunsTheVolunteerDay (passed, refused, cancelled, counted),
    // TimetableJourney.TheStudentStepsWeeksAndAddsEditsAndDeletesACourse,
    // ClubOfficerJourney.TheOfficerRefusesAnApplicantAndDeletesAPhotoPostAnActivityAndAMember
    "确定",
    // StudentJourney.EverythingTheBuiltAppOffers (the nickname),
    // StudentJourney.TheChangedPasswordIsTheOneThatSignsHerIn,
    // ClubOfficerJourney.TheOfficerReviewsApplicantsMovesAMemberAndEditsTheClub,
    // TimetableJourney.TheStudentQueriesACetResultAndCallsAClassmate (保存到本地通讯录)
    "保存",
    // PagesJourney.TheStudentSignsUpCollectsAndCommentsOnAnActivitysPage (报名参加)
    "报名",
    // ActivityJourney.TheOfficerRunsTheVolunteerDay (开始扫码签到)
    "签到",
    // ClubsJourney.TheStudentFindsAClubLooksAtItsPhotosAppliesAndScansAnother (申请加入)
    "申请",
    // ClubsJourney.TheStudentFindsAClubLooksAtItsPhotosAppliesAndScansAnother (申请加入)
    "加入",
    // LogoutJourney.TheNextPersonSeesNothingOfTheLastUser (退出登录)
    "退出",
    // CircleJourney.TheStudentLikesCommentsRepliesAndCollects
    "举报",
    // no control of the app draws it
    "拉黑",
    // no control of the app draws it
    "转让",
    // no control of the app draws it
    "充值",
    // no control of the app draws it
    "提现",
    // PagesJourney.TheStudentSignsUpCollectsAndCommentsOnAnActivitysPage (发表评论)
    "发表",
    // NoticesJourney.TheSchoolNoticesPagePictureOpensTheViewer (存入通讯录)
    "存入",
    // MessagesJourney.TheSendArrowSendsOnceAndTheTeacherGoesOnTheBlacklistAndOffAgain (拉入黑名单)
    "拉入",
};

// Of the words above, those whose steps the walk takes after all, each at its end with the servers
// refusing every request before any is handled, so that nothing they keep can change: once with a
// server error, once in their own words (an error code and a message). The step is refused, and
// the screen must say so. The others stay untaken (a logout, which must go through whatever the
// servers say), but for the payments below.
inline const std::vector<std::string_view> kRefusedWords = {
    "删除", "保存", "发送", "发表", "申请", "报名", "确定",
    "发布", "提交", "加入", "举报", "拉黑", "拉入", "清空",
};
// The payments, taken as those steps are: through the payment service, and from the wallet behind
// the pay password, which the walk types on the pad of the sheet the step brings up and sends by
// the sheet's 完成. A payment behind the password is taken by a person whose pay password the walk
// knows (the seed's), and is left untaken by one who has set none.
inline const std::vector<std::string_view> kPaymentWords = {"余额支付", "支付宝支付"};
inline const std::vector<std::string_view> kPasswordPayments = {"余额支付"};
// Pictures a control draws in place of words, read as those words: the arrow that sends what a
// chat's or a comment's input bar holds. With the bar empty it sends nothing and is tapped on the
// walk; its step, the bar filled, is taken with the servers refusing.
inline const std::vector<std::pair<std::string_view, std::string_view>> kStepPictures = {
    {"[chat_bottom_up_nor]", "发送"},
};
// Words that keep a control untaken beside one of those: a step those words leave untaken ("确定支付"),
// or one that keeps what it saves on the device alone (a picture saved to the albums, a contact to
// the address book), where no server refuses anything.
inline const std::vector<std::string_view> kNeverRefused = {
    "退出", "注销", "支付", "付款", "购买", "下单", "解散", "充值", "提现", "转让", "图片", "通讯录",
};

// Pictures drawn anew that tell a person a step did not go through, as a text would: the resend
// control beside a chat message the servers did not take (the chat toasts no refusal that reaches
// it as a failed request).
inline const std::vector<std::string_view> kFailurePictures = {
    "message_no_send",
};

// Texts that tell a person a step went through: after a refused step none may be toasted, put in
// an alert or drawn anew.
inline const std::vector<std::string_view> kSuccessWords = {
    "成功",   "已保存", "已发送", "已删除", "已申请", "已报名", "已发表", "已提交",
    "已发布", "已收藏", "已加入", "已举报", "已清空", "已售出", "已下架", "已招领",
    "已找回", "已拒绝", "已通过", "已完成", "已支付", "已付款",
};

// What a refused step changes on the device on purpose, by the class of the screen it is taken on:
// the store whose line changes ("the object store", "the user defaults", "the secure store"), or
// "typed" for the text typed for the step, which leaves its input. Any other refused step leaves the
// device as it was, what was typed included.
struct HeldOnRefusal {
    std::string_view screen;
    std::string_view what;
    std::string_view why;
};

inline const std::vector<HeldOnRefusal> kHeldOnRefusal = {
    {"ZBChatViewController", "the object store",
     "a message the servers did not take is kept in the conversation with its resend control, to be sent "
     "again; the text typed is in it"},
    {"MessageMainController", "the object store",
     "a conversation is the person's own: deleting it deletes it on the device, whatever the servers say"},
    {"CircleDetailViewController", "typed", "the comment bar empties as it sends, whatever the answer"},
    {"MarketDetailCon", "typed", "the comment bar empties as it sends, whatever the answer"},
    {"FindLostDetailCon", "typed", "the comment bar empties as it sends, whatever the answer"},
};

inline bool heldOnRefusal(std::string_view screen, std::string_view what) {
    for (const auto& entry : kHeldOnRefusal) {
        if (entry.screen == screen && entry.what == what) {
            return true;
        }
    }
    return false;
}

// Words holding one of those above whose tap only opens a screen, the first step of something that
// changes data at its own end (by a control the words above keep the walk from): taken out of a
// control's words before those are matched.
inline const std::vector<std::string_view> kOpeningWords = {
    "支付密码",   // the pay password's management, its steps, and the page's ask for it
    "去支付",     // an order's payment screen, where paying is a control of its own
    "申请人管理", // a club's applicants, each passed or refused by a control of its own
};

// Marks that tell an item's kind, by the kind: a picture ("[name]"), a word drawn as a text of its
// own, or a word ending in a colon that starts a text. A row marking one kind opens a screen
// marking the same, where that screen marks one.
struct KindMarks {
    std::string_view kind;
    std::vector<std::string_view> marks;
};

inline const std::vector<KindMarks> kKindMarks = {
    // A lost-and-found notice: of something found (招领, returned to its owner once "do") or lost
    // (found back once "do"), its times and places named accordingly.
    {"found", {"[FindLost_find]", "[FindLost_do]", "招领", "拾取时间:", "拾取地点:"}},
    {"lost", {"[FindLost_lost]", "[Lost_do]", "失物", "丢失时间:", "丢失地点:"}},
};

// A control the app leaves inert on purpose: a tap on it is not a dead tap. Matched by the drawn
// title of the screen (or "[picture]": any screen drawing that picture), the control's kind
// ("button", "item", "row", "cell", "view", "segment"; "row Class": a row of that class alone,
// "button Class": a button inside one; "row Class kind N": a row of a list of notices holding one
// of that kind) and its drawn words; an empty field matches any, one
// starting with "^" is a pattern (for a row, also matched against all its words), in which "{me}"
// stands for the signed-in person's name. An entry naming a picture matches only the control that
// draws it, told apart by it from a control alike beside it.
struct Inert {
    std::string_view screen;
    std::string_view kind;
    std::string_view control;
    std::string_view why;
    std::string_view picture = {};
};

inline const std::vector<Inert> kInertControls = {
    // The user centre, the profile, the settings.
    {"", "button", "现金：", "the wallet panel's rows show the balance; its title opens the wallet"},
    {"", "button", "Quolmi币：", "the wallet panel's rows show the balance; its title opens the wallet"},
    {"倒计时", "row", "", "a countdown's row only loses its selection: its actions come with a swipe"},
    {"个人资料", "row", "头像", "only the picture on the row takes a tap"},
    {"个人资料", "row", "性别", "the sex is chosen once: once known the row shows no arrow and takes no tap"},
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
    {"搜索社团 社团&组织", "row", "[ic_default_quadrate]",
     "a tap on the banner does nothing, also when no picture loaded and it shows the stand-in picture"},
    {"搜索社团 社团&组织", "row", "社团&组织", "the top clubs' row acts through its pictures and 更多 alone"},
    {"搜索社团 社团&组织", "button", "更多",
     "with no top clubs loaded 更多 has no club to open the list from"},
    {"搜索社团 社团&组织", "button", "[ic_search]",
     "the glass marks the search field, which opens the search"},
    {"校园集市", "row", "", "goods take taps on their panels; the row between them only ends editing"},
    // A board item's detail: its own rows and the count of comments take no tap (their pictures and
    // buttons act), and neither does one's own comment; a comment of another user opens a reply.
    {"宝贝详情", "row FindLostDetailCell", "", "the item's photos, title, seller, buttons and comment count"},
    {"宝贝详情", "row SchoolActivityDatailCell", "", "the item's description"},
    {"宝贝详情", "row CircleMessageCell", "^{me} ", "one's own comment"},
    {"课程详情", "row", "", "a slot's row shows the slot and takes no tap"},
    {"详情", "", "详情", "the title scrolls to the post, shown already"},
    // A circle post's detail: the post's row takes no tap (its head, pictures and buttons act), and
    // neither does one's own comment; a comment of another user opens a reply.
    {"详情", "row CircleListCell", "", "the post's row"},
    {"详情", "row CircleMessageCell", "^{me} ", "one's own comment"},
    {"详情", "button", "^评论\\([0-9]+\\)$",
     "the comment bar heads the comments and takes no tap; the input bar under them writes one"},
    {"评论与回复", "button", "浩然",
     "a notice's sender name takes no tap: the sender's head opens their page, the reply button answers"},
    {"^二维码 ", "row", "^[0-9]+月$",
     "a club's photo posts by month take no tap; their pictures open the viewer"},
    {"^二维码 ", "row InfoCell", "", "a club's information is a panel: its edit button acts, for an officer"},
    {"^二维码 ", "row InfoSecondCell", "",
     "a club's members are a panel: the heads in it act, and its edit button for an officer"},
    // A lost-and-found notice's detail, built as the market item's: a tap on a row only starts a
    // reply to another user's comment.
    {"失物招领", "row FindLostDetailCell", "",
     "the notice's photos, summary, publisher, buttons and comment count"},
    {"失物招领", "row SchoolActivityDatailCell", "", "the notice's description"},
    {"失物招领", "row CircleMessageCell", "^{me} ", "one's own comment"},
    // A post's comment button shows the count of its comments; no screen acts on its tap.
    {"", "button CircleListCell", "^[0-9]+$", "a post's comment button only shows the count", "message"},
    {"宝贝详情", "button", "电话联系",
     "calling the seller needs a stored student number; a certified teacher has none and passes the "
     "check, which then has nothing to say, and no call is made"},
    // Told apart by their kind ("row Class kind N": a system notice's row of that kind of notice,
    // whatever it reads): a notice of the system (5) or of maintenance (8) names nothing to open;
    // the club's, the activity's, the market's and lost-and-found's notices open their targets.
    {"系统通知", "row SystemNotifyCell kind 5", "", "a notice of the system opens nothing"},
    {"系统通知", "row SystemNotifyCell kind 8", "", "a notice of maintenance opens nothing"},
    {"黑名单", "row", "加载失败",
     "the blacklist's status row only tells that the load failed; the list loads again when opened anew"},
    {"", "button ZBChatCell", "^([0-9]{2}-[0-9]{2} )?[0-9]{2}:[0-9]{2}$",
     "a chat's time row draws its time on a button that does nothing"},
    {"系统通知", "button SystemNotifyCell", "^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$",
     "a system notice's time is drawn on a button over its card and does nothing; the card opens its target"},
    {"[chat_bottom_up_nor]", "row ZBChatCell", "",
     "a chat with its input bar is one between two people: its rows, the times and their messages, do "
     "nothing on a tap (only a notice from the assistant, in its chat without an input bar, opens its "
     "target)"},
    {"", "button", "[chat_bottom_up_nor]", "the send button sends nothing while the input is empty"},
    {"四六级查询", "button", "^(身份证号|.*成绩查询|成绩预计.*)$",
     "the form's headings take no tap; 身份证号 is the way of entry chosen already"},
    {"计算机等级考试", "button", "身份证号", "the way of entry chosen already"},
    // The pay password's pad: after six digits a further digit takes the sixth's place, drawn as
    // the same dot.
    {"我的钱包", "button", "^[0-9]$", "a digit on the pay password's pad once its six boxes are full"},
};

// Roads whose way back leads elsewhere on purpose: the road that opened the screen (its taps by
// their drawn words, as a failure names them; a pattern when it starts with "^"), the screen's drawn
// title and the title shown after its way back. Another road to a screen of the same title is held
// to the way back to the screen before.
struct BackElsewhere {
    std::string_view road;
    std::string_view screen;
    std::string_view leadsTo;
    std::string_view why;
};

inline const std::vector<BackElsewhere> kBackElsewhere = {
    {"首页 › 失物招领", "失物招领", "发现",
     "the home tile of lost-and-found opens a screen of the Discover side: back from it, that tab shows"},
    {"首页 › 课程表 › 去认证", "教务认证", "第1周 ▾",
     "the certification gate's dialog over the timetable goes as its 去认证 opens the certification page: "
     "back from the page, the timetable shows"},
    {"首页 › 班级通讯录 › 去认证", "教务认证", "Pellak",
     "the certification gate's dialog over the class address book goes as its 去认证 opens the certification "
     "page: back from the page, the address book shows"},
    {"^首页 › 课程表( › 教务系统导入)?$", "第1周 ▾", "第1周 ▾",
     "an empty timetable starts the school-records import, whose captcha is laid over it: 取消 closes only "
     "the captcha and leaves the timetable, with its own way back"},
};

// Whether a road (its taps by their drawn words, joined by " › ") is the one an entry names: the
// same text, or a pattern (starting with "^") found in it.
inline bool roadLike(std::string_view pattern, const std::string& road) {
    if (pattern.starts_with("^")) {
        return std::regex_search(road, std::regex(std::string(pattern)));
    }
    return road == pattern;
}

inline const BackElsewhere* backLeadsTo(const std::string& road, std::string_view screen,
                                        std::string_view shown) {
    for (const auto& entry : kBackElsewhere) {
        if (entry.screen == screen && entry.leadsTo == shown && roadLike(entry.road, road)) {
            return &entry;
        }
    }
    return nullptr;
}

// Screens drawn otherwise on purpose when the person comes back to them: the road that opened the
// screen come back to (as above), and its drawn title.
struct ChangedOnReturn {
    std::string_view road;
    std::string_view screen;
    std::string_view why;
};

inline const std::vector<ChangedOnReturn> kChangedOnReturn = {
    {"首页 › 课程表", "第1周 ▾",
     "the source chooser over an empty timetable goes when the screen disappears"},
    {"^首页 › 失物招领( › a screenful down)?$", "失物招领",
     "a found notice marked returned leaves the list as its detail closes"},
};

inline const ChangedOnReturn* changedOnReturn(const std::string& road, std::string_view screen) {
    for (const auto& entry : kChangedOnReturn) {
        if (entry.screen == screen && roadLike(entry.road, road)) {
            return &entry;
        }
    }
    return nullptr;
}

// Latin text the Chinese app shows rightly: names the seed holds, written as their owners write
// them. Any other Latin word of three letters or more is English a person meets, a fault; on a
// control, an alert's button or a toast, a word of any length ("OK").
inline const std::vector<std::string_view> kLatinShownRightly = {
    "Emma Liu", "Python",
    "Breaking、Popping、Hiphop", // a club's introduction names its dances
};

// Latin words the app's own drawing shows rightly, each for its reason.
inline const std::vector<std::string_view> kLatinWordsShownRightly = {
    "Pellak", // the app's name, drawn in Latin letters ("分享Pellak", its feedback chat)
    "Quolmi", // the name of the app's coin, drawn in Latin letters beside 币
    "new",    // the badge of a module marked new, on the home tiles and the Discover entries
    "QQ",     // a social network the share panel offers by its name ("QQ", "QQ空间")
};

// Rows (or controls inside rows) that open a screen showing none of the row's words, by the drawn
// title of the screen (or "[picture]": any screen drawing that picture) and the row's first own
// words, or a control's words (a pattern when it starts with "^"; "row Class": the rows of that
// class and the controls in them), each for its reason (any other row opening a screen opens its
// own item; an entry of a menu is told apart by the walk).
struct OpensUnnamed {
    std::string_view screen;
    std::string_view row;
    std::string_view why;
};

inline const std::vector<OpensUnnamed> kOpensUnnamed = {
    {"设置", "反馈问题", "the feedback is a chat with the app's team, titled by the app's name"},
    {"个人资料", "身份认证",
     "the certification row opens the school's page for where the person's certification stands (its form, "
     "its review, the person's record), titled by that page"},
    {"成绩单", "教务成绩",
     "the school's score page, first in the records menu by the school's configuration, titles itself; the "
     "school's own list of queries offers the same page again by that title"},
    {"班级通讯录", "^.+班$",
     "a class's row opens the class's contacts, titled as the address book is and headed by the initials "
     "of their names: the class is named only on its row"},
    {"[chat_bottom_up_nor]", "row ZBChatCell",
     "a chat's rows draw no name: a head opens the page of the person whose message it is, the one the "
     "chat is titled by or the person themself"},
    {"宝贝详情", "发小纸条",
     "the call and message row draws no name: its message button opens the chat with the seller, named "
     "in the row above"},
    {"失物招领", "发小纸条",
     "the call and message row draws no name: its message button opens the chat with the publisher, "
     "named in the row above"},
    {"搜索社团 社团&组织", "[jiaruzuzhi@2x]",
     "the strip of the person's clubs shows one who is in none a join tile, which opens the list of all "
     "clubs to join"},
    {"全部 学校", "扫一扫",
     "an activity's scan button opens the scanner that signs its participants in, titled as every "
     "scanner is: the activity is named on its row alone"},
};

// The title of the person's own page, which names them by no text the walk reads: a control inside
// a row of theirs (their head on their post) that opens it opens their person.
inline constexpr std::string_view kOwnPageTitle = "我的主页";

// Routes that one step sends more than once on purpose, each for its reason: every other route
// of a data server sent twice on one tap is a doubled send or load.
struct SentAgain {
    std::string_view route; // as the stand-in logs it: server, method, route
    std::string_view why;
};

inline const std::vector<SentAgain> kSentAgain = {
    {"route GET yardmesh/ClubOrganization/ClubIndex",
     "the organisations page asks for its lists as its view loads and again each time it appears"},
    {"route GET yardmesh/ClubOrganization/DynamicList",
     "the organisations page asks for its latest activities with its lists, as it loads and as it appears"},
    {"rest GET rest/system/getQRCode",
     "the settings ask for the share row's address and, apart, for the address of the app's code picture"},
    {"route GET yardmesh/ClubElegant/ElegantIndex",
     "a club's detail starts its photo-post tab's refresh as its view loads, and reloads that tab's first "
     "page each time the detail appears"},
    {"records GET rest/score/queryNcreCode",
     "the computer-exam form fetches a new captcha each time its table draws the input row: as it opens and "
     "again as the exam dates and the provinces arrive"},
    {"route GET yardmesh/ClubOrganization/ClubApplyList",
     "a two-stage club's applicants screen asks for its new applicants' first page and, apart, for the "
     "first-screened applicants its strip counts (the journeys count each list asked once)"},
};

// Screen classes a role's walk does not reach, and who does: another role's walk (named by the
// role, and held: that walk fails when it no longer reaches the screen) or a journey (named by
// its test, and held: the journeys' fixture fails the test when it never shows the screen). Every
// screen the app can open is walked by one of them, or listed in kNoOpener.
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
    // His two-stage club's applicants: the tap on 申请人管理 changes nothing.
    {"OrgDetailApplyCont", "officer"},
    // The paid order to share and the unpaid one to pay are the student's and the officer's.
    {"PublicOrderCon", "student"},
    {"PayMainCon", "student"},
    {"ScoreMainViewController", "student"},
    // The teacher has a pay password: changing it or finding it back; the others set one.
    {"SetPayPasswordCon", "student"},
    {"ModifyPayPasswordCon", "teacher"},
    {"FindPayPasswordCon", "teacher"},
    {"ThumbListViewController", "CircleJourney.TheStudentLikesCommentsRepliesAndCollects"},
    {"UserActivityController", "student"},
    // The logged-out app: the guide at the first start, the login, the registration's two steps.
    {"AdverController", "OfficerJourney.RegisterThenTheOfficer"},
    {"LoginCon", "OfficerJourney.RegisterThenTheOfficer"},
    {"RegisterFirstCon", "OfficerJourney.RegisterThenTheOfficer"},
    {"RegisterThreeCon", "OfficerJourney.RegisterThenTheOfficer"},
    // The organiser's hub and its four lists: the walk's first 活动管理 is of an activity not his.
    {"ActivityManagerController", "ActivityJourney.TheOfficerRunsTheVolunteerDay"},
    {"InUseCheckManager", "ActivityJourney.TheOfficerRunsTheVolunteerDay"},
    {"TestSignManager", "ActivityJourney.TheOfficerRunsTheVolunteerDay"},
    {"InUseSignUpManager", "ActivityJourney.TheOfficerRunsTheVolunteerDay"},
    {"InUseExceptionManager", "ActivityJourney.TheOfficerRunsTheVolunteerDay"},
    {"UserActivityScanController", "ActivityJourney.TheStudentShowsHerCodeAndTidiesHerCollection"},
    // A result card comes with a query's answer, which takes a typed form.
    {"EnglishDetailViewController", "RecordsJourney.ACetQueryAskedForACaptchaSucceedsWithTheCodeTyped"},
    // The lists' menus, whose items the walk does not reach (the menu opens over the same screen).
    {"MarketMyCon", "BoardJourney.TheStudentPublishesAGoodWithTwoPicturesAndMarksItSold"},
    {"FindLostMyCon", "BoardJourney.TheStudentPostsALostNoticeCollectsAnotherAndCallsItsPoster"},
    // For a user of level 0, which none of the seeded roles is.
    {"SchoolOrgLatestMoreNoramlCon", "ClubsJourney.AStudentInNoClubSeesTheLatestActivitiesOnOnePage"},
    {"SchoolOrgQuickSearchCon", "ClubsJourney.TheStudentFindsAClubLooksAtItsPhotosAppliesAndScansAnother"},
    // Behind the applicants' rows, whose buttons decide for good.
    {"FirstChoseController", "ClubOfficerJourney.TheOfficerReviewsApplicantsMovesAMemberAndEditsTheClub"},
    {"OrgDetailFirstChoseManage",
     "ClubOfficerJourney.TheOfficerReviewsApplicantsMovesAMemberAndEditsTheClub"},
    {"OrgDetailInfoPositionController",
     "ClubOfficerJourney.TheOfficerReviewsApplicantsMovesAMemberAndEditsTheClub"},
    // The computer-exam result card, which takes the whole form filled.
    {"ComputerDetailCon", "RecordsJourney.AComputerExamQueryFilledInFullBringsTheResultCard"},
    // The officer's one-stage club's applicants, and a card opened from an applicant's head.
    {"OrgDetailCommunityApply",
     "ClubOfficerJourney.TheOfficerListsHisOneStageClubsApplicantsAndOpensOnesCard"},
    {"ShowUserDetailCon", "ClubOfficerJourney.TheOfficerListsHisOneStageClubsApplicantsAndOpensOnesCard"},
};

// Screen classes the app registers that no drawn control opens, with the reason.
struct NoOpener {
    std::string_view screen;
    std::string_view why;
};

inline const std::vector<NoOpener> kNoOpener = {
    {"FindMainController", "the native discovery page: the Discover tab shows the server's page instead, and "
                           "nothing else opens it (its pieces are checked by its screen tests)"},
    // The REST activity module: nothing creates its list, and its other screens open only from it.
    {"SchoolActivityMainCon", "the REST activity module's list: no screen creates it"},
    {"SchoolActivityMyCon", "the REST activity module's own lists: opened only from its list"},
    {"SchoolActivityDatailCon", "the REST activity module's detail: opened only from its lists"},
    {"PublicActivityCon", "the REST activity module's publishing form: opened only from its list and detail"},
    {"UserColunmController", "the REST activity module's participants: opened only from its detail"},
    // The organiser's participant screens the hub does not open: it opens its own four lists.
    {"AdminSignManager", "the older selected-participants screen: the hub's 入选人管理 opens the newer one"},
    {"AdminSignUpManager", "a signed-in list on the search header: the hub's 签到人管理 opens its own"},
    {"AdminExceptionController",
     "an exception review on the search header: the hub's 异常管理 opens its own"},
    {"AdminSignInCheckController", "a skeleton participant panel of ten sample rows: nothing opens it"},
    {"ActivityManagersBaseController", "the skeleton base of the participant panels: nothing opens it"},
    {"ActivityCheckManagerViewController",
     "a sign-up review with a search bar: the hub's 报名审核 opens its own"},
    {"NewMoreController", "a club activity's sign-up review: no screen creates it"},
    // The club search screens and the club administration's spare screens.
    {"SchoolOrgSearch",
     "the club search under a search box: no screen creates it (the quick search is used)"},
    {"SchoolOrgSearchController", "an activity's applicants under a search box: no screen creates it"},
    {"OrgDetailOrgApply", "a two-page applicants' review: 申请人管理 opens the two-stage club's own screen"},
    {"OrgDetailOrgApplyCon", "a smaller two-page applicants' container: nothing opens it"},
    {"OrgDetailShowHeaderController", "an empty screen: nothing creates it"},
    {"OriginizationMoreController", "an empty placeholder screen: nothing opens it"},
    // The app shell's screens that are never on display.
    {"SliderViewController", "the side-menu container: nothing makes it the root or puts it into a screen"},
    {"LeftViewController", "the side menu: nothing creates it (its rows' screens open from the settings)"},
    {"IconSelecteCon", "the home modules picker: nothing opens it"},
    {"WebTwoController", "a test screen of the web page screen: nothing opens it"},
    // The user's side.
    {"ManageAddressCon", "the shipping addresses: no row of the user centre leads to them"},
    {"EditAddressCon", "an address's editor: opened only from the shipping addresses"},
    {"ThemeCon", "the bars' colour chooser: nothing opens it"},
    {"RegisterTwoCon", "a registration step the registration does not pass"},
    {"RegisterFourCon", "an empty registration step the registration does not pass"},
    {"SchoolSelectController", "the school picker of a many-school build: this build serves one school"},
    {"PayPasswordWithBackForWebView",
     "the pay-password sheet over a page: it opens only with an order to pay, and the page command that "
     "asks for it names none (the wallet page's 输入支付密码 says the order is incomplete)"},
    // The circle and the timetable.
    {"PraiseController", "the older likers screen: a post's likes open the likes list instead"},
    {"CourseSystemImageViewcontroller", "the picture timetable: the grid's picture mode does the same, and "
                                        "nothing opens it"},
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

inline const std::vector<Awaited> kAwaitedFaults = {};

} // namespace pellak::testing::crawl
