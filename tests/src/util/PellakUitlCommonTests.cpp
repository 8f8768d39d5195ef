/*
 * Exercises a collection of static helpers for view layout, text, dates, key-value lists,
 * dialling, alert sounds and picture loading with a retry on tap. Most helpers are pure or change
 * the view passed in, so their tests compare frames, layers or return values. The others act on
 * shared state (toasts, played sounds, opened addresses, user defaults), which the fixtures reset
 * so that one test's traces don't reach the next. Time moves by explicit advances of the test
 * clock. The picture tests use a loopback server and wait until the view no longer carries a load.
 */
#include "support/Helpers.h"
#include "util/PellakUitlCommon.h"

#include "util/UITapGestureRecognizerMy.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/TimeZone.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Canvas.h"
#include "kit/net/HTTPRequestOperation.h"
#include "kit/services/SystemSound.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using namespace pellak;
using P = PellakUitlCommon;

class PellakUitlCommonTest : public kit::testing::Test {
protected:
    void SetUp() override {
        Test::SetUp();
        kit::ToastCenter::resetDefaultCenter();
        kit::SystemSounds::reset();
    }
    // The application is reset here as well, since it keeps the list of opened addresses that the
    // dialling test compares in full.
    void TearDown() override {
        kit::ToastCenter::resetDefaultCenter();
        kit::SystemSounds::reset();
        kit::Application::reset();
        Test::TearDown();
    }
};

// ---- Views and frames ------------------------------------------------------------------------

TEST_F(PellakUitlCommonTest, FlatViewsAndLines) {
    auto view = kit::create<kit::View>(kit::Rect(0, 0, 80, 40));
    // Without a colour and width the border falls back to white and 0.1.
    P::setFlat(view, 6);
    EXPECT_TRUE(view->layer.masksToBounds);
    EXPECT_DOUBLE_EQ(view->layer.cornerRadius, 6);
    EXPECT_DOUBLE_EQ(view->layer.borderWidth, 0.1);
    EXPECT_EQ(view->layer.borderColor, kit::Color(1, 1, 1, 1));

    P::setFlat(view, 3, kit::Color::redColor(), 2);
    EXPECT_DOUBLE_EQ(view->layer.cornerRadius, 3);
    EXPECT_DOUBLE_EQ(view->layer.borderWidth, 2);
    EXPECT_EQ(view->layer.borderColor, kit::Color::redColor());

    // Runs on the view that was just given a red border of 2, so the checks prove that radius,
    // width and colour are all overwritten.
    P::setGrayLine(view);
    EXPECT_DOUBLE_EQ(view->layer.cornerRadius, 1);
    EXPECT_DOUBLE_EQ(view->layer.borderWidth, 0.5);
    EXPECT_EQ(view->layer.borderColor, kit::Color(210 / 255.0, 210 / 255.0, 210 / 255.0));

    auto avatar = kit::create<kit::ImageView>(kit::Rect(0, 0, 50, 50));
    P::setLayImageView(avatar);
    // Half the side of 50, which turns the square into a circle.
    EXPECT_DOUBLE_EQ(avatar->layer.cornerRadius, 25);
    EXPECT_TRUE(avatar->clipsToBounds());
    EXPECT_EQ(avatar->contentMode, kit::ContentMode::ScaleAspectFill);
    EXPECT_EQ(avatar->layer.shadowColor, kit::Color::whiteColor());
    EXPECT_EQ(avatar->layer.shadowOffset, kit::Size(10, 10));
    EXPECT_DOUBLE_EQ(avatar->layer.shadowOpacity, 0.5);
    EXPECT_DOUBLE_EQ(avatar->layer.shadowRadius, 0);
    EXPECT_DOUBLE_EQ(avatar->layer.borderWidth, 0);
    EXPECT_EQ(avatar->backgroundColor(), kit::Color::whiteColor());

    // A null view is accepted and ignored.
    P::setFlat(nullptr, 1);
    P::setGrayLine(nullptr);
    P::setLayImageView(nullptr);
}

TEST_F(PellakUitlCommonTest, FrameSidesAndTheViewBelow) {
    auto view = kit::create<kit::View>(kit::Rect(10, 20, 30, 40));
    // Each setter moves one side and must leave the other three alone; after four calls nothing of
    // the old frame is left.
    P::setViewXLoaction(view, 1);
    P::setViewYLoaction(view, 2);
    P::setViewWLoaction(view, 3);
    P::setViewHLoaction(view, 4);
    EXPECT_EQ(view->frame(), kit::Rect(1, 2, 3, 4));

    auto below = kit::create<kit::View>(kit::Rect(5, 0, 100, 10));
    // The upper view ends at 50 + 30 = 80, and the gap of 8 puts the lower one at y 88. Its x and
    // size stay.
    P::setYLoaction(kit::create<kit::View>(kit::Rect(0, 50, 10, 30)), below, 8);
    EXPECT_EQ(below->frame(), kit::Rect(5, 88, 100, 10));
    // With either view missing nothing moves, as the unchanged frame below confirms.
    P::setYLoaction(nullptr, below, 8);
    P::setYLoaction(view, nullptr, 8);
    P::setViewXLoaction(nullptr, 1);
    EXPECT_EQ(below->frame(), kit::Rect(5, 88, 100, 10));
}

