// The splash advert: fetched for the next launch, shown from what the last launch stored when its
// school and period match, closed by its countdown, its skip button or a tap.

#include "AppFixture.h"

#include "Entity/ClickIOSVO.h"
#include "kit/foundation/Data.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Sandbox.h"
#include "kit/graphics/Color.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "support/Helpers.h"
#include "widgets/ImageView+WebCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace pellak::testing {
namespace {

// Route names as script() and sent() take them: this one answers updateLoadingInfo(), and the one
// below receives the report of a tap on the advert.
constexpr const char* kAdvertRoute = "config/advert";
constexpr const char* kClickRoute = "config/clickAdv";

// Fixture for the splash. SetUp() stores a matching school and a picture, store() puts an advert
// into the defaults as the last launch would have left it, and show() raises the splash from
// there. The splash belongs to a shared DefaultService object, so tests that show it several times
// destroy that object between cases.
class SplashTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The same school as in advert(), so an advert with default arguments is due unless a test
        // changes something.
        defaults().setObject(kit::Value("10"), "userSchoolId");
        DefaultService::storeSplashPicture(kit::testing::pngBytes(kit::Color(1, 0, 0)));
    }
    // The arguments are raw JSON and bring their own quotes: "\"3000\"" gives a text, "3000" a
    // number and "null" no value. The default period runs from 09:00 to 11:00, around the tests'
    // clock, which stands at 10:00:00 that day.
    static std::string advert(const std::string& keep = "\"3000\"", const std::string& school = "\"10\"",
                              const std::string& begin = "\"2025-12-12 09:00:00\"",
                              const std::string& end = "\"2025-12-12 11:00:00\"") {
        return R"({"id":"88","schoolId":)" + school + R"(,"img":"http://127.0.0.1:1/a.png","keep":)" + keep +
               R"(,"beginTime":)" + begin + R"(,"endTime":)" + end +
               R"(,"click":{"type":"in","data":"202","dataId":"5"}})";
    }
    // Stored as bytes and not as text, which is also the form the fetch leaves behind.
    static void store(const std::string& json) {
        defaults().setObject(kit::Value(kit::data::fromString(json)), DefaultService::kLoadInfoData);
    }
    // Both the window and the tagged view inside it are needed; a window without the splash does
    // not count as shown.
    static bool shown() {
        auto window = DefaultService::splashWindow();
        return window && window->viewWithTag(static_cast<int>(DefaultService::kSplashTag));
    }
    // Without a label the result is an empty text, so a comparison with a number fails with a
    // readable message and no null pointer is followed.
    static std::string countdown() {
        auto instance = DefaultService::shareInstance();
        return instance->lable ? instance->lable->text().value_or("") : "";
    }
    static void show() {
        DefaultService::shareInstance()->showLoadingView();
        kit::testing::runUntilIdle();
    }
};