// System 14 under the fixed measurer: "你好ab" is 14 + 14 + 7 + 7 = 42 wide, lines 16.8 high.
TEST_F(PellakUitlCommonTest, LabelsTakeTheSizeOfTheirText) {
    // A maxWidth of 0 means no limit; otherwise the width is the smaller of 42 and the limit, so
    // 30 cuts and 50 does not. With autoLine set the label keeps its 200.
    struct Case {
        double maxWidth;
        bool autoLine;
        double width;
    };
    for (const Case& c : {Case{0, false, 42}, Case{30, false, 30}, Case{42, false, 42}, Case{50, false, 42},
                          Case{0, true, 200}}) {
        auto label = kit::create<kit::Label>(kit::Rect(10, 10, 200, 20));
        label->setFont(kit::Font::systemFont(14));
        label->setText("你好ab");
        P::setWidth(label, c.maxWidth, c.autoLine);
        EXPECT_EQ(label->frame(), kit::Rect(10, 10, c.width, 20)) << c.maxWidth << " " << c.autoLine;
    }

    // At 30 wide the text breaks into "你好" and "ab": two lines.
    for (const auto& [maxHeight, height] : {std::pair{0.0, 33.6}, {20.0, 20.0}, {40.0, 33.6}}) {
        // Two lines of 16.8 make 33.6. A limit of 0 means none, 20 caps the height, and 40 is
        // above the need and changes nothing. The width stays at 30 because it decides where the
        // text breaks.
        auto label = kit::create<kit::Label>(kit::Rect(10, 10, 30, 20));
        label->setFont(kit::Font::systemFont(14));
        label->setText("你好ab");
        P::setHeight(label, maxHeight);
        EXPECT_EQ(label->frame().origin, kit::Point(10, 10));
        EXPECT_DOUBLE_EQ(label->frame().width(), 30);
        EXPECT_NEAR(label->frame().height(), height, 1e-9) << maxHeight;
    }
    P::setWidth(nullptr, 0, false);
    P::setHeight(nullptr, 0);
}

TEST_F(PellakUitlCommonTest, ButtonsTakeTheWidthOfTheirTitleAndAPlaceInTheArea) {
    // The title's width of 28 replaces 80 and the type picks x. "right" gives 10 + 200 - 28 = 182,
    // but a button already further right, at 190, stays there. "content" centres: 10 + (200 - 28)
    // / 2 = 96. "left" takes the start of the area, 10. "middle" keeps the old x and still shrinks
    // the button. With autoLine set the frame is not touched at all.
    struct Case {
        const char* contentType;
        double x; // the button's x before
        bool autoLine;
        kit::Rect frame;
    };
    // "确认" at 14 points is 28 wide; the area starts at 10 and is 200 wide.
    const Case cases[] = {
        {"right", 100, false, {182, 0, 28, 30}},  {"right", 190, false, {190, 0, 28, 30}},
        {"content", 100, false, {96, 0, 28, 30}}, {"left", 100, false, {10, 0, 28, 30}},
        {"middle", 100, false, {100, 0, 28, 30}}, {"left", 100, true, {100, 0, 80, 30}},
    };
    for (const auto& c : cases) {
        auto button = kit::create<kit::Button>(kit::Rect(c.x, 0, 80, 30));
        button->setTitle("确认");
        button->titleLabel()->setFont(kit::Font::systemFont(14));
        P::setButtonWidth(button, 200, c.autoLine, c.contentType, 10);
        EXPECT_EQ(button->frame(), c.frame) << c.contentType << " " << c.x;
    }
}

TEST_F(PellakUitlCommonTest, ScreenFramesAddUpTheWayToTheScreensView) {
    // A null view yields this fixed frame, not an empty one, so callers can't detect null by
    // testing for a zero rectangle.
    EXPECT_EQ(P::relativeFrameForScreenWithView(nullptr), kit::Rect(0, 0, 230, 0));

    auto root = kit::create<kit::View>(kit::Rect(0, 0, 320, 568));
    auto scroll = kit::create<kit::ScrollView>(kit::Rect(0, 64, 320, 504));
    scroll->setContentSize({320, 2000});
    scroll->setContentOffset({0, 100});
    auto card = kit::create<kit::View>(kit::Rect(5, 140, 300, 100));
    auto view = kit::create<kit::View>(kit::Rect(10, 10, 50, 40));
    root->addSubview(scroll);
    scroll->addSubview(card);
    card->addSubview(view);
    // Origins add up on the way to the screen-sized root, and a scroll view's content offset is
    // taken off: x is 5 + 10 = 15, y is 214 - 100 = 114. The size is the view's own.
    EXPECT_EQ(P::relativeFrameForScreenWithView(view), kit::Rect(15, 64 + 140 + 10 - 100, 50, 40));

    // A chain that never reaches a screen-sized view stops where the views end.
    auto loose = kit::create<kit::View>(kit::Rect(0, 0, 100, 100));
    auto inner = kit::create<kit::View>(kit::Rect(7, 9, 20, 20));
    loose->addSubview(inner);
    // The outermost view sits at the origin here, so the sum equals the inner view's own frame.
    EXPECT_EQ(P::relativeFrameForScreenWithView(inner), kit::Rect(7, 9, 20, 20));
}

TEST_F(PellakUitlCommonTest, AShakeSwingsAndComesBackToRest) {
    auto view = kit::create<kit::View>(kit::Rect(0, 0, 100, 30));
    // The arguments are the number of swings and the delay before they start.
    P::shakeView(view, 3, 0.1f);
    const kit::Animation* swing = view->layer.animationForKey("shake");
    ASSERT_TRUE(swing);
    EXPECT_DOUBLE_EQ(swing->repeatCount, 3);
    EXPECT_TRUE(swing->autoreverses);
    // The duration covers one direction. Autoreverse doubles it, so three swings last 3 * 2 * 0.07
    // = 0.42 s, the figure used in the advance below.
    EXPECT_DOUBLE_EQ(swing->duration, 0.07);
    EXPECT_EQ(std::get<kit::AffineTransform>(swing->from), kit::AffineTransform::translation(-0.5, 0));
    EXPECT_EQ(std::get<kit::AffineTransform>(swing->to), kit::AffineTransform::translation(0.5, 0));
    // 0.1 of delay, three swings there and back, then the settle after the same delay.
    kit::testing::advance(0.1 + 0.42 + 0.1 + 0.05 + 0.01);
    // A shake must not leave its half-point shift behind, or the view would stay out of place.
    EXPECT_TRUE(view->transform().isIdentity());
    P::shakeView(nullptr, 1, 0);
}

TEST_F(PellakUitlCommonTest, PicturesAreFittedIntoTheTargetSize) {
    const kit::Color red = kit::Color::redColor();
    auto wide = kit::Image::imageWithColor(red, {100, 50});
    // The picture shrinks by 0.4 to 40 x 20 and covers y 10 to 30 of the square canvas. The
    // samples at y 5 and 35 therefore hit clear margins and the one at 20 hits red.
    auto fitted = P::updateSizeImage(wide, {40, 40});
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->size(), kit::Size(40, 40));
    EXPECT_DOUBLE_EQ(fitted->scale(), 1);
    // 40 x 20 in the middle: clear above and below.
    EXPECT_EQ(fitted->colorAt(20, 5).alpha(), 0);
    EXPECT_EQ(fitted->colorAt(20, 20), red);
    EXPECT_EQ(fitted->colorAt(20, 35).alpha(), 0);

    auto tall = P::updateSizeImage(kit::Image::imageWithColor(red, {50, 100}), {40, 40});
    // The same with the sides swapped: 20 x 40 covers x 10 to 30, so x 5 is clear.
    EXPECT_EQ(tall->colorAt(5, 20).alpha(), 0);
    EXPECT_EQ(tall->colorAt(20, 20), red);

    // No picture or an unusable size gives null. NaN needs its own row because a comparison such
    // as "width <= 0" is false for it and would let it through.
    EXPECT_EQ(P::updateSizeImage(nullptr, {40, 40}), nullptr);
    EXPECT_EQ(P::updateSizeImage(wide, {0, 40}), nullptr);
    EXPECT_EQ(P::updateSizeImage(wide, {-3, 40}), nullptr);
    EXPECT_EQ(P::updateSizeImage(wide, {std::nan(""), 40}), nullptr);
}

TEST_F(PellakUitlCommonTest, SetImageViewWithAPictureCentresIt) {
    auto view = kit::create<kit::ImageView>(kit::Rect(0, 0, 40, 40));
    // Switched on beforehand so that the later check proves the call switches it off.
    view->userInteractionEnabled = true;
    auto picture = kit::Image::imageWithColor(kit::Color::blueColor(), {10, 10});
    P::setImageView(view, picture);
    EXPECT_EQ(view->image(), picture);
    EXPECT_EQ(view->contentMode, kit::ContentMode::Center);
    EXPECT_FALSE(view->userInteractionEnabled);
    P::setImageView(nullptr, picture);
}

// ---- Texts, numbers and dates ----------------------------------------------------------------

TEST_F(PellakUitlCommonTest, JoiningLists) {
    // An empty list gives no text at all, not an empty text, so the caller must test the optional
    // before using it.
    EXPECT_EQ(P::spalider(kit::Array()), std::nullopt);
    EXPECT_EQ(P::spalider(kit::Array{"12"}), "12");
    EXPECT_EQ(P::spalider(kit::Array{"a", "b", "c"}), "a,b,c");
    // Entries that are not texts are joined by their description, without padding: 2.5 stays
    // "2.5".
    EXPECT_EQ(P::spalider(kit::Array{3, 2.5, "x"}), "3,2.5,x");
    EXPECT_EQ(P::spalider(std::vector<std::string>{}), std::nullopt);
    EXPECT_EQ(P::spalider(std::vector<std::string>{"101", "102"}), "101,102");
}