TEST_F(SplashTest, TheCountdownShowsWholeSecondsAndClosesAfterZero) {
    struct Case {
        const char* keep;
        std::vector<std::string> shows;
    };
    // keep is in milliseconds, as text or number, and is cut down to whole seconds: 3999 gives 3
    // and 500 gives 0. What cannot be read gives 0 too. The zero is shown for a second of its own,
    // so 3000 stays up for four seconds.
    const Case cases[] = {
        {"\"3000\"", {"3", "2", "1", "0"}},
        {"5000", {"5", "4", "3", "2", "1", "0"}},
        {"\"3999\"", {"3", "2", "1", "0"}},
        {"\"500\"", {"0"}},
        {"\"abc\"", {"0"}},
        {"null", {"0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep);
        store(advert(c.keep));
        show();
        ASSERT_TRUE(shown());
        // The splash has a window of its own at the status bar's level, above the app's normal
        // window.
        EXPECT_EQ(DefaultService::splashWindow()->windowLevel(), kit::WindowLevelStatusBar);
        // Each pass reads the number and then lets a second go by, so the last pass, which reads
        // 0, is also the one that closes the splash.
        for (std::size_t i = 0; i < c.shows.size(); ++i) {
            EXPECT_EQ(countdown(), c.shows[i]);
            kit::testing::advance(1);
        }
        EXPECT_FALSE(shown());
        EXPECT_FALSE(DefaultService::splashWindow());
        // Drops the shared object so that the next case starts without this one's label and count.
        DefaultService::distroyInstance();
    }
}

TEST_F(SplashTest, ShownOnlyForTheSchoolAndInsideItsPeriod) {
    struct Case {
        const char* name;
        std::string json;
        bool shown;
    };
    // With the clock at 10:00:00, a begin of 09:59:59 is inside and 10:00:01 is not. When neither
    // time can be read, both become now and the splash is still shown, so the limits themselves
    // belong to the period. An unreadable begin does not help an advert that ended at 09:59:00.
    const Case cases[] = {
        {"inside", advert(), true},
        {"began a second ago", advert("3000", "\"10\"", "\"2025-12-12 09:59:59\""), true},
        {"ended a minute ago", advert("3000", "\"10\"", "\"2025-12-12 09:00:00\"", "\"2025-12-12 09:59:00\""),
         false},
        {"not begun", advert("3000", "\"10\"", "\"2025-12-12 10:00:01\""), false},
        {"another school", advert("3000", "\"11\""), false},
        {"school as a number", advert("3000", "10"), true},
        {"no school", advert("3000", "null"), false},
        // A time that cannot be read counts as now.
        {"no begin", advert("3000", "\"10\"", "null"), true},
        {"unreadable end", advert("3000", "\"10\"", "\"2025-12-12 09:00:00\"", "\"tomorrow\""), true},
        {"neither time readable", advert("3000", "\"10\"", "[1]", "{}"), true},
        {"unreadable begin, ended", advert("3000", "\"10\"", "\"soon\"", "\"2025-12-12 09:59:00\""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.json);
        // The question and the act must agree, since a caller can hold pictures back on the
        // strength of splashDue() before the splash is shown.
        EXPECT_EQ(DefaultService::splashDue(), c.shown);
        show();
        EXPECT_EQ(shown(), c.shown);
        DefaultService::distroyInstance();
    }
}

TEST_F(SplashTest, DamagedStoredAdvertsShowNothing) {
    // A hundred thousand open brackets: a parser that calls itself for each level without a limit
    // could run out of stack here.
    std::string deep(100000, '[');
    // The cases range from bytes that are no JSON to sound JSON of the wrong shape. The one with a
    // NUL byte passes its length explicitly, because a string built from the bare literal would
    // stop at the NUL.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"not JSON", "<html>"},
        {"cut short", advert().substr(0, 40)},
        {"NUL byte", std::string("{\"schoolId\":\"1\0\"}", 18)},
        {"deep nesting", deep},
        {"a list", "[1,2,3]"},
        {"a text", "\"10\""},
        {"wrong types", R"({"schoolId":{"a":1},"beginTime":[1],"endTime":2,"keep":{}})"},
    };
    for (const auto& [name, json] : cases) {
        SCOPED_TRACE(name);
        store(json);
        show();
        EXPECT_FALSE(shown());
    }
}

TEST_F(SplashTest, WithoutAPictureTheWhiteSplashStillCountsDownAndSkips) {
    store(advert());
    // Names that are no picture of the caches folder (outside it, empty, gone) load nothing.
    const std::vector<const char*> names = {"../../defaults.json", "/etc/passwd", "", "missing-file",
                                            nullptr};
    // The null entry stands for no stored name at all. It needs its own branch, which removes the
    // name that SetUp() stored.
    for (const char* name : names) {
        SCOPED_TRACE(name ? name : "none stored");
        if (name) {
            defaults().setObject(kit::Value(name), DefaultService::kLoadImageData);
        } else {
            defaults().removeObjectForKey(DefaultService::kLoadImageData);
        }
        show();
        ASSERT_TRUE(shown());
        auto splash =
            DefaultService::splashWindow()->viewWithTag(static_cast<int>(DefaultService::kSplashTag));
        EXPECT_EQ(splash->backgroundColor(), kit::Color::whiteColor());
        // The picture view is the splash's first subview and has to exist even without an image;
        // the white background then shows through.
        auto picture = std::dynamic_pointer_cast<kit::ImageView>(splash->subviews().front());
        ASSERT_TRUE(picture);
        EXPECT_FALSE(picture->image());
        EXPECT_TRUE(kit::testing::findButton(splash, "跳过"));
        EXPECT_EQ(countdown(), "3");
        kit::testing::advance(1);
        EXPECT_EQ(countdown(), "2");
        ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(splash, "跳过")));
        // Checked with no time passing after the tap: skipping closes at once, without waiting for
        // the next tick.
        EXPECT_FALSE(shown());
        DefaultService::distroyInstance();
    }
}