TEST_F(PellakUitlCommonTest, DigitsOnly) {
    // Missing and empty text both count as digits, so a caller that needs a number must test for
    // emptiness itself. Digits of other scripts pass too, so true does not mean ASCII. Despite the
    // name nothing is trimmed: a space at either end makes the answer false.
    struct Case {
        std::optional<std::string> text;
        bool digits;
    };
    const Case cases[] = {
        {"20151234", true}, {"", true},      {std::nullopt, true}, {"٣٤٥", true},
        {"12a34", false},   {" 123", false}, {"123 ", false},      {"a", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(P::trimming(c.text), c.digits) << c.text.value_or("(null)");
    }
}

TEST_F(PellakUitlCommonTest, MobileNumbers) {
    // Samples of accepted prefixes from the 13, 14, 15 and 18 ranges. Membership is decided by the
    // third digit as well: 147 passes, while 148 and 154 are refused below.
    for (const char* good : {"13012345678", "13912345678", "14712345678", "15012345678", "15312345678",
                             "15512345678", "15912345678", "18012345678", "18912345678"}) {
        EXPECT_TRUE(P::isPhoneNumber(std::string(good))) << good;
    }
    EXPECT_TRUE(kit::ToastCenter::defaultCenter().history().empty());
    EXPECT_EQ(kit::ToastCenter::defaultCenter().visibleText(), std::nullopt);

    // Wrong prefixes, ten and twelve digits, a trailing letter, a trailing line feed, a country
    // code and a comma in third place. The line feed matters because a pattern's end anchor can
    // match just before it, and the comma entry has the right length of 11, so length alone would
    // not catch it.
    const std::vector<std::string> bad{"15412345678",   "14812345678",    "17012345678",
                                       "1381234567",    "138123456789",   "1381234567a",
                                       "13812345678\n", "+8613812345678", "15,12345678"};
    // Each refusal says why, once its predecessor's message has gone (a repeat waiting its turn
    // would be dropped).
    const auto messageGone = [] {
        kit::testing::advance(kit::ToastCenter::defaultCenter().secondsUntilShown());
    };
    for (const auto& number : bad) {
        EXPECT_FALSE(P::isPhoneNumber(number)) << number;
        messageGone();
    }
    EXPECT_FALSE(P::isPhoneNumber(std::string()));
    messageGone();
    EXPECT_FALSE(P::isPhoneNumber(std::nullopt));
    // Long enough for the last message to have come and gone before the history is compared.
    kit::testing::advance(100);
    // One format message per bad number, then the two for empty and missing input, which have a
    // text of their own. The exact comparison also fails if a refusal toasts twice.
    std::vector<std::string> expected(bad.size(), "请输入正确的手机号码！");
    expected.push_back("手机号码不能为空！");
    expected.push_back("手机号码不能为空！");
    EXPECT_EQ(kit::ToastCenter::defaultCenter().history(), expected);
}

TEST_F(PellakUitlCommonTest, EscapingAddresses) {
    // Spaces and non-ASCII characters are escaped as UTF-8 bytes, while the characters that divide
    // an address (":", "/", "?", "&", "=", "#") stay, so the query and fragment keep working.
    EXPECT_EQ(P::nilURL(std::string("http://h.example/图 片.jpg?a=1&b=2#top")),
              "http://h.example/%E5%9B%BE%20%E7%89%87.jpg?a=1&b=2#top");
    // A percent sign with no hex digits after it is escaped itself.
    EXPECT_EQ(P::nilURL(std::string("http://h.example/100%")), "http://h.example/100%25");
    EXPECT_EQ(P::nilURL(std::nullopt), std::nullopt);
}

TEST_F(PellakUitlCommonTest, KeysInACommaList) {
    // Keys are compared with whole entries between commas: "3" is not found in "13". Spaces are
    // not trimmed either, so " 3" is a different entry.
    EXPECT_TRUE(P::isPublic(std::string("1,3,7"), std::string("3")));
    EXPECT_TRUE(P::isPublic(std::string("7"), std::string("7")));
    EXPECT_FALSE(P::isPublic(std::string("1, 3,7"), std::string("3")));
    EXPECT_FALSE(P::isPublic(std::string("13,7"), std::string("3")));
    EXPECT_FALSE(P::isPublic(std::nullopt, std::string("3")));
    EXPECT_FALSE(P::isPublic(std::string("1,3"), std::nullopt));
}

TEST_F(PellakUitlCommonTest, DatesAsTextAndBack) {
    const kit::Date now(kit::testing::kFixtureNow);
    EXPECT_EQ(P::dateFormatter("yyyy-MM-dd HH:mm:ss", now), "2025-12-12 10:00:00");
    EXPECT_EQ(P::dateFormatter("MM月dd日", now), "12月12日");
    // Reading the text back with the same pattern returns the very same moment, which holds
    // because both directions use the same time zone.
    EXPECT_EQ(P::createByString(std::string("2025-12-12 10:00:00"), "yyyy-MM-dd HH:mm:ss"), now);
    EXPECT_EQ(P::createByString(std::string("2025/12/12 10:00"), "yyyy/MM/dd HH:mm"), now);
    // Text that does not fit the pattern gives nothing, not some default date.
    EXPECT_EQ(P::createByString(std::string("昨天"), "yyyy-MM-dd"), std::nullopt);
    EXPECT_EQ(P::createByString(std::nullopt, "yyyy-MM-dd"), std::nullopt);
}

TEST_F(PellakUitlCommonTest, WeekdaysFollowBeijingTime) {
    const double sundayBeijing = 1765641600; // 2025-12-14 00:00 in Beijing
    // One day and eight hours after Sunday's midnight: Monday 08:00 in Beijing, which is midnight
    // in UTC.
    const double mondayBeijing = sundayBeijing + 86400 + 8 * 3600;
    // The flag chooses between the Chinese character and a digit. Digits run from Monday as 1 to
    // Sunday as 7.
    EXPECT_EQ(P::weekdayStringFromDate(kit::Date(sundayBeijing + 12 * 3600), false), "天");
    EXPECT_EQ(P::weekdayStringFromDate(kit::Date(sundayBeijing + 12 * 3600), true), "7");
    EXPECT_EQ(P::weekdayStringFromDate(kit::Date(mondayBeijing), false), "一");
    EXPECT_EQ(P::weekdayStringFromDate(kit::Date(mondayBeijing), true), "1");
    EXPECT_EQ(P::weekdayStringFromDate(kit::Date(kit::testing::kFixtureNow), false), "五");
    // An hour before Sunday's midnight is still Saturday, so the day changes at Beijing's midnight
    // and not at UTC's.
    EXPECT_EQ(P::weekdayStringFromDate(kit::Date(sundayBeijing - 3600), true), "6");

    // Sunday 23:30 in London is Monday 07:30 in Beijing.
    kit::TimeZone::setDefault(*kit::TimeZone::named("Europe/London"));
    // The base is Sunday 00:00 UTC, and London is on UTC in December. The formatter follows the
    // default zone and says Sunday, while the weekday helper ignores that zone.
    const kit::Date londonSunday(1765670400 + 23.5 * 3600);
    EXPECT_EQ(P::dateFormatter("EEE HH:mm", londonSunday), "Sun 23:30");
    EXPECT_EQ(P::weekdayStringFromDate(londonSunday, false), "一");
    // A date without a valid time gives an empty text.
    EXPECT_EQ(P::weekdayStringFromDate(kit::Date(std::nan("")), true), "");
}

TEST_F(PellakUitlCommonTest, WholeSecondsBetweenDates) {
    struct Case {
        double start;
        double end;
        std::int64_t seconds;
    };
    // A span with NaN or infinity gives 0, and so does one too large for the result type, as from
    // -1e300 to 1e300: converting such a double to an integer is undefined in C++, so it has to be
    // caught first. An end before the start gives a negative count, with the fraction cut: 10.2 -
    // 70.5 = -60.3 becomes -60.
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : {Case{10.2, 70.9, 59}, Case{70.5, 10.2, -60}, Case{0, 0, 0}, Case{100, 160, 60},
                          Case{nan, 10, 0}, Case{0, inf, 0}, Case{-1e300, 1e300, 0}}) {
        EXPECT_EQ(P::showTime(kit::Date(c.start), kit::Date(c.end)), c.seconds) << c.start << " " << c.end;
    }
}