TEST_F(SplashTest, SkipClosesAtOnceAndStopsTheTimer) {
    store(advert("5000"));
    show();
    int reloads = 0;
    auto owner = std::make_shared<int>(0);
    // Counts the notification that makes the side-menu container put its content back after a
    // splash.
    kit::NotificationCenter::defaultCenter().addObserver(owner, DefaultService::kReloadMainVCNotify, nullptr,
                                                         [&](const kit::Notification&) { ++reloads; });
    auto skip = kit::testing::findButton(DefaultService::splashWindow(), DefaultService::kSkipTitle);
    ASSERT_TRUE(skip);
    ASSERT_TRUE(kit::testing::tap(skip));
    EXPECT_FALSE(shown());
    // Exactly one: closing must not announce itself twice.
    EXPECT_EQ(reloads, 1);
    auto instance = DefaultService::shareInstance();
    EXPECT_FALSE(instance->timer);
    kit::testing::advance(3);
    // The count started at 5 and three seconds have passed. A timer still running would have
    // brought it down to 2.
    EXPECT_EQ(instance->timeInt, 5);
}

TEST_F(SplashTest, ATapClosesReportsOnceAndOpensTheAdvertsAction) {
    script(kClickRoute, R"({"error":0})");
    store(advert());
    show();
    std::vector<std::shared_ptr<ClickIOSVO>> routed;
    // The hook is replaced by a recorder, so the test sees what would be opened without any screen
    // being opened.
    shellHooks().routeTapAction = [&](const std::shared_ptr<ClickIOSVO>& vo,
                                      const std::shared_ptr<kit::ViewController>&) { routed.push_back(vo); };
    // Asks for a view that accepts touches and has an image, which tells the advert's picture from
    // image views that are there for decoration.
    auto picture =
        kit::testing::findView<kit::ImageView>(DefaultService::splashWindow(), [](const kit::ImageView& v) {
            return v.userInteractionEnabled && v.image();
        });
    ASSERT_TRUE(picture);
    ASSERT_TRUE(kit::testing::tap(picture));
    EXPECT_FALSE(shown());
    ASSERT_EQ(routed.size(), 1u);
    // These values come from the click object inside the stored advert, carried through to the
    // hook.
    EXPECT_EQ(routed[0]->type, "in");
    EXPECT_EQ(routed[0]->data, "202");
    // The report goes out as a request of its own, so it is waited for; the splash has already
    // closed without waiting for it.
    ASSERT_TRUE(kit::testing::runUntil([&] { return !sent(kClickRoute).empty(); }, 20));
    EXPECT_EQ(sent(kClickRoute).size(), 1u);
    EXPECT_EQ(sent(kClickRoute)[0].param("advId"), "88");
    settleRequests();
}

// Adds what the fetch needs: an advert whose picture comes from the test server, and the path
// under which that picture is kept.
class SplashFetchTest : public SplashTest {
protected:
    // Swaps the fixed picture address in advert() for one on the test server. The old text must
    // match the one there exactly: if it is not found, replace() throws.
    std::string advertWithPicture(const std::string& path) {
        auto json = advert();
        const std::string old = "http://127.0.0.1:1/a.png";
        json.replace(json.find(old), old.size(), server.url(path));
        return json;
    }
    // The defaults hold a name, and splashPicturePath() turns it into a path. With nothing stored
    // the name is empty.
    static std::filesystem::path picturePath() {
        return DefaultService::splashPicturePath(
            defaults().stringForKey(DefaultService::kLoadImageData).value_or(""));
    }
};

TEST_F(SplashFetchTest, TheAdvertAndItsPictureAreKeptForTheNextLaunch) {
    server.route("GET", "/pic.png",
                 kit::testing::ServerReply::text(kit::testing::pngBytes(kit::Color(0, 0, 1)), "image/png"));
    script(kAdvertRoute, R"({"error":0,"data":)" + advertWithPicture("/pic.png") + "}");
    // What SetUp() stored goes first, so that anything found afterwards must have come from this
    // fetch.
    defaults().removeObjectForKey(DefaultService::kLoadInfoData);
    defaults().removeObjectForKey(DefaultService::kLoadImageData);
    DefaultService::updateLoadingInfo();
    // The wait is for the picture's name and not for the advert, because the picture has to be
    // downloaded after the advert that names it.
    ASSERT_TRUE(kit::testing::runUntil(
        [] { return !defaults().objectForKey(DefaultService::kLoadImageData).isNone(); }, 20));
    EXPECT_TRUE(defaults().dataForKey(DefaultService::kLoadInfoData));
    EXPECT_TRUE(std::filesystem::exists(picturePath()));
    EXPECT_EQ(picturePath().parent_path(), kit::Sandbox::caches());
    // Only the name is in the defaults, not the bytes.
    EXPECT_TRUE(defaults().objectForKey(DefaultService::kLoadImageData).isText());
    // Plays the next launch: the splash is raised from the stored record and picture.
    show();
    EXPECT_TRUE(shown());
}

TEST_F(SplashFetchTest, PicturesThatCannotBeKeptRemoveTheStoredOne) {
    struct Case {
        const char* name;
        kit::testing::ServerReply reply;
    };
    // Just over the limit, by 1024 bytes, so it is the size that is refused and not the content
    // type.
    std::string huge(DefaultService::kSplashPictureMaxBytes + 1024, 'x');
    // A PNG whose header asks for 60000 x 60000 pixels: refused by its header, never decoded.
    std::string bomb("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60\x08\x06\0\0\0", 29);
    // One reply for each way to fail: status, content, size in bytes, size in pixels. In the last,
    // the bytes 00 00 EA 60 are 60000, once for the width and once for the height, and the
    // explicit length of 29 keeps the NUL bytes inside the string.
    const Case cases[] = {
        {"missing", kit::testing::ServerReply::text("no", "text/plain", 404)},
        {"not a picture", kit::testing::ServerReply::text("<html>", "text/html")},
        {"too large", kit::testing::ServerReply::text(huge, "image/png")},
        {"too many pixels", kit::testing::ServerReply::text(bomb, "image/png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A good picture is stored again for each case. The case before removed it, and the wait
        // below would otherwise be over before the new answer had come.
        DefaultService::storeSplashPicture(kit::testing::pngBytes(kit::Color(1, 0, 0)));
        server.route("GET", "/bad.png", c.reply);
        script(kAdvertRoute, R"({"error":0,"data":)" + advertWithPicture("/bad.png") + "}");
        DefaultService::updateLoadingInfo();
        ASSERT_TRUE(kit::testing::runUntil(
            [] { return defaults().objectForKey(DefaultService::kLoadImageData).isNone(); }, 20));
        // Nothing of it is left in the caches folder, whole or in part.
        for (const auto& entry : std::filesystem::directory_iterator(kit::Sandbox::caches())) {
            EXPECT_EQ(entry.path().filename().string().find("splash"), std::string::npos) << entry.path();
        }
        server.clearRequests();
    }
}

TEST_F(SplashFetchTest, NoAdvertRemovesTheRecordButKeepsThePicture) {
    store(advert());
    // This error, with the message "404", is the answer that means there is no advert. The next
    // test shows that another error leaves the record alone.
    script(kAdvertRoute, R"({"error":1,"message":"404"})");
    DefaultService::updateLoadingInfo();
    ASSERT_TRUE(
        kit::testing::runUntil([] { return !defaults().dataForKey(DefaultService::kLoadInfoData); }, 20));
    // The picture may stay because it is not shown by itself: without a record there is no splash,
    // as the last check confirms.
    EXPECT_FALSE(defaults().objectForKey(DefaultService::kLoadImageData).isNone());
    show();
    EXPECT_FALSE(shown());
}

TEST_F(SplashFetchTest, OtherAnswersKeepTheStoredAdvert) {
    for (const char* reply : {R"({"error":1,"message":"busy"})", R"({"error":0,"data":[1,2]})", "[]"}) {
        SCOPED_TRACE(reply);
        store(advert());
        script(kAdvertRoute, reply);
        // Earlier requests are forgotten, so the wait below ends on this pass's request and not on
        // one from the pass before.
        server.clearRequests();
        DefaultService::updateLoadingInfo();
        ASSERT_TRUE(kit::testing::runUntil([&] { return !sent(kAdvertRoute).empty(); }, 20));
        // Nothing is supposed to change, so there is no condition to wait for. A condition that
        // stays false keeps the loop going for 0.2 seconds, which gives the reply time to be
        // handled.
        kit::testing::runUntil([] { return false; }, 0.2);
        // Compared byte for byte: the record must be neither removed nor written anew in another
        // form.
        EXPECT_EQ(defaults().dataForKey(DefaultService::kLoadInfoData), kit::data::fromString(advert()));
    }
}

// The pictures of the screens under the advert that the disk cache holds are read when it goes:
// until then their views show the placeholder and nothing is decoded; a view given another
// picture meanwhile keeps that one.
TEST_F(SplashTest, PicturesOnDiskUnderTheAdvertAreReadWhenItGoes) {
    auto& loader = kit::ImageLoader::shared();
    const std::string cached = "http://127.0.0.1:1/cached.png";
    ASSERT_TRUE(loader.store(cached, kit::data::fromString(kit::testing::pngBytes(kit::Color(0, 1, 0)))));
    // Emptying the memory cache leaves the copy on disk as the one source, which is the case the
    // hold is about.
    loader.clearMemory();
    store(advert());
    ASSERT_TRUE(DefaultService::splashDue());
    // The hold is set before the splash is up, and after the check that one is due: it is the
    // splash's closing that releases it.
    WebCache::holdDiskPictures();
    show();
    ASSERT_TRUE(shown());
    const auto placeholder = kit::Image::imageWithColor(kit::Color(0, 0, 1));
    const auto other = kit::Image::imageWithColor(kit::Color(1, 1, 0));
    auto waiting = kit::create<kit::ImageView>(kit::Rect(0, 0, 10, 10));
    auto replaced = kit::create<kit::ImageView>(kit::Rect(0, 0, 10, 10));
    WebCache::setImageWithURL(waiting, cached, placeholder);
    WebCache::setImageWithURL(replaced, cached, placeholder);
    // An empty address with another placeholder makes the view's earlier request out of date. The
    // release must then leave this view alone.
    WebCache::setImageWithURL(replaced, "", other);
    kit::testing::runUntilIdle();
    EXPECT_EQ(waiting->image(), placeholder);
    // Nothing in memory means that the disk copy was not even read, not just that it was not
    // shown.
    EXPECT_EQ(loader.memoryCount(), 0u);

    // The default countdown of 3, 2, 1, 0 lasts four seconds, so five take the splash past its
    // end.
    kit::testing::advance(5);
    ASSERT_FALSE(shown());
    ASSERT_TRUE(waiting->image());
    EXPECT_NE(waiting->image(), placeholder);
    // Four pixels is the width of the picture put into the disk cache above, so the view shows
    // that one.
    EXPECT_EQ(waiting->image()->pixelWidth(), 4);
    EXPECT_EQ(replaced->image(), other);
    // Later pictures are read at once again.
    auto later = kit::create<kit::ImageView>(kit::Rect(0, 0, 10, 10));
    // Memory is emptied again, so this picture too has to come from disk. The check follows with
    // no run of the loop between, which proves the read is immediate.
    loader.clearMemory();
    WebCache::setImageWithURL(later, cached, placeholder);
    EXPECT_NE(later->image(), placeholder);
}

TEST_F(SplashTest, TheSkipTitleAndCountdownStayInsideTheirBadge) {
    // Ten seconds gives a countdown of two digits, a wider text than the other tests' single
    // digit.
    store(advert("\"10000\""));
    show();
    auto splash = DefaultService::splashWindow()->viewWithTag(static_cast<int>(DefaultService::kSplashTag));
    ASSERT_TRUE(splash);
    auto badge = kit::testing::findView<kit::ImageView>(
        splash, [](const kit::ImageView& v) { return v.image() && v.frame().width() == 50; });
    ASSERT_TRUE(badge);
    // The badge's frame is treated as a circle and compared with text converted to the splash's
    // coordinates, so it holds for a badge placed directly in the splash.
    const kit::Rect disc = badge->frame();
    auto skip = kit::testing::findButton(splash, "跳过");
    ASSERT_TRUE(skip);
    ASSERT_EQ(countdown(), "10");
    for (const auto& label : {skip->titleLabel(), DefaultService::shareInstance()->lable}) {
        SCOPED_TRACE(label->displayText());
        // Measures where the text is drawn and not the label's whole frame, which may reach
        // outside the circle without harm.
        const kit::Rect text = label->convertRectTo(label->drawingRect(), splash);
        for (const kit::Point corner :
             {text.origin, kit::Point(text.maxX(), text.minY()), kit::Point(text.minX(), text.maxY()),
              kit::Point(text.maxX(), text.maxY())}) {
            // When all four corners lie in a circle, so does the rectangle between them. The limit
            // is 50 / 2 - 1 = 24 points from the centre: a corner 18 across and 15 down is about
            // 23.4 away and passes, one 20 across and 15 down is 25 away and fails.
            EXPECT_LE(std::hypot(corner.x - disc.midX(), corner.y - disc.midY()), disc.width() / 2 - 1)
                << corner.x << "," << corner.y;
        }
    }
}

} // namespace
} // namespace pellak::testing