// ---- Lists -----------------------------------------------------------------------------------

TEST_F(PellakUitlCommonTest, LookupsInKeyValueLists) {
    kit::Dictionary dictionary{{"1", "学生"}, {"2", "老师"}, {"3", "老师"}, {"4", 5}};
    // Two keys hold this value and the first in order wins.
    EXPECT_EQ(P::getKeyForDic(dictionary, "老师"), "2");
    // The stored value is the number 5, and a number does not match the text "5".
    EXPECT_EQ(P::getKeyForDic(dictionary, "5"), std::nullopt);
    EXPECT_EQ(P::getKeyForDic(kit::Dictionary(), "老师"), std::nullopt);

    // The list mixes in an entry that is no dictionary, a value that is no text and a duplicate
    // value. Lookups pass over the first two and answer with the first match, so "书籍" leads to key
    // "3" and not "4".
    kit::Array list{kit::Dictionary{{"key", "1"}, {"value", "全部"}}, "not a dictionary",
                    kit::Dictionary{{"key", "2"}, {"value", 7}},
                    kit::Dictionary{{"key", "3"}, {"value", "书籍"}},
                    kit::Dictionary{{"key", "4"}, {"value", "书籍"}}};
    EXPECT_EQ(P::getValueForDic(list, "3"), "书籍");
    EXPECT_EQ(P::getValueForDic(list, "2"), std::nullopt) << "a value that is not a text";
    EXPECT_EQ(P::getValueForDic(list, "9"), std::nullopt);
    EXPECT_EQ(P::getKeyForDic2(list, "书籍"), "3");
    EXPECT_EQ(P::getKeyForDic2(list, "7"), std::nullopt);
    EXPECT_EQ(P::getKeyForDic2(kit::Array(), "书籍"), std::nullopt);
}

TEST_F(PellakUitlCommonTest, RemovingTheEntriesOfAPrefix) {
    kit::Array list{"全部", "书籍", "全部"};
    // The prefix finds the first "全部", and then the entries equal to it go, so both copies
    // disappear.
    P::removeData(list, "全");
    EXPECT_EQ(list, (kit::Array{"书籍"}));
    // Neither a prefix without a match nor an empty one removes anything. The empty case needs
    // care, as an empty text is a prefix of any entry.
    P::removeData(list, "电");
    P::removeData(list, "");
    EXPECT_EQ(list, (kit::Array{"书籍"}));
    // copy() yields a list that can't be changed, and the call must leave it alone instead of
    // failing.
    kit::Array fixed = kit::Array{"全部"}.copy();
    P::removeData(fixed, "全部");
    EXPECT_EQ(fixed.count(), 1u) << "an unchangeable list is left as it is";

    // Only the first match decides: other entries with the prefix stay.
    std::vector<std::string> names{"全部类型", "书籍", "全部", "全部类型"};
    // The first match is "全部类型", so its two copies go; "全部" starts with the prefix too but is not
    // equal to that match and stays.
    P::removeData(names, "全部");
    EXPECT_EQ(names, (std::vector<std::string>{"书籍", "全部"}));
    P::removeData(names, "数码");
    EXPECT_EQ(names.size(), 2u);
}

// ---- Device ----------------------------------------------------------------------------------

TEST_F(PellakUitlCommonTest, OnlyDialableNumbersAreCalled) {
    // Besides digits, the signs + - ( ) , ; * # and spaces are accepted. In the address "#"
    // becomes %23, since it would otherwise start a fragment, and a space becomes %20.
    const std::pair<const char*, const char*> dialable[] = {
        {"13812345678", "tel://13812345678"},       {"+86-138-1234-5678", "tel://+86-138-1234-5678"},
        {"(0571)88888888", "tel://(0571)88888888"}, {"0571-88888888,123", "tel://0571-88888888,123"},
        {"10086*1#", "tel://10086*1%23"},           {"138 1234 5678;9", "tel://138%201234%205678;9"},
    };
    std::vector<std::string> expected;
    for (const auto& [number, url] : dialable) {
        P::callPhone(std::string(number));
        expected.push_back(url);
    }
    // Missing and empty input, letters, slashes, other schemes, Chinese numerals, a line feed, a
    // percent sign, query characters and a dot. A single foreign character refuses the whole
    // number; nothing is stripped to make it dialable.
    for (const auto& number :
         std::vector<std::optional<std::string>>{std::nullopt, "", "123;rm", "12//34", "sms:123", "一二三",
                                                 "123\n456", "12%2334", "1?a=b", "12.3"}) {
        P::callPhone(number);
    }
    // Compares the full list in order, so a refused number that opened anything would fail here
    // too.
    EXPECT_EQ(kit::Application::shared().openedURLs(), expected);
}

class MessageSoundTest : public PellakUitlCommonTest {
protected:
    // The gate is a flag in the user defaults. While it is set, an alert with both flags is
    // dropped.
    static bool gate() { return kit::UserDefaults::standard().boolForKey(PellakUitlCommon::kPlayAudioMy); }
    static std::size_t plays(kit::SystemSoundID sound) {
        const auto& played = kit::SystemSounds::shared().playedSounds();
        return static_cast<std::size_t>(std::count(played.begin(), played.end(), sound));
    }
    // Vibrations are logged in the same list as sounds, so they are subtracted to leave the
    // audible ones.
    static std::size_t sounds() { return kit::SystemSounds::shared().playedSounds().size() - vibrations(); }
    static std::size_t vibrations() { return plays(kit::SystemSoundIDVibrate); }
};

TEST_F(MessageSoundTest, WithBothFlagsFurtherAlertsWaitForTheSoundToEnd) {
    P::playSound2(true, true);
    EXPECT_EQ(sounds(), 1u);
    EXPECT_EQ(vibrations(), 1u);
    EXPECT_TRUE(gate());
    // This call comes while the chime is still playing, so it adds neither a sound nor a
    // vibration.
    P::playSound2(true, true);
    EXPECT_EQ(sounds(), 1u);
    EXPECT_EQ(vibrations(), 1u);

    // The bundle's chime lasts 0.75 s.
    kit::testing::advance(0.8);
    // At 0.8 s the chime of 0.75 s has ended, and its end has cleared the gate.
    EXPECT_FALSE(gate());
    P::playSound2(true, true);
    EXPECT_EQ(sounds(), 2u);
}

TEST_F(MessageSoundTest, WithOneFlagTheNextAlertIsNotHeldBack) {
    P::playSound2(true, false);
    // A single flag does not set the gate, so the second call plays at once although no time has
    // passed.
    EXPECT_FALSE(gate());
    P::playSound2(true, false);
    EXPECT_EQ(sounds(), 2u);
    EXPECT_EQ(vibrations(), 0u);

    P::playSound2(false, true);
    P::playSound2(false, true);
    EXPECT_EQ(vibrations(), 2u);
    EXPECT_EQ(sounds(), 2u);
    EXPECT_FALSE(gate());

    // With neither flag set the gate stays open.
    P::playSound2(false, false);
    EXPECT_FALSE(gate());
}

TEST_F(MessageSoundTest, AGateLeftSetSilencesUntilTheLaunchReset) {
    // The flag sits in the user defaults and not in the player, so it can be set with no sound
    // running. There is then no end of a sound to clear it, and the call leaves it set.
    kit::UserDefaults::standard().setBool(true, PellakUitlCommon::kPlayAudioMy);
    P::playSound2(true, true);
    EXPECT_TRUE(kit::SystemSounds::shared().playedSounds().empty());
}

TEST_F(MessageSoundTest, WithoutASoundTheGateDoesNotStayShut) {
    const char* previous = std::getenv("PELLAK_RESOURCES");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = previous ? previous : "";
    setenv("PELLAK_RESOURCES", home().c_str(), 1);
    // The main bundle has to be built anew after the variable changes, or it would go on using the
    // old resource folder.
    kit::Bundle::resetMain();

    P::playSound2(true, true);
    EXPECT_EQ(sounds(), 0u);
    EXPECT_EQ(vibrations(), 1u);
    // With no chime to play, nothing would later report its end, so the gate must be open again
    // when the call returns. Otherwise the next alert would be dropped.
    EXPECT_FALSE(gate());
    P::playSound2(true, true);
    EXPECT_EQ(vibrations(), 2u);

    // A variable that was not set is removed again, not set to an empty text. The checks above are
    // EXPECTs, which carry on after a failure, so this restoring is reached in any case.
    if (previous) {
        setenv("PELLAK_RESOURCES", saved.c_str(), 1);
    } else {
        unsetenv("PELLAK_RESOURCES");
    }
    kit::Bundle::resetMain();
}

// ---- Pictures from addresses -----------------------------------------------------------------

using kit::testing::ServerReply;

using kit::testing::pngBytes;

// A key window holding the picture view (10, 100, 100, 100), and the loopback server.
class PictureLoadTest : public kit::testing::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        window = kit::create<kit::Window>();
        window->makeKeyAndVisible();
        view = kit::create<kit::ImageView>(kit::Rect(10, 100, 100, 100));
        window->addSubview(view);
        // Three separate pictures, so that comparing pointers tells which of them the view shows.
        defaultImage = kit::Image::imageWithColor(kit::Color::grayColor(), {2, 2});
        placeholder = kit::Image::imageWithColor(kit::Color::whiteColor(), {2, 2});
        error = kit::Image::imageWithColor(kit::Color::redColor(), {2, 2});
    }
    void TearDown() override {
        window.reset();
        view.reset();
        kit::Application::reset();
        ServerTest::TearDown();
    }

    // Gives null for no recognizer, for several, and for one of another type. A non-null answer
    // therefore also proves that the retry is the view's sole recognizer.
    std::shared_ptr<UITapGestureRecognizerMy> retry() const {
        const auto& all = view->gestureRecognizers();
        return all.size() == 1 ? std::dynamic_pointer_cast<UITapGestureRecognizerMy>(all.front()) : nullptr;
    }
    // Waits for the load into the view to end.
    bool settled() {
        // A running load is attached to the view under this key and detached when it ends. The key
        // has to match the loader's, or the wait would be over at once and the checks would run
        // too early.
        return kit::testing::runUntil([this] { return view->attached(ImageLoadingKey()).isNone(); });
    }
    static const char* ImageLoadingKey() { return "pellak.imageLoading.operation"; }

    std::shared_ptr<kit::Window> window;
    std::shared_ptr<kit::ImageView> view;
    kit::ImagePtr defaultImage;
    kit::ImagePtr placeholder;
    kit::ImagePtr error;
};

TEST_F(PictureLoadTest, AnEmptyAddressShowsTheDefaultPicture) {
    for (const kit::Value& url : {kit::Value(), kit::Value::null(), kit::Value(""), kit::Value("  ")}) {
        // Cleared in each round, so that the default picture can't be left from the round before.
        view->setImage(nullptr);
        P::setImageView(view, url, defaultImage, placeholder, error);
        EXPECT_EQ(view->image(), defaultImage) << url.description();
        EXPECT_TRUE(view->gestureRecognizers().empty());
    }
    kit::testing::runUntilIdle();
    // Checked after the main loop is idle: an empty address must not reach the server.
    EXPECT_EQ(server.requestCount(), 0u);
    P::setImageView(nullptr, kit::Value("http://x"), defaultImage, placeholder, error);
}

TEST_F(PictureLoadTest, AFailedPictureRetriesOnATapUntilItLoads) {
    std::string body = pngBytes(kit::Color::blueColor());
    bool available = false;
    // The handler refers to the local flag, so setting it later turns the same address from a 404
    // into a picture.
    server.route("GET", "/p/图 1.png", [&](const kit::testing::ServerRequest&) {
        return available ? ServerReply::text(body, "image/png")
                         : ServerReply::text("gone", "text/plain", 404);
    });
    const std::string address = server.url("/p/图 1.png");
    {
        // The caller's pictures may go right after the call: the retry keeps what it needs.
        auto temporaryPlaceholder = kit::Image::imageWithColor(kit::Color::whiteColor(), {3, 3});
        // Both pictures lose these owners at the closing brace. The recognizer itself holds them
        // weakly, so the locks below succeed only if the helper keeps them alive elsewhere.
        auto temporaryError = kit::Image::imageWithColor(kit::Color::redColor(), {3, 3});
        P::setImageView(view, kit::Value(address), defaultImage, temporaryPlaceholder, temporaryError);
        EXPECT_EQ(view->image(), temporaryPlaceholder);
        // The content mode follows the state: fit during the first load, fill by stretching for
        // the error picture, centred during a retry, and aspect fill once the picture is there.
        EXPECT_EQ(view->contentMode, kit::ContentMode::ScaleAspectFit);
        EXPECT_TRUE(view->clipsToBounds());
    }
    ASSERT_TRUE(settled());
    auto recognizer = retry();
    ASSERT_TRUE(recognizer);
    EXPECT_TRUE(recognizer->hasTarget("reloadUrl:"));
    // The recognizer stores the address after escaping, ready for use as it stands.
    EXPECT_EQ(recognizer->url, server.url("/p/%E5%9B%BE%201.png"));
    EXPECT_EQ(recognizer->imageView.lock(), view);
    ASSERT_TRUE(recognizer->errorImage.lock());
    ASSERT_TRUE(recognizer->placeholderImage.lock());
    EXPECT_EQ(view->image(), recognizer->errorImage.lock());
    EXPECT_EQ(view->contentMode, kit::ContentMode::ScaleToFill);
    // An image view ignores touches by default, so without this the tap could not arrive.
    EXPECT_TRUE(view->userInteractionEnabled);

    // A tap retries the same address, not escaped again; it fails again: still one retry.
    ASSERT_TRUE(kit::testing::tap(view));
    EXPECT_EQ(view->image(), recognizer->placeholderImage.lock());
    EXPECT_EQ(view->contentMode, kit::ContentMode::Center);
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->gestureRecognizers().size(), 1u);
    EXPECT_EQ(view->image(), recognizer->errorImage.lock());
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, requests[1].path);
    // The server reports the path decoded. Had the retry escaped the stored address again, percent
    // sequences would still show here.
    EXPECT_EQ(requests[1].path, "/p/图 1.png");

    available = true;
    ASSERT_TRUE(kit::testing::tap(view));
    ASSERT_TRUE(settled());
    // Success takes the retry away, so a later tap doesn't load the picture again.
    EXPECT_TRUE(view->gestureRecognizers().empty());
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->colorAt(1, 1), kit::Color::blueColor());
    EXPECT_EQ(view->contentMode, kit::ContentMode::ScaleAspectFill);
}

TEST_F(PictureLoadTest, TheCallersOwnRecognizerStays) {
    server.route("GET", "/ok.png", ServerReply::text(pngBytes(kit::Color::greenColor()), "image/png"));
    int opened = 0;
    auto own =
        kit::create<kit::TapGestureRecognizer>([&](kit::GestureRecognizer&) { ++opened; }, "showOtherHome:");
    // Added before the load, so the failing load finds a recognizer in place and adds no retry of
    // its own.
    view->addGestureRecognizer(own);
    view->userInteractionEnabled = true;

    P::setImageView(view, kit::Value(server.url("/missing.png")), defaultImage, placeholder, error);
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->image(), error);
    EXPECT_EQ(view->gestureRecognizers().size(), 1u) << "no retry over the caller's recognizer";

    P::setImageView(view, kit::Value(server.url("/ok.png")), defaultImage, placeholder, error);
    ASSERT_TRUE(settled());
    ASSERT_EQ(view->gestureRecognizers().size(), 1u);
    // Success removes the helper's own retry but must not clear recognizers in general; the tap
    // below shows that the caller's still works.
    EXPECT_EQ(view->gestureRecognizers().front(), own);
    ASSERT_TRUE(kit::testing::tap(view));
    EXPECT_EQ(opened, 1);
}

TEST_F(PictureLoadTest, AReusedViewRetriesItsLatestAddress) {
    server.route("GET", "/b.png", ServerReply::text("no", "text/plain", 500));
    // There is no route for this address, so the load fails and leaves a retry behind.
    P::setImageView(view, kit::Value(server.url("/a.png")), defaultImage, placeholder, error);
    ASSERT_TRUE(settled());
    auto first = retry();
    ASSERT_TRUE(first);
    P::setImageView(view, kit::Value(server.url("/b.png")), defaultImage, placeholder, error);
    ASSERT_TRUE(settled());
    // The second failure reuses the recognizer and replaces its address. A second one would make a
    // single tap load twice, and an old address would bring back the wrong picture.
    ASSERT_EQ(retry(), first);
    EXPECT_EQ(first->url, server.url("/b.png"));

    // Bytes that are not a picture fail as well.
    server.route("GET", "/c.png", ServerReply::text("not a picture", "image/png"));
    P::setImageView(view, kit::Value(server.url("/c.png")), defaultImage, placeholder, error);
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->image(), error);
    // The reused recognizer follows a third address too, this time after a failure in decoding.
    EXPECT_EQ(first->url, server.url("/c.png"));
}

TEST_F(PictureLoadTest, ALaterLoadIntoTheSameViewWins) {
    server.route("GET", "/red.png", ServerReply::text(pngBytes(kit::Color::redColor()), "image/png"));
    server.route("GET", "/green.png", ServerReply::text(pngBytes(kit::Color::greenColor()), "image/png"));
    // Everything the first load could still hand to the main loop has arrived and been dropped.
    auto drained = [] {
        return kit::net::HTTPRequestOperation::waitForPendingDeliveries(10) && kit::testing::runUntilIdle();
    };
    P::setImageView(view, kit::Value(server.url("/red.png")), defaultImage, placeholder, error);
    P::setImageView(view, kit::Value(server.url("/green.png")), defaultImage, placeholder, error);
    ASSERT_TRUE(settled());
    // settled() reports on the newer load; draining also gives the replaced one time to interfere
    // before the colour is checked.
    ASSERT_TRUE(drained());
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->colorAt(1, 1), kit::Color::greenColor());
    // The dropped load must not count as a failure either, or a retry for red would sit on the
    // green picture.
    EXPECT_TRUE(view->gestureRecognizers().empty());

    // An empty address also stops a load under way.
    P::setImageView(view, kit::Value(server.url("/red.png")), defaultImage, placeholder, error);
    // Replaces the load started one line earlier; without the stop, red would arrive during
    // draining and cover the default picture.
    P::setImageView(view, kit::Value(""), defaultImage, placeholder, error);
    ASSERT_TRUE(drained());
    EXPECT_EQ(view->image(), defaultImage);
}

} // namespace
