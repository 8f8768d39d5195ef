// The app's server calls against the stand-in, the server side everyone runs the app with:
// - every route the app's sources name is one the stand-in serves;
// - walked through the app's own API layer with the parameters it sends, each call of the table
//   succeeds and its reply reads into a record that holds what the screens draw;
// - a picture a loaded page asks for goes through the page screen, the app's picker and the
//   upload it makes, and the page is handed the address the reply gives.
// A route the sources name is either walked here or listed in kNotWalked, so a new route needs
// a row (or a place on that list) before the tests pass.

#include "Entity/BlackUserEntity.h"
#include "Entity/CategoryEntity.h"
#include "Entity/CircleListVO.h"
#include "Entity/CircleUserVO.h"
#include "Entity/ClassMatesVO.h"
#include "Entity/CommentEntity.h"
#include "Entity/ConfigureVO.h"
#include "Entity/CourceVO.h"
#include "Entity/EduCourseVO.h"
#include "Entity/FindLostEntity.h"
#include "Entity/FindMainEntity.h"
#include "Entity/GuideTipsVO.h"
#include "Entity/MarketEntity.h"
#include "Entity/ModuleVO.h"
#include "Entity/NewSingleCenterConVO.h"
#include "Entity/OtherUserEntity.h"
#include "Entity/PushMessageVO.h"
#include "Entity/SchoolActivityEntity.h"
#include "Entity/SchoolSelectVO.h"
#include "Entity/ScoreVO.h"
#include "Entity/SingleRemindVO.h"
#include "Entity/UserInfoEntity.h"
#include "Entity/VideoEntity.h"
#include "activity/ActivityLists.h"
#include "activity/ActivityManagerController.h"
#include "activity/ActivityRecords.h"
#include "activity/AdminActivityRecords.h"
#include "activitymanage/ManagerLists.h"
#include "app/AppDelegate.h"
#include "app/JPushObject.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/testing/Drawn.h"
#include "kit/testing/UI.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "kit/web/HeadlessWebEngine.h"
#include "main/AppWebServices.h"
#include "net/NetworkObject.h"
#include "net/Object+HttpWithSession.h"
#include "net/Object+PortAPI.h"
#include "net/PortAPI+Account.h"
#include "net/PortAPI+Activity.h"
#include "net/PortAPI+Circle.h"
#include "net/PortAPI+Course.h"
#include "net/PortAPI+Discover.h"
#include "net/PortAPI+InterestClass.h"
#include "net/PortAPI+ItemComments.h"
#include "net/PortAPI+Items.h"
#include "net/PortAPI+Market.h"
#include "net/PortAPI+Message.h"
#include "net/PortAPI+Misc.h"
#include "net/PortAPI+PagePackage.h"
#include "net/PortAPI+Payment.h"
#include "net/PortAPI+Reminder.h"
#include "net/PortAPI+Schedule.h"
#include "net/PortAPI+Score.h"
#include "net/PortAPI+Shell.h"
#include "net/PortAPI+UserCentre.h"
#include "net/UploadPhotoService.h"
#include "net/WebTools.h"
#include "org/OrgCommon.h"
#include "org/OrgModels.h"
#include "orgadmin/ApplicantRecords.h"
#include "standin/StandInClient.h"
#include "store/ObjectStore.h"
#include "support/ApiStandIn.h"
#include "support/ServedReplies.h"
#include "web/GoWebTool.h"
#include "web/VornWebViewController.h"
#include "web/WebServices.h"
#include "widgets/ImagePickerController.h"
#include "widgets/PWMainView.h"
#include "widgets/PagedList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace pellak::testing {
namespace {

// Texts of the sources that look like routes and are none.
const std::set<std::string> kNoRoutes = {
    "Asia/Shanghai", "Library/AddressBook", "img/bg",     "yyyy/MM/dd",      "application/json",
    "image/jpeg",    "text/html",           "text/plain", "text/javascript",
    "circle/main", // the circle's module, named in a comment
};

// Route prefixes the API layer completes in code, with every completion it makes.
const std::map<std::string, std::vector<std::string>> kComposed = {
    {"rest/lostFound/", {"addCollect", "deleteCollect", "queryComment", "addComment"}},
    {"rest/schoolMarket/", {"addCollect", "deleteCollect", "queryComment", "addComment"}},
    {"rest/activity/", {"addMyCollect", "deleteCollect", "queryComment", "addActivityComment"}},
    {"rest/video/", {"addCollect", "deleteCollect", "queryComment", "addComment"}},
    {"rest/user/", {"{id}/updateHead"}},
};

// The route texts the app's sources name ("r=module/controller/action", "module/controller/action",
// "rest/...", "edu/..."), prefixes completed. The sources are read once a run.
std::set<std::string> readRoutesInSources() {
    // Built once, since compiling the expression is costly. It takes a quoted text that starts
    // with rest/ or edu/ at any depth, or has three or two segments, and needs a question mark, an
    // ampersand or the closing quotation mark after it. Group 1 leaves out the quotation mark and
    // the "r=": from "r=circle/main/mine" it gives circle/main/mine.
    static const std::regex route(
        R"re("(?:r=)?((?:rest|edu)/[A-Za-z0-9/_]+|[A-Za-z]+/[A-Za-z]+/[A-Za-z0-9_=+\-]+|[A-Za-z]+/[A-Za-z]+)[?&"])re");
    // A set, so a route named in several files counts once.
    std::set<std::string> out;
    // The source folder comes from a build definition. If it does not exist the iterator throws,
    // so a wrong path cannot pass for a program without routes.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(PELLAK_SOURCE_DIR) / "src")) {
        const auto extension = entry.path().extension();
        // Other files in the tree, and folders, are passed over.
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) {
            continue;
        }
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // The text is kept in a named string because the match below holds positions inside it,
        // not copies.
        const std::string source = text.str();
        // Every match begins at a quotation mark: the expression is tried at each one in turn, as
        // a search of the whole text would find them, rather than at every character.
        std::vector<std::string> names;
        // Steps from one quotation mark to the next until find reports no more. The two branches
        // below decide where the next try begins.
        for (std::size_t at = source.find('"'); at != std::string::npos;) {
            std::smatch match;
            // The flag match_continuous lets the expression match only at the position given.
            // Without it the search would run ahead to a later route from every quotation mark,
            // repeating work and reporting the same name several times.
            if (std::regex_search(source.cbegin() + static_cast<std::ptrdiff_t>(at), source.cend(), match,
                                  route, std::regex_constants::match_continuous)) {
                // Copied into a string here, before match goes out of scope.
                names.push_back(match[1]);
                // Jumps past the whole match, closing quotation mark included. Otherwise that mark
                // would be tried as the start of the next text. When the match ends at the end of
                // the file, find gives npos and the loop ends.
                at = source.find('"', at + static_cast<std::size_t>(match.length(0)));
            } else {
                // Without a match the step is one character, so the next candidate may be the
                // closing mark of the same text. That is harmless, because the expression then has
                // to match what follows it.
                at = source.find('"', at + 1);
            }
        }
        for (const std::string& name : names) {
            // Dates, media types and folder names have the shape of a two- or three-segment route
            // and are filtered by their full text.
            if (kNoRoutes.contains(name)) {
                continue;
            }
            // A prefix such as rest/video/ is not a route itself. It is replaced by its
            // completions, here rest/video/addCollect and three more, and the continue below keeps
            // the bare prefix out of the result. A new completion in the API layer has to be added
            // to kComposed by hand, or the tests will not know of it.
            if (auto composed = kComposed.find(name); composed != kComposed.end()) {
                for (const auto& action : composed->second) {
                    out.insert(name + action);
                }
                continue;
            }
            out.insert(name);
        }
    }
    return out;
}

const std::set<std::string>& routesInSources() {
    // Filled on the first call and reused by the later tests of the run. The reference stays valid
    // until the program ends.
    static const std::set<std::string> routes = readRoutesInSources();
    return routes;
}

class RouteContractTest : public ApiStandInTest {
protected:
    // Runs one call of the API layer to its end; true when it succeeded.
    bool ran(const std::function<void(kit::Object&, std::function<void()>, PortAPI::FailedBlock)>& call,
             std::string* failure) {
        // Both outcomes are counted instead of noted in a flag, so a call that answers twice is
        // caught as well.
        int successes = 0;
        int failures = 0;
        call(
            *sender, [&] { ++successes; },
            [&](const PortAPI::Failure& f) {
                ++failures;
                *failure = f.text();
            });
        // Waits for the first answer of either kind, up to 20. A call that answers nothing adds a
        // failure here and then also returns false.
        EXPECT_TRUE(kit::testing::runUntil([&] { return successes + failures > 0; }, 20));
        // Lets work that is still queued run, so that a second answer arriving right after the
        // first is counted before the result is judged.
        kit::testing::runUntilIdle();
        // Exactly one success and no failure. Two successes count as a failed run, which matters
        // for calls that are given the same end block in two places. In that case the failure text
        // stays empty.
        return successes == 1 && failures == 0;
    }
};

TEST_F(RouteContractTest, EveryRouteTheAppNamesIsServed) {
    // Collected into a set first, because the loop below looks up well over a hundred names.
    std::set<std::string> served;
    for (const auto& route : standIn.routes()) {
        served.insert(route.route);
    }
    const auto named = routesInSources();
    // Guards against an empty proof: if the source folder or the expression found next to nothing,
    // the loop below would pass without checking much. The number is a floor, not the exact count.
    ASSERT_GT(named.size(), 150u);
    for (const auto& route : named) {
        EXPECT_TRUE(served.contains(route))
            << "the app calls \"" << route << "\", which the stand-in does not serve";
    }
}

using Done = std::function<void()>;
using Call = std::function<void(kit::Object&, Done, PortAPI::FailedBlock)>;
using Kept = std::map<std::string, std::string>;

// The seeded people the rows act as.
enum class Role { Student, Teacher, Officer };

// The phone number and the password a role logs in with. The texts are literals, so the plain
// pointers stay valid.
struct Account {
    const char* account;
    const char* password;
};

// The switch has no default, which lets a compiler warn when a role is added without an account.
// Student leaves the switch and takes the return at the end. These are the values of the seed, so
// they stop working for the student once the last rows of the writes have changed his phone and
// password.
Account accountOf(Role role) {
    switch (role) {
    case Role::Teacher:
        return {"13800000002", "jiaoshi123"};
    case Role::Officer:
        return {"13800000003", "ganbu123"};
    case Role::Student:
        break;
    }
    return {"13800000001", "xuesheng123"};
}

// One call of the app: the route it asks (as the stand-in records it), who asks, and the call,
// which hands what it read to checks naming the fields the screens draw.
struct Walk {
    // Compared with the recorded requests after the call, in the registered form: a number in the
    // path is written {id}. Two rows may share a route, as the two captcha calls on
    // rest/user/getValidCode do.
    const char* route;
    // The table's runner logs in again whenever this differs from the row before, so rows of one
    // role are best kept together.
    Role role;
    // Called with the sender, the block to call on success and the one for failure. A call must
    // reach exactly one of the two blocks, once.
    Call call;
};

// A result block that checks what was read, then ends the call.
template <class T> PortAPI::ResultBlock<T> reading(Done done, std::function<void(const T&)> check) {
    // Both blocks are captured by value, as the reply arrives after the row's call has returned.
    // The check comes first so that its failures carry the row's trace. An ASSERT inside the check
    // leaves only the check: done still runs, and the row ends at once instead of waiting out its
    // time.
    return [done, check](const T& value) {
        check(value);
        done();
    };
}

template <class T> PortAPI::ResultBlock<T> anything(Done done) {
    // For rows whose reply has no content worth checking: success itself is the test. What was
    // read is ignored.
    return [done](const T&) { done(); };
}

// Turns a missing text into an empty one, which keeps the tables free of value_or. An id that was
// not read is then kept as an empty text and shows up as a refusal in the row that uses it.
std::string text(const std::optional<std::string>& value) {
    return value.value_or("");
}

// What the rows' calls need alive until their replies are in, kept until the test ends.
std::vector<std::shared_ptr<void>>& held() {
    // Pointers to void take objects of unrelated types; a shared pointer still destroys its object
    // through the right type. The list outlives a test because it is static, so the tests that
    // fill it clear it themselves.
    static std::vector<std::shared_ptr<void>> objects;
    return objects;
}

using Wrapper = void (*)(const std::string&, const kit::Value&, WrapperSuccess, WrapperFailure);

// A route as a screen asks it through one of the screens' request wrappers on the route API
// server: the reply's `data` goes to the check, a refusal or a lost exchange to the failed block.
Call routed(Wrapper wrapper, const char* route, std::function<kit::Dictionary()> params,
            std::function<void(const kit::Value&)> check) {
    // The parameters come from a function, not a finished dictionary. It runs when the row runs,
    // after the login of the row's role and after earlier rows have kept their ids. A dictionary
    // built with the table would hold the values of that earlier moment.
    return [wrapper, route, params, check](kit::Object&, Done done, PortAPI::FailedBlock failed) {
        wrapper(
            HttpWithSession::routeServer() + route, kit::Value(params()),
            [done, failed, check](const kit::Value& reply) {
                // A refusal arrives as a successful exchange with a non-zero error code in the
                // body. It is turned into a failure here, with the whole reply as its text so the
                // test output shows what the server said.
                if (orgErrorOf(reply) != 0) {
                    failed(PortAPI::Failure{kit::Value(reply.description()), std::nullopt});
                    return;
                }
                // The checks see the content under data, not the envelope around it.
                check(reply["data"]);
                done();
            },
            [failed](const kit::Error& error) {
                // A lost exchange has no reply, so the value is empty and the error goes in its
                // place.
                failed(PortAPI::Failure{kit::Value(), error});
            });
    };
}

// A club route as the club screens ask it.
Call club(const char* route, std::function<kit::Dictionary()> params,
          std::function<void(const kit::Value&)> check) {
    // The same path as routed, with the wrapper fixed. The two functions are moved on, since the
    // caller has no further use for them.
    return routed(&OriginizationWebTool::Org_GetRequest, route, std::move(params), std::move(check));
}

// A change a listing screen sends through its list (a removal, a review), ended by its reply.
Call changed(const char* route, std::function<kit::Dictionary()> params, bool batch = false) {
    return [route, params, batch](kit::Object&, Done done, PortAPI::FailedBlock failed) {
        // A list of its own for each change: nothing is loaded into it, it only serves to send the
        // request the way the screens send it. The two texts are what the list shows when a change
        // is refused or fails.
        PagedListSpec spec;
        spec.changeRefusedText = "refused";
        spec.changeFailedText = "failed";
        auto list = kit::create<PagedList>(spec);
        // The list reports a refusal or a lost exchange as a toast. Catching the toast is how the
        // row learns of the failure.
        list->view.toast = [failed](const std::string& text) {
            failed(PortAPI::Failure{kit::Value(text), std::nullopt});
        };
        // The block given with the change is the row's success. The batch flag is handed to the
        // list for a change that names several records.
        list->change(PagedList::Change{route, params(), batch, [done](const kit::Value&) { done(); }});
        // Nothing else owns the list once this function returns, and the reply is still to come.
        held().push_back(list);
    };
}

// One first page of a list the screens page through (the app's paging layer on the route API
// server): the rows go to the check.
Call paged(std::function<PagedListSpec()> spec, std::function<void(const std::vector<kit::Value>&)> check,
           std::function<void(kit::Dictionary&, bool)> decorate = nullptr, std::string keyword = {}) {
    return [spec, check, decorate, keyword](kit::Object&, Done done, PortAPI::FailedBlock failed) {
        // The spec is built now, not with the table, so a spec that reads the stored user sees the
        // one who is logged in for this row.
        auto list = kit::create<PagedList>(spec());
        // An optional last change to the parameters of a request. Null for most rows, which send
        // what the spec says.
        list->decorate = decorate;
        // The list owns the block below. A strong pointer captured in it would make the list own
        // itself and it would not be released when held is cleared.
        std::weak_ptr<PagedList> weak = list;
        list->replyApplied = [weak, check, done](const kit::Value&, bool) {
            // The rows are read back from the list, after it has taken them from the reply by the
            // spec's path. The check therefore covers the spec as well as the server's answer.
            if (auto me = weak.lock()) {
                check(me->rows());
            }
            // Outside the if, so the row ends even if the list is gone.
            done();
        };
        // The whole reply becomes the failure text, as for the routed calls.
        list->replyRefused = [failed](const kit::Value& reply, bool) {
            failed(PortAPI::Failure{kit::Value(reply.description()), std::nullopt});
        };
        // The keyword decides which request is made. The same spec gives the first page of the
        // list without one and a search with one, which is how the row for the KeyWords route
        // reuses the spec of the check list.
        if (keyword.empty()) {
            list->loadFirst(false);
        } else {
            list->search(keyword, false);
        }
        // Kept after the request has been started; the list has to be there when the reply comes.
        held().push_back(list);
    };
}

// One of the circle's own lists of a user's posts: newest first, after a cursor of post ids.
Call circlePosts(std::string list) {
    // The three lists of a user's posts differ in the last part of the route only, so the name of
    // the list is the one parameter. The other differences from the standard paging are made by
    // the third function, which rewrites the parameters.
    return paged(
        [list] {
            PagedListSpec spec;
            spec.route = "r=circle/main/" + list;
            // The rows lie directly under data in the reply.
            spec.rowsPath = {"data"};
            spec.endRule = PagedEnd::ShortPage;
            spec.pageSize = 10;
            spec.idKey = "circleId";
            return spec;
        },
        [](const std::vector<kit::Value>& rows) {
            // An empty list would make the loop below prove nothing.
            ASSERT_FALSE(rows.empty());
            for (const auto& row : rows) {
                // Read through the record the screens use, so a renamed or missing field shows up
                // as an empty optional. The row's text is added to the failure.
                const auto post = CircleUserVO::fromDictionary(row);
                EXPECT_TRUE(post->circleId && post->nickname && post->gmtCreate) << row.description();
            }
        },
        [](kit::Dictionary& params, bool) {
            // These routes page by post id, not by page number. The page the paging layer adds is
            // removed and a cursor put in its place: circleid 0 with a count of 10 asks for the
            // first ten posts of user 1.
            params.remove("page");
            params.set("userId", kit::Value("1"));
            params.set("count", kit::Value("10"));
            params.set("circleid", kit::Value("0"));
        });
}

// A picture a publishing screen uploads from one of its tiles before the post names it: the tile
// keeps the addresses and the id the reply gives.
Call uploaded(const char* path) {
    // A refused upload tells only the person (a toast): the row then waits out its time.
    return [path](kit::Object&, Done done, PortAPI::FailedBlock) {
        // A small receiver for the tile's delegate call. It passes the call on to a function,
        // since the block to run is known only inside the row.
        struct Told : UploadUpdateTableDelegate {
            std::function<void()> told;
            void uploadUpdateTable() override { told(); }
        };
        // The tile is used without a window: the upload needs its picture and its addresses, not
        // its place on a screen.
        auto tile = kit::create<PWMainView>(kit::Rect(0, 0, 58, 58));
        auto told = std::make_shared<Told>();
        // The receiver's block refers to the tile weakly, so that the two do not keep each other
        // alive.
        std::weak_ptr<PWMainView> weak = tile;
        told->told = [weak, done] {
            if (auto shown = weak.lock()) {
                // The three values come from the reply. A publishing screen needs them to name the
                // picture in its post.
                EXPECT_TRUE(shown->url && shown->minUrl && shown->photoId);
            }
            done();
        };
        // The picture and the receiver have to be in place before uploadImage is called, as that
        // call takes the picture and its end is reported to the receiver.
        tile->image = kit::Image::imageWithColor(kit::Color::redColor(), {20, 20});
        tile->del = told;
        // The path is put on the address of the REST server from the settings. The two texts after
        // it are the school and the user of the seed.
        tile->uploadImage(PortAPI::serverURL(PortAPI::kRestServerSetting, path), "10", "1");
        held().push_back(tile);
        // The receiver is kept separately, so it exists until the test ends whether or not the
        // tile owns it.
        held().push_back(told);
    };
}

// ---- Pictures a loaded page asks for ------------------------------------------------------------

// A picture the person picks for a page of the stand-in's page host: the page is opened the way
// the app opens it, in the server-page screen on the headless engine; the command of the page's
// control runs (and, for a head picture, the sheet's album option); in the app's picker the
// person taps the album, then its picture. The upload's end is the toast that tells the person.
struct PagePick {
    // Given the root controller, pushes the page the way the app does. A function, so the page is
    // opened only when the window is up.
    std::function<void(const std::shared_ptr<kit::ViewController>&)> open;
    // Also used as part of a regular expression that finds the control's link, so it must not
    // contain characters with a special meaning there.
    std::string control;                  // the text of the page's control that asks for a picture
    std::optional<std::string> sheetItem; // the sheet's option the command offers, if any
    std::string album;                    // the album the picture is in
    // Saved to the album before the page is opened. Its size and colour are chosen so that the
    // check can recognise it in what the server keeps.
    kit::ImagePtr picture;
};

// What the page screen did with the pick: the scripts the page was answered with and the toasts
// told since the pick, with the screen still shown.
struct PageAnswer {
    // Taken from the web engine after the upload, in the order the scripts ran.
    std::vector<std::string> scripts;
    std::vector<std::string> toasts;
};

// The exact texts of the app's toasts. The wait for the upload compares whole strings, so a change
// of wording in the app, even of a punctuation mark, has to be repeated here or the pick will wait
// out its time.
const char* const kUploaded = "上传成功";
const char* const kUploadFailed = "上传失败,请重新上传！";

// Runs the pick to the toast; nothing when a step found nothing to act on (a failure is added).
std::optional<PageAnswer> pickForPage(const PagePick& pick) {
    // The picker lists the albums of the library, so the picture has to be saved before the picker
    // opens. Waiting for idle lets the save finish.
    kit::PhotoLibrary::saveImage(pick.picture, pick.album, nullptr);
    kit::testing::runUntilIdle();
    // Registers the services the page screen needs. They are shared by the whole process, and the
    // tests take them away again with setShared(nullptr).
    installWebServices();
    auto root = kit::create<kit::ViewController>();
    // The page is pushed on this stack and the picker is presented over it, so later steps search
    // from the navigation controller.
    auto navigation = kit::create<kit::NavigationController>(root);
    auto window = kit::create<kit::Window>(kit::Screen::main().bounds());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // Kept until the test clears held: the blocks of an upload may still refer to what the window
    // shows.
    held().push_back(window);
    kit::testing::runUntilIdle();
    // The window goes from the screen with the row, whatever its end.
    struct Hidden {
        // Its destructor runs on every way out of the function, including the early returns below.
        // A window left visible would be on top when the next row looks for its controls.
        std::shared_ptr<kit::Window> window;
        ~Hidden() { window->setHidden(true); }
    } hidden{window};

    // From here on each step waits for its effect before the next one acts, because the page, the
    // sheet and the picker appear asynchronously.
    pick.open(root);
    std::shared_ptr<VornWebViewController> screen;
    kit::HeadlessWebEngine* engine = nullptr;
    const bool shown = kit::testing::runUntil(
        [&] {
            // Looked up afresh on each round of the wait: until the push is done the top
            // controller is the root, the cast gives null and the wait goes on.
            screen = std::dynamic_pointer_cast<VornWebViewController>(navigation->topViewController());
            // Null while the screen has no web view, or when its view does not run on the headless
            // engine. The plain pointer is usable as long as screen is held.
            engine = screen && screen->webView() ? kit::HeadlessWebEngine::of(*screen->webView()) : nullptr;
            // The load must have ended and the control must be in the text. The second part makes
            // sure that it is the expected page and not an empty or an error page.
            return engine && !engine->isLoading() &&
                   engine->documentText().find(pick.control) != std::string::npos;
        },
        20);
    if (!shown) {
        // The description of the screen goes into the failure, since a missing page can have many
        // causes, from the route to the login.
        ADD_FAILURE() << "the page with \"" << pick.control
                      << "\" did not show: " << kit::testing::describeScreen();
        return std::nullopt;
    }
    kit::testing::advance(1);
    // The control's command, as the page holds it.
    std::smatch link;
    // Bound to a name because the match stores positions inside this string and is read again
    // further down. The standard library does not accept a temporary string here for the same
    // reason.
    const std::string& page = engine->documentText();
    // Takes the href of the link whose text is exactly the control: other attributes may follow
    // the address, but the tag must close right before the text and a new tag open right after it.
    // The address in group 1 is the command the app listens for.
    if (!std::regex_search(page, link, std::regex("href=\"([^\"]+)\"[^>]*>" + pick.control + "<"))) {
        ADD_FAILURE() << "no link \"" << pick.control << "\" on the page: " << page;
        return std::nullopt;
    }
    // The history holds toasts of earlier rows too. Its length before the command marks where the
    // toasts of this pick begin.
    const std::size_t toldBefore = kit::testing::toastHistory().size();
    // Has the engine follow the link as the page would. The app's screen intercepts the address
    // and treats it as a command.
    engine->pageNavigates(link[1]);
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    // A pick without a sheet skips the tap. With one, the option is tapped in the open sheet, and
    // the pick ends if there is no such button.
    if (pick.sheetItem && !kit::testing::tapAlertButton(*pick.sheetItem)) {
        return std::nullopt;
    }
    std::shared_ptr<PlatformImagePicker> picker;
    kit::testing::runUntil(
        [&] {
            // Presented over the page screen's stack.
            for (auto shown = navigation->presentedViewController(); shown && !picker;
                 shown = shown->presentedViewController()) {
                // The picker may be presented over another controller, so the whole chain of
                // presented controllers is followed until one of them is the picker.
                picker = std::dynamic_pointer_cast<PlatformImagePicker>(shown);
            }
            // The captured pointer is both the result and the condition to stop the search.
            return picker != nullptr;
        },
        5);
    if (!picker) {
        ADD_FAILURE() << "no picker: " << kit::testing::describeScreen();
        return std::nullopt;
    }
    kit::testing::advance(1);
    // The row of an album shows its name and the number of its pictures. With one picture saved in
    // the album the text is "证件 (1)". The number is read from the library, so pictures left by an
    // earlier pick do not break the search.
    const std::string albumRow =
        pick.album + " (" + std::to_string(kit::PhotoLibrary::assets(pick.album).size()) + ")";
    if (!kit::testing::tap(kit::testing::findButton(picker->topViewController()->view(), albumRow))) {
        ADD_FAILURE() << "no album row \"" << albumRow << "\": " << kit::testing::describeScreen();
        return std::nullopt;
    }
    kit::testing::advance(1);
    // The album's page shows its pictures as buttons. The last one is taken as the picture saved
    // above.
    const auto thumbs = kit::testing::findViews<kit::Button>(picker->topViewController()->view());
    if (thumbs.empty() || !kit::testing::tap(thumbs.back())) {
        ADD_FAILURE() << "no picture in the album: " << kit::testing::describeScreen();
        return std::nullopt;
    }
    // Counts either toast as the end of the upload; which of the two it was is decided later by
    // the caller. Toasts from before the command are skipped, otherwise an earlier row's success
    // would end the wait at once.
    const auto told = [&] {
        const auto toasts = kit::testing::toastHistory();
        return std::any_of(toasts.begin() + static_cast<std::ptrdiff_t>(toldBefore), toasts.end(),
                           [](const std::string& t) { return t == kUploaded || t == kUploadFailed; });
    };
    // No toast at all means that the upload did not start or got no answer, and that is a failure
    // of the pick itself, unlike a refused upload.
    if (!kit::testing::runUntil(told, 20)) {
        ADD_FAILURE() << "the upload told nothing: " << kit::testing::describeScreen();
        return std::nullopt;
    }
    // The toast may come before the last script has run. The page is given the time to receive its
    // answer before the scripts are read.
    kit::testing::runUntilIdle();
    kit::testing::advance(3);
    // Read again, since more toasts may have come since the wait ended.
    const auto toasts = kit::testing::toastHistory();
    PageAnswer answer;
    // The iterator arithmetic needs a signed offset, hence the cast of the saved length.
    answer.toasts.assign(toasts.begin() + static_cast<std::ptrdiff_t>(toldBefore), toasts.end());
    // The full list of the engine, including what ran while the page was loading. The search for
    // the handed address goes from the end for that reason.
    answer.scripts = engine->evaluatedScripts();
    held().push_back(screen);
    return answer;
}

// The address a script of the page screen hands the page's function, or "" when no script called it.
std::string addressHanded(const std::vector<std::string>& scripts, const std::string& function) {
    // Backwards, so the most recent call wins when the function was called more than once.
    for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) {
        if (it->starts_with(function + "(\"")) {
            // Skips the name, the bracket and the quotation mark. For callUploadImg that is 13 + 2
            // = 15, the index of the first character of the address.
            const std::size_t start = function.size() + 2;
            // Ends before the next quotation mark, so further arguments are left out:
            // callUploadImg("a.jpg","head") gives a.jpg.
            return it->substr(start, it->find('"', start) - start);
        }
    }
    return "";
}

// The picture the image host serves at the address, decoded.
kit::ImagePtr servedPicture(const standin::StandIn& standIn, const std::string& address) {
    const std::string image = standIn.origin(standin::Family::Image);
    EXPECT_EQ(address.rfind(image, 0), 0u) << address;
    // The same condition again: an EXPECT notes the failure but goes on, and an ASSERT cannot be
    // used in a function that returns a value. Without the return the substr below would cut an
    // unrelated address.
    if (address.rfind(image, 0) != 0) {
        return nullptr;
    }
    standin::testing::Client client(standIn);
    // Fetched from the server over the network, not from a file, so the test also proves that the
    // address handed to the page can be loaded.
    const auto served = client.get(standin::Family::Image, address.substr(image.size()));
    EXPECT_EQ(served.status, 200) << address;
    // Decoding shows that the stored bytes are a picture. The callers check the pointer before
    // they use it.
    return kit::Image::decode(kit::Data(served.body.begin(), served.body.end()));
}

// The route as the stand-in registers it: a segment of digits (a record's number) is "{id}".
std::string registered(const std::string& route) {
    // Matches a segment made up of digits only. The look-ahead leaves the following slash in
    // place, so two numbers in a row are both found, and segments that merely contain digits, as
    // T3BlcmF0ZQ does, stay as they are.
    static const std::regex number("(^|/)[0-9]+(?=/|$)");
    // $1 puts back the slash in front: rest/user/1/updateHead becomes rest/user/{id}/updateHead.
    return std::regex_replace(route, number, "$1{id}");
}

// The last request of the route, as registered, the stand-in received.
std::optional<standin::RecordedRequest> lastOf(const standin::StandIn& standIn, const std::string& route) {
    // A copy of the record, so the search is not disturbed by requests that arrive meanwhile.
    const auto requests = standIn.requests();
    // From the newest back, since the same route may have been asked by earlier rows.
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        if (registered(it->route) == route) {
            return *it;
        }
    }
    return std::nullopt;
}

// Whether the picture shows the colour (a JPEG's colours come back near, not exact).
bool near(const kit::Color& shown, const kit::Color& meant) {
    // Each channel may differ by less than 0.1. Transparency is not compared, as JPEG has none.
    return std::abs(shown.red() - meant.red()) < 0.1 && std::abs(shown.green() - meant.green()) < 0.1 &&
           std::abs(shown.blue() - meant.blue()) < 0.1;
}

// The identity photo of 个人资料 › 身份认证 (the certification page of a student whose records are
// bound), picked from the album: the stand-in keeps the file for the user of the session, and the
// page's script is handed its address.
PagePick identityPhoto() {
    PagePick pick;
    pick.open = [](const std::shared_ptr<kit::ViewController>& root) {
        // The page 身份认证 opens for a student bound to the records system.
        GoWebTool::goToWebWithFather(root, 13, "");
    };
    // No sheet option is set for this pick: the control leads to the picker directly.
    pick.control = "从相册选证件照片";
    pick.album = "证件";
    // Wider than high on purpose of the check: 48 by 32 would come back square if the picture had
    // been cut like a head picture.
    pick.picture = kit::Image::imageWithColor(kit::Color::greenColor(), {48, 32});
    return pick;
}

// The head picture of the user's own page, picked from the album after the sheet's option: the
// picture is cut to its centre square.
PagePick headPicture(kit::Color color = kit::Color::blueColor()) {
    PagePick pick;
    pick.open = [](const std::shared_ptr<kit::ViewController>& root) {
        // The page's address is the web server from the settings plus the page's name.
        GoWebTool::goToWebOther(root, kit::Settings::shared().text("WebServer") + "userIndex.html", "", 0);
    };
    pick.control = "更换头像";
    // This control first opens a sheet, and its album option leads to the picker.
    pick.sheetItem = "从相册中选择";
    pick.album = "头像";
    // 60 by 40, so the centre square is 40 by 40 and the cut can be seen in the size. The colour
    // is a parameter so that the test of a refused upload can use another picture than the table's
    // row.
    pick.picture = kit::Image::imageWithColor(color, {60, 40});
    return pick;
}

// The head picture the stand-in keeps for the user, as stored (the image host by its placeholder).
std::string userHeader(const standin::StandIn& standIn, std::int64_t id) {
    for (const auto& row : standIn.rowsOf("users")) {
        // The last argument turns exceptions off: a text that does not parse gives a discarded
        // value, which the test for an object then skips.
        const auto user = nlohmann::json::parse(row, nullptr, false);
        if (!user.is_object() || !user.contains("id")) {
            continue;
        }
        const auto& named = user["id"];
        // The id may be stored as a number or as text, and both forms are accepted. Comparing a
        // number with a text directly would be false in either case.
        if ((named.is_number() && named == id) || (named.is_string() && named == std::to_string(id))) {
            return user.value("header", "");
        }
    }
    // An unknown user and a user without a head picture look the same to the caller.
    return "";
}

Call pagePicture(PagePick pick, std::function<void(const PageAnswer&)> check) {
    return [pick, check](kit::Object&, Done done, PortAPI::FailedBlock failed) {
        // The whole pick, from the page to the toast, runs inside this call. It turns the main
        // loop itself, so when it returns the upload is over and the wait in ran ends at once.
        const auto answer = pickForPage(pick);
        if (!answer) {
            // The cause was already added as a failure at the step that found nothing; this only
            // ends the row.
            failed(PortAPI::Failure{kit::Value("the pick did not reach its end"), std::nullopt});
            return;
        }
        // The check runs before the toast is judged, so a failed upload also shows what the page
        // was handed.
        check(*answer);
        // Reaching the end of the pick is not yet a success: the failure toast ends it too. Then
        // the last toast becomes the text of the failure.
        if (std::find(answer->toasts.begin(), answer->toasts.end(), kUploaded) == answer->toasts.end()) {
            failed(PortAPI::Failure{kit::Value(kit::testing::lastToast().value_or("")), std::nullopt});
            return;
        }
        done();
    };
}

// The stored user's school, id and level, as the club screens send them.
kit::Dictionary viewer(kit::Dictionary params = {}) {
    // Each call copies a stored value of the login, named by its key in the defaults, into the
    // request under its own name. The function must therefore be called when the row runs, after
    // the login; the rows pass it inside a function.
    orgSetStored(params, "schoolId", "userSchoolId");
    orgSetStored(params, "userId", "userIdNumber");
    orgSetStored(params, "level", "userLevel");
    return params;
}

// The module codes of the home tiles the seeded schools configure.
std::set<std::string> homeModuleCodes() {
    std::ifstream in(standin::StandIn::defaultDataFolder() / "seed" / "schools.json");
    std::stringstream text;
    text << in.rdbuf();
    const kit::Value seed = kit::json::parse(text.str());
    std::set<std::string> codes;
    // A missing or differently shaped list is replaced by an empty array, here and in the inner
    // loop, so a school without modules simply adds no codes.
    for (const auto& school : seed["schools"].array().value_or(kit::Array())) {
        for (const auto& module : school["mainConfig"]["modules"].array().value_or(kit::Array())) {
            const kit::Value code = module["moduleCode"];
            // Codes that are not text are skipped. The set joins the codes of all the schools, so
            // a tip passes if at least one of them has the tile.
            if (const auto* text = code.text()) {
                codes.insert(*text);
            }
        }
    }
    return codes;
}

// Reads: every row leaves the stand-in's rows as the seed made them.
std::vector<Walk> reads(Kept& kept) {
    // A shorthand for the many rows of this role. The rows run from top to bottom, and some store
    // what they read in kept for later ones, so a row must stay behind those whose values it uses.
    // The rows hold kept by reference: the map has to live as long as the table.
    const Role student = Role::Student;
    return {
        {"rest/user/getValidCode", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getValidCode(
                 s,
                 reading<kit::Value>(done,
                                     [](const kit::Value& obj) {
                                         // Searching backwards with 0 as the last allowed position
                                         // finds the text at the very start or not at all, so this
                                         // is a test for the beginning of the address.
                                         EXPECT_EQ(obj["url"].stringValue().rfind("http://", 0), 0u)
                                             << obj.description();
                                         EXPECT_FALSE(obj["state"].stringValue().empty());
                                         // May be empty, but it has to be a text.
                                         EXPECT_TRUE(obj["eventNotification"].isText());
                                     }),
                 failed);
         }},
        {"edu/code", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getEduCodeAddressByUrl(
                 s, kit::Settings::shared().text("RecordsServer") + "edu/code",
                 reading<std::string>(done,
                                      [](const std::string& address) {
                                          EXPECT_EQ(address.rfind("http://", 0), 0u) << address;
                                      }),
                 failed);
         }},
        {"user/info/Y29sbGVjdA", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::singleCenter(s,
                                   reading<std::shared_ptr<NewSingleCenterConVO>>(
                                       done,
                                       [](const auto& centre) {
                                           ASSERT_TRUE(centre);
                                           EXPECT_FALSE(centre->wallet["url"].stringValue().empty());
                                           EXPECT_FALSE(centre->order["url"].stringValue().empty());
                                           // The list itself is optional; it has to be present and
                                           // have entries.
                                           EXPECT_TRUE(centre->modules && !centre->modules->empty());
                                       }),
                                   failed);
         }},
        {"course/course/UXVlcnlDb3Vyc2U", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::querySingleCource(s,
                                        reading<std::vector<std::shared_ptr<CourceVO>>>(
                                            done,
                                            [&kept](const auto& courses) {
                                                // Also protects the call of front below, which needs
                                                // at least one course.
                                                ASSERT_FALSE(courses.empty());
                                                for (const auto& course : courses) {
                                                    EXPECT_FALSE(course->coursename.empty());
                                                    EXPECT_FALSE(course->cid.empty());
                                                    EXPECT_FALSE(course->coursetime.empty())
                                                        << course->coursename;
                                                }
                                                // The course the rating row further down asks about.
                                                kept["course"] = courses.front()->cid;
                                            }),
                                        failed);
         }},
        {"rest/lostFound/queryLostFound", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The two numbers at the end choose the list. Across the four rows of this function 0
             // and 3 ask for all notices, 2 and 3 for the newer ones, 0 and 1 for the collected
             // ones, and 0 and 0 for those the user wrote. Each pair leads to a route of its own,
             // which the runner compares with the row.
             PortAPI::queryLostFound(s, std::nullopt, 10, std::nullopt, std::nullopt, 0, 3,
                                     reading<std::vector<std::shared_ptr<FindLostEntity>>>(
                                         done,
                                         [](const auto& notices) {
                                             // Exactly the page size that was asked for, so the
                                             // seed must hold at least ten notices.
                                             ASSERT_EQ(notices.size(), 10u);
                                             for (const auto& notice : notices) {
                                                 EXPECT_TRUE(notice->idNumber && notice->name &&
                                                             notice->status && notice->gmtCreate);
                                                 // ASSERT, because the next line reads through the
                                                 // pointer.
                                                 ASSERT_TRUE(notice->userInfo);
                                                 EXPECT_TRUE(notice->userInfo->name);
                                             }
                                         }),
                                     failed);
         }},
        {"rest/lostFound/queryNewLostFound", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The newer notices than the fifth: four of them.
             PortAPI::queryLostFound(s, std::nullopt, 10, std::string("5"), std::nullopt, 2, 3,
                                     reading<std::vector<std::shared_ptr<FindLostEntity>>>(
                                         done,
                                         [](const auto& notices) {
                                             // The notice with the id 5 is passed as the cursor.
                                             // The check needs some rows but does not insist on
                                             // their number.
                                             ASSERT_FALSE(notices.empty());
                                             for (const auto& notice : notices) {
                                                 EXPECT_TRUE(notice->idNumber && notice->name &&
                                                             notice->gmtCreate);
                                                 ASSERT_TRUE(notice->userInfo);
                                                 EXPECT_TRUE(notice->userInfo->name);
                                             }
                                         }),
                                     failed);
         }},
        {"rest/lostFound/queryCollect", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::queryLostFound(s, std::nullopt, 10, std::nullopt, std::nullopt, 0, 1,
                                     reading<std::vector<std::shared_ptr<FindLostEntity>>>(
                                         done,
                                         [](const auto& notices) {
                                             ASSERT_FALSE(notices.empty());
                                             for (const auto& notice : notices) {
                                                 // The id of the collect is what marks a notice as
                                                 // collected; 0 stands for none.
                                                 EXPECT_NE(notice->collectId, 0) << text(notice->name);
                                             }
                                         }),
                                     failed);
         }},
        {"rest/lostFound/queryLostFoundByAuthorId", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::queryLostFound(s, std::nullopt, 10, std::nullopt, std::nullopt, 0, 0,
                                     reading<std::vector<std::shared_ptr<FindLostEntity>>>(
                                         done,
                                         [](const auto& notices) {
                                             // The user's own list carries no check of the author,
                                             // since the notices here belong to the person who
                                             // asks.
                                             ASSERT_FALSE(notices.empty());
                                             for (const auto& notice : notices) {
                                                 EXPECT_TRUE(notice->idNumber && notice->name &&
                                                             notice->status);
                                             }
                                         }),
                                     failed);
         }},
        {"rest/lostFound/queryDetail", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The notice is named by its id in the seed.
             PortAPI::queryDetailLostFound(
                 s, "2",
                 reading<std::shared_ptr<FindLostDatailEntity>>(
                     done,
                     [](const auto& notice) {
                         // A detail that could not be read is a null pointer; the ASSERT ends the
                         // check before it is used.
                         ASSERT_TRUE(notice);
                         EXPECT_TRUE(notice->name && notice->location && notice->tel && notice->time);
                         ASSERT_TRUE(notice->userInfo);
                         EXPECT_TRUE(notice->userInfo->name && notice->userInfo->headImg);
                     }),
                 failed);
         }},
        {"rest/schoolMarket/queryCommodity", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The market's list function follows the same pattern as the lost-and-found one: the
             // two numbers before the block pick the route, with 0 and 3 for all goods, 2 and 3
             // for the newer ones, 0 and 0 for the user's own and 0 and 1 for the collected ones.
             PortAPI::queryMarket(s, 1, 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt, 0, 3,
                                  reading<std::vector<std::shared_ptr<MarketEntity>>>(
                                      done,
                                      [](const auto& goods) {
                                          ASSERT_FALSE(goods.empty());
                                          for (const auto& item : goods) {
                                              EXPECT_TRUE(item->idNumber && item->name && item->price);
                                          }
                                      }),
                                  failed);
         }},
        {"rest/schoolMarket/queryNewCommodity", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The third argument after the sender is the cursor, goods 5; the goods that are
             // newer come back.
             PortAPI::queryMarket(s, 1, 10, std::string("5"), std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt, 2, 3,
                                  reading<std::vector<std::shared_ptr<MarketEntity>>>(
                                      done,
                                      [](const auto& goods) {
                                          ASSERT_FALSE(goods.empty());
                                          for (const auto& item : goods) {
                                              EXPECT_TRUE(item->idNumber && item->name && item->price);
                                          }
                                      }),
                                  failed);
         }},
        {"rest/schoolMarket/queryMyPublishCommodity", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::queryMarket(
                 s, 1, 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0,
                 reading<std::vector<std::shared_ptr<MarketEntity>>>(
                     done,
                     [](const auto& goods) {
                         ASSERT_FALSE(goods.empty());
                         for (const auto& item : goods) {
                             // The user's own goods must also have a status, which the general
                             // list does not check.
                             EXPECT_TRUE(item->idNumber && item->name && item->price && item->status);
                         }
                     }),
                 failed);
         }},
        {"rest/schoolMarket/queryCollect", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Relies on the seed having at least one collected item for this student.
             PortAPI::queryMarket(s, 1, 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt, 0, 1,
                                  reading<std::vector<std::shared_ptr<MarketEntity>>>(
                                      done,
                                      [](const auto& goods) {
                                          ASSERT_FALSE(goods.empty());
                                          for (const auto& item : goods) {
                                              EXPECT_TRUE(item->idNumber && item->name && item->price);
                                          }
                                      }),
                                  failed);
         }},
        {"rest/schoolMarket/queryDetail", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Goods 1 of the seed, with its seller's record inside.
             PortAPI::queryDetailMarket(
                 s, std::string("1"),
                 reading<std::shared_ptr<MarketDatailEntity>>(done,
                                                              [](const auto& item) {
                                                                  ASSERT_TRUE(item);
                                                                  EXPECT_TRUE(item->name && item->price &&
                                                                              item->detail && item->tel);
                                                                  ASSERT_TRUE(item->userInfo);
                                                                  EXPECT_TRUE(item->userInfo->name);
                                                              }),
                 failed);
         }},
        {"rest/schoolMarket/init", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::initMarketData(
                 s,
                 reading<kit::Dictionary>(
                     done,
                     [](const kit::Dictionary& maps) {
                         // The three maps for the screen's filters are arrays here, although their
                         // names say map. The activity's maps further down are checked as
                         // dictionaries.
                         for (const char* key : {"listOrderMap", "typeMap", "statusMap"}) {
                             EXPECT_TRUE(maps.get(key).isArray()) << key;
                         }
                     }),
                 failed);
         }},
        {"config/CollectionSchool", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getCollectionSchool(
                 s,
                 reading<std::vector<std::shared_ptr<SchoolSelectVO>>>(
                     done,
                     [](const auto& schools) {
                         ASSERT_FALSE(schools.empty());
                         // Set when the list contains the school a new device starts in. The loop
                         // checks its name at the same time, so the constants in the app cannot
                         // drift away from the server's data.
                         bool defaultSchool = false;
                         for (const auto& school : schools) {
                             EXPECT_TRUE(school->select_id && school->schoolName);
                             // The school a device starts in is named as the server names it.
                             if (school->select_id ==
                                 std::optional<std::string>(AppDelegate::kDefaultSchoolId)) {
                                 defaultSchool = true;
                                 EXPECT_EQ(school->schoolName,
                                           std::optional<std::string>(AppDelegate::kDefaultSchoolName));
                             }
                         }
                         EXPECT_TRUE(defaultSchool);
                     }),
                 failed);
         }},
        {"course/remind/TGlzdA", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::querySingleRemind(s,
                                        reading<std::vector<std::shared_ptr<SingleRemindVO>>>(
                                            done,
                                            [&kept](const auto& reminders) {
                                                ASSERT_FALSE(reminders.empty());
                                                for (const auto& reminder : reminders) {
                                                    EXPECT_TRUE(reminder->rid && reminder->content &&
                                                                reminder->time);
                                                }
                                                // The reminder that the writes change and then
                                                // delete. The reads leave it as it is.
                                                kept["reminder"] = text(reminders.front()->rid);
                                            }),
                                        failed);
         }},
        {"rest/blackUser/getBlackUser", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getBlacks(s, 1, 20,
                                reading<std::vector<std::shared_ptr<BlackUserEntity>>>(
                                    done,
                                    [](const auto& blocked) {
                                        // The list may be empty: the seed need not block anybody.
                                        // Only entries that are there are checked.
                                        for (const auto& user : blocked) {
                                            EXPECT_TRUE(user->blackUserId && user->name);
                                        }
                                    }),
                                failed);
         }},
        {"rest/blackUser/isBlackUser", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The answer goes to the chat screen as a notification, the peer riding along.
             auto token = std::make_shared<kit::ObserverToken>();
             *token = kit::NotificationCenter::defaultCenter().addObserver(
                 PortAPI::kSelectIsBlackUserSuccess, nullptr, [done, token](const kit::Notification& note) {
                     // The peer's id comes back with the notification, so a chat screen can tell
                     // whether the answer is for it.
                     EXPECT_EQ(note.userInfo["otherId"].description(), "2");
                     EXPECT_FALSE(note.userInfo["blackId"].isNil());
                     // Removes the observer from inside its own block. Left registered, it would
                     // call done again for a later answer and spoil the count. The token is shared
                     // because the block is made before the token has its value.
                     kit::NotificationCenter::defaultCenter().removeObserver(*token);
                     done();
                 });
             // The success block is empty as the row ends with the notification, which had to be
             // observed before this call. The failed block still ends the row when the request is
             // refused.
             PortAPI::isBlackUser(
                 s, std::string("2"), [] {}, failed);
         }},
        {"course/course/5ZCM5a2m", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The class of the logged-in student, as the login stored it.
             PortAPI::getClassmatesList(
                 s, kit::UserDefaults::standard().objectForKey("userClassNumber").description(),
                 reading<std::vector<std::shared_ptr<ClassMatesVO>>>(
                     done,
                     [&kept](const auto& mates) {
                         ASSERT_FALSE(mates.empty());
                         for (const auto& mate : mates) {
                             EXPECT_TRUE(mate->userid && mate->name);
                         }
                         // Not taken from the list but fixed to a person of the seed who has
                         // courses, for the two rows that look at and import a classmate's
                         // timetable.
                         kept["mate"] = "4"; // the classmate with courses
                     }),
                 failed);
         }},
        {"course/course/TWF0ZUNvdXJzZQ", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Read from the map when the row runs, which is after the row above has filled it.
             PortAPI::lookClassmatesList(s, kept["mate"],
                                         reading<std::shared_ptr<ClassMatesCouserListVO>>(
                                             done,
                                             [](const auto& mate) {
                                                 ASSERT_TRUE(mate);
                                                 EXPECT_FALSE(mate->name.empty());
                                                 // The loop passes for a classmate without courses;
                                                 // the name is the part that must be there.
                                                 for (const auto& course : mate->courseArray) {
                                                     EXPECT_FALSE(course->coursename.empty());
                                                     EXPECT_FALSE(course->coursetime.empty());
                                                 }
                                             }),
                                         failed);
         }},
        {"course/assess/XVlcnk", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Asks for the ratings of the course the timetable row kept. If that row failed, an
             // empty id is sent and this row fails too.
             PortAPI::GetEvaluate(s, kept["course"],
                                  reading<std::vector<std::shared_ptr<EvaluateCourseVO>>>(
                                      done,
                                      [](const auto& ratings) {
                                          ASSERT_FALSE(ratings.empty());
                                          for (const auto& rating : ratings) {
                                              EXPECT_TRUE(rating->number);
                                          }
                                      }),
                                  failed);
         }},
        {"config/scoreList", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::ScoreList(
                 s,
                 reading<std::vector<std::shared_ptr<ModuleVO>>>(done,
                                                                 [](const auto& modules) {
                                                                     // Each entry must have the code by which the app
                                                                     // knows the module.
                                                                     ASSERT_FALSE(modules.empty());
                                                                     for (const auto& module : modules) {
                                                                         EXPECT_TRUE(module->module_code);
                                                                     }
                                                                 }),
                 failed);
         }},
        {"rest/video/queryCategory", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::queryCategoryInterestClass(s, 0, 10,
                                                 reading<std::vector<std::shared_ptr<CategoryEntity>>>(
                                                     done,
                                                     [](const auto& categories) {
                                                         ASSERT_FALSE(categories.empty());
                                                         for (const auto& category : categories) {
                                                             EXPECT_TRUE(category->name);
                                                         }
                                                     }),
                                                 failed);
         }},
        {"rest/video/queryInterestingClass", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The last two numbers choose the list here as well: 1 and 3 give the courses, 2 and
             // 3 the newer ones, 1 and 1 the collected ones.
             PortAPI::queryInterestClass(s, 0, 10, std::nullopt, std::nullopt, std::nullopt, 1, 3,
                                         reading<std::vector<std::shared_ptr<VideoEntity>>>(
                                             done,
                                             [](const auto& courses) {
                                                 ASSERT_FALSE(courses.empty());
                                                 for (const auto& course : courses) {
                                                     EXPECT_TRUE(course->name && course->picture);
                                                     EXPECT_NE(course->videoId, 0);
                                                 }
                                             }),
                                         failed);
         }},
        {"rest/video/queryNewInterestingClass", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The cursor is 0 here. The answer may be empty, so there is no check of the number
             // of rows.
             PortAPI::queryInterestClass(s, 0, 10, std::string("0"), std::nullopt, std::nullopt, 2, 3,
                                         reading<std::vector<std::shared_ptr<VideoEntity>>>(
                                             done,
                                             [](const auto& courses) {
                                                 for (const auto& course : courses) {
                                                     EXPECT_TRUE(course->name && course->picture);
                                                 }
                                             }),
                                         failed);
         }},
        {"rest/video/getCollects", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The same function with the pair for the collected videos; the seed need not have
             // one for this student.
             PortAPI::queryInterestClass(
                 s, 0, 10, std::nullopt, std::nullopt, std::nullopt, 1, 1,
                 reading<std::vector<std::shared_ptr<VideoEntity>>>(done,
                                                                    [](const auto& videos) {
                                                                        for (const auto& video : videos) {
                                                                            EXPECT_TRUE(video->name);
                                                                        }
                                                                    }),
                 failed);
         }},
        {"rest/video/queryVideo", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Asks for one video in full; the description is only checked here, not in the lists.
             PortAPI::queryInterestClassDetail(s, 1, 1,
                                               reading<std::shared_ptr<VideoDetailEntity>>(
                                                   done,
                                                   [](const auto& video) {
                                                       ASSERT_TRUE(video);
                                                       EXPECT_TRUE(video->name);
                                                       EXPECT_TRUE(video->picture && video->descriptionMy);
                                                   }),
                                               failed);
         }},
        {"rest/video/getDirctory", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The last text names the course whose lessons are listed. The lessons come back as
             // records of the same type as the courses.
             PortAPI::queryInterestClassDirctory(
                 s, 0, 10, std::nullopt, 3, std::string("1"),
                 reading<std::vector<std::shared_ptr<VideoEntity>>>(done,
                                                                    [](const auto& lessons) {
                                                                        ASSERT_FALSE(lessons.empty());
                                                                        for (const auto& lesson : lessons) {
                                                                            EXPECT_TRUE(lesson->name);
                                                                            EXPECT_NE(lesson->videoId, 0);
                                                                        }
                                                                    }),
                 failed);
         }},
        {"edu/course", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The function takes its address from this record and not from a fixed route, so the
             // record is filled with the records server of the settings. The captcha and the
             // account are left out.
             auto source = std::make_shared<EduCourseConfigureVO>();
             source->dataUrl = kit::Settings::shared().text("RecordsServer") + "edu/course";
             PortAPI::leadingInEdu(
                 s, std::nullopt, std::nullopt, source,
                 reading<std::shared_ptr<EduCourseVO>>(done,
                                                       [](const auto& reply) {
                                                           ASSERT_TRUE(reply);
                                                           // Checked with ASSERT before the loop, since an
                                                           // import without courses would prove nothing about
                                                           // their fields.
                                                           ASSERT_FALSE(reply->userCourse.empty());
                                                           for (const auto& course : reply->userCourse) {
                                                               EXPECT_TRUE(course->courseName);
                                                               // A course without times could not be placed in a
                                                               // timetable.
                                                               EXPECT_FALSE(course->courseTimes.empty());
                                                           }
                                                       }),
                 failed);
         }},
        {"config/Tips", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The second argument is an empty value, so the request is made without a choice of
             // tips.
             PortAPI::guideTIps(s, kit::Value(),
                                reading<std::vector<std::shared_ptr<GuideTipsVO>>>(
                                    done,
                                    [](const auto& tips) {
                                        ASSERT_FALSE(tips.empty());
                                        // The home screen places a tip by its type and data:
                                        // one it cannot place is never shown.
                                        const std::set<std::string> tabs = {"1", "2", "3", "4", "5"};
                                        for (const auto& tip : tips) {
                                            // The optionals are dereferenced in the lines below; a
                                            // tip without these fields has to stop the check here.
                                            ASSERT_TRUE(tip->guideid && tip->type && tip->text);
                                            const std::string type = *tip->type;
                                            // Three kinds are known. A tip of type 1 needs no data
                                            // to be placed, so only the other two are checked
                                            // further.
                                            EXPECT_TRUE(type == "1" || type == "2" || type == "3")
                                                << "tip " << *tip->guideid << " of type " << type;
                                            if (type == "2") {
                                                // For this type the data is the code of a home tile,
                                                // and it has to be one that a seeded school shows.
                                                EXPECT_TRUE(homeModuleCodes().contains(text(tip->data)))
                                                    << "tip " << *tip->guideid << " names no home tile";
                                            } else if (type == "3") {
                                                // For this type the data is the number of a tab,
                                                // written as text from "1" to "5".
                                                EXPECT_TRUE(tabs.contains(text(tip->data)))
                                                    << "tip " << *tip->guideid << " names no tab";
                                            }
                                        }
                                    }),
                                failed);
         }},
        {"config/advert", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::AdvertSeccend(
                 s,
                 reading<std::string>(done,
                                      [](const std::string& picture) { EXPECT_FALSE(picture.empty()); }),
                 failed);
         }},
        {"main/Update", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::searchInServer(s,
                                     reading<kit::Value>(done,
                                                         [](const kit::Value& newest) {
                                                             // The version has to arrive as text, since a number
                                                             // could not hold a form like 1.4.1.
                                                             EXPECT_TRUE(newest["version"].isText())
                                                                 << newest.description();
                                                         }),
                                     failed);
         }},
        {"main/protocol", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getAppData(
                 s,
                 reading<kit::Value>(
                     done, [](const kit::Value& data) { EXPECT_FALSE(data.isNil()) << data.description(); }),
                 failed);
         }},
        {"config/fastregister", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The content of the reply is left open in this row and in the next: it only has to
             // be accepted by the API layer.
             PortAPI::fasterregister(s, anything<kit::Value>(done), failed);
         }},
        {"rest/system/isUpdateNew", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getHtmlUpdateInfo(s, anything<kit::Value>(done), failed);
         }},
        {"rest/system/getQRCode", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The value only has to be there; its shape is not checked.
             PortAPI::getSingleCenterSetting(
                 s, reading<kit::Value>(done, [](const kit::Value& obj) { EXPECT_FALSE(obj.isNil()); }),
                 failed);
         }},
        {"rest/system/getRecommendAddress", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::singleCenterSettingShare(
                 s, reading<kit::Value>(done, [](const kit::Value& obj) { EXPECT_FALSE(obj.isNil()); }),
                 failed);
         }},
        {"rest/school/getSchool", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getSchool(
                 s, std::string("10"),
                 [done](const kit::Value& a, const kit::Value& b, const kit::Value& c) {
                     // Fails only when none of the three parts was read. A school that lacks one
                     // or two of them passes.
                     EXPECT_FALSE(a.isNil() && b.isNil() && c.isNil());
                     done();
                 },
                 failed);
         }},
        {"rest/discover/getMainPage", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getMainPage(s,
                                  reading<std::shared_ptr<FindMainEntity>>(
                                      done,
                                      [](const auto& page) {
                                          ASSERT_TRUE(page);
                                          // The page joins four lists in one reply, and each one
                                          // must have entries, because the discover screen draws a
                                          // section for each.
                                          EXPECT_FALSE(page->discoverTopDTOList.empty());
                                          for (const auto& top : page->discoverTopDTOList) {
                                              EXPECT_TRUE(top->imgPath);
                                          }
                                          EXPECT_FALSE(page->activityDTOList.empty());
                                          EXPECT_FALSE(page->lostFundDTOList.empty());
                                          EXPECT_FALSE(page->schoolMarketDTOList.empty());
                                      }),
                                  failed);
         }},
        {"rest/contact/queryContactList", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::addressList(s,
                                  reading<kit::Value>(done,
                                                      [](const kit::Value& groups) {
                                                          // The groups only have to be there; the reply's text
                                                          // is printed if they are not.
                                                          EXPECT_FALSE(groups.isNil())
                                                              << groups.description();
                                                      }),
                                  failed);
         }},
        {"rest/activity/initActivityData", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::initActivityType(
                 s,
                 reading<kit::Value>(done,
                                     [](const kit::Value& maps) {
                                         // The three filter maps have to be dictionaries, from key
                                         // to label, unlike the market's arrays.
                                         for (const char* key : {"timeMap", "typeMap", "scopeMap"}) {
                                             EXPECT_TRUE(maps[key].isDictionary()) << key;
                                         }
                                     }),
                 failed);
         }},
        {"rest/activity/queryActivity", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // For activities the last two numbers have five uses in this table: 0 and 3 for all,
             // 2 and 3 for the newer ones, 0 and 0 for the published ones, 0 and 1 for the
             // collected ones and 0 and 2 for those the user joined.
             PortAPI::queryActivity(s, 0, 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    std::nullopt, 0, 3,
                                    reading<std::vector<std::shared_ptr<SchoolActivityEntity>>>(
                                        done,
                                        [&kept](const auto& activities) {
                                            ASSERT_FALSE(activities.empty());
                                            for (const auto& activity : activities) {
                                                EXPECT_TRUE(activity->idNumber && activity->name &&
                                                            activity->startTime && activity->place);
                                            }
                                            // Used by many later rows: the detail, the people
                                            // taking part, the comments, the collect and the
                                            // joining. It is the first of the list, whichever that
                                            // is in the seed.
                                            kept["activity"] = text(activities.front()->idNumber);
                                        }),
                                    failed);
         }},
        {"rest/activity/queryNewActivity", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The list of newer activities may be empty; what it holds must at least have an id
             // and a name.
             PortAPI::queryActivity(s, 0, 10, std::string("0"), std::nullopt, std::nullopt, std::nullopt,
                                    std::nullopt, 2, 3,
                                    reading<std::vector<std::shared_ptr<SchoolActivityEntity>>>(
                                        done,
                                        [](const auto& activities) {
                                            for (const auto& activity : activities) {
                                                EXPECT_TRUE(activity->idNumber && activity->name);
                                            }
                                        }),
                                    failed);
         }},
        {"rest/activity/queryMyPublish", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // No number of rows is demanded, as the student of the seed may not have published
             // anything yet.
             PortAPI::queryActivity(s, 0, 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    std::nullopt, 0, 0,
                                    reading<std::vector<std::shared_ptr<SchoolActivityEntity>>>(
                                        done,
                                        [](const auto& activities) {
                                            for (const auto& activity : activities) {
                                                EXPECT_TRUE(activity->idNumber && activity->name);
                                            }
                                        }),
                                    failed);
         }},
        {"rest/activity/queryMyActivityCollect", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::queryActivity(s, 0, 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    std::nullopt, 0, 1,
                                    reading<std::vector<std::shared_ptr<SchoolActivityEntity>>>(
                                        done,
                                        [](const auto& activities) {
                                            for (const auto& activity : activities) {
                                                EXPECT_TRUE(activity->idNumber && activity->name);
                                            }
                                        }),
                                    failed);
         }},
        {"rest/activity/queryMyActivity", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Unlike in the two rows above, the list must have entries, so the seed has to
             // include an activity this student joined.
             PortAPI::queryActivity(s, 0, 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                    std::nullopt, 0, 2,
                                    reading<std::vector<std::shared_ptr<SchoolActivityEntity>>>(
                                        done,
                                        [](const auto& activities) {
                                            ASSERT_FALSE(activities.empty());
                                            for (const auto& activity : activities) {
                                                EXPECT_TRUE(activity->idNumber && activity->name);
                                            }
                                        }),
                                    failed);
         }},
        {"rest/activity/queryByActivityId", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The detail of the activity kept from the list. End time, description and organiser
             // are checked here because the list does not promise them.
             PortAPI::queryByActivityId(s, kept["activity"],
                                        reading<std::shared_ptr<SchoolActivityEntity>>(
                                            done,
                                            [](const auto& activity) {
                                                ASSERT_TRUE(activity);
                                                EXPECT_TRUE(activity->name && activity->place &&
                                                            activity->startTime && activity->endTime &&
                                                            activity->descriptionMy);
                                                ASSERT_TRUE(activity->userInfo);
                                                EXPECT_TRUE(activity->userInfo->name);
                                            }),
                                        failed);
         }},
        {"rest/activity/queryPartUser", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Page 1 of ten people. Nobody need have joined, so an empty list passes.
             PortAPI::getPartUser(
                 s, kept["activity"], 1, 10,
                 reading<std::vector<std::shared_ptr<UserInfoEntity>>>(done,
                                                                       [](const auto& people) {
                                                                           for (const auto& person : people) {
                                                                               EXPECT_TRUE(person->name);
                                                                           }
                                                                       }),
                 failed);
         }},
        {"rest/user/queryOther", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Another person than the one logged in, user 2 of the seed.
             PortAPI::getOtherUser(s, std::string("2"),
                                   reading<std::shared_ptr<OtherUserEntity>>(
                                       done,
                                       [](const auto& other) {
                                           ASSERT_TRUE(other);
                                           EXPECT_TRUE(other->nickName && other->schoolName);
                                       }),
                                   failed);
         }},
        {"user/identification/UserInfo", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // done is passed as the success block itself, since this call hands nothing on.
             PortAPI::getUserInfoWithUserId(s, std::string("1"), done, failed);
         }},
        {"user/password/aW5pdGlhbGl6ZQ", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::judgeHavePayPassword(s, anything<kit::Value>(done), failed);
         }},
        {"rest/score/queryCetInfo", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // One text for the screen; an answer without it leaves the pointer set but the check
             // failing.
             PortAPI::getQueryCetInfo(s,
                                      reading<std::shared_ptr<ExamDateVO>>(done,
                                                                           [](const auto& info) {
                                                                               ASSERT_TRUE(info);
                                                                               EXPECT_TRUE(info->strContent);
                                                                           }),
                                      failed);
         }},
        {"rest/score/queryNcreDate", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getQueryNcreDate(
                 s,
                 reading<std::vector<std::shared_ptr<ExamDateVO>>>(done,
                                                                   [](const auto& dates) {
                                                                       ASSERT_FALSE(dates.empty());
                                                                       for (const auto& date : dates) {
                                                                           EXPECT_TRUE(date->strContent);
                                                                           // 0 would mean that the id was not read. The id is
                                                                           // what a later query sends.
                                                                           EXPECT_NE(date->numID, 0);
                                                                       }
                                                                   }),
                 failed);
         }},
        {"rest/score/queryNcreProvince", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getQueryNcreProvince(s,
                                           reading<std::vector<std::shared_ptr<ExamDateVO>>>(
                                               done,
                                               [](const auto& provinces) {
                                                   ASSERT_FALSE(provinces.empty());
                                                   for (const auto& province : provinces) {
                                                       EXPECT_TRUE(province->strContent);
                                                   }
                                               }),
                                           failed);
         }},
        {"rest/score/queryNcreSubject", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getQueryNcreSubject(s,
                                          reading<std::vector<std::shared_ptr<SubjectVO>>>(
                                              done,
                                              [](const auto& levels) {
                                                  ASSERT_FALSE(levels.empty());
                                                  for (const auto& level : levels) {
                                                      EXPECT_TRUE(level->strContent);
                                                      // A level without subjects would leave the second
                                                      // step of the choice empty.
                                                      EXPECT_FALSE(level->childSubjects.empty());
                                                  }
                                              }),
                                          failed);
         }},
        {"rest/score/queryCetCode", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The captcha comes in two parts, the address of the picture and a state. The block
             // takes both directly, without the reading helper, which handles one value.
             PortAPI::getQueryCetCode(
                 s,
                 [&kept, done](const std::string& url, const std::string& state) {
                     EXPECT_EQ(url.rfind("http://", 0), 0u) << url;
                     EXPECT_FALSE(state.empty());
                     // The state ties the answer typed in to this captcha, so the query in the
                     // next row must send the same one.
                     kept["cetState"] = state;
                     done();
                 },
                 failed);
         }},
        {"rest/score/queryCet", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getQueryCet(s, std::string("林小雨"), std::string("330101261100101"), std::nullopt,
                                  std::string("7k3m"), kept["cetState"],
                                  reading<std::shared_ptr<ScoreVO>>(
                                      done,
                                      [](const auto& score) {
                                          ASSERT_TRUE(score);
                                          EXPECT_TRUE(score->userName && score->schoolName && score->strType);
                                          // 0 is what an unread total would be, so the check asks
                                          // for more.
                                          EXPECT_GT(score->totalScore, 0);
                                      }),
                                  failed);
         }},
        {"rest/score/queryNcreCode", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The same two parts as for the other exam, kept under a key of their own so that the
             // two captchas cannot be mixed up.
             PortAPI::getQueryNcreCode(
                 s,
                 [&kept, done](const std::string& url, const std::string& state) {
                     EXPECT_EQ(url.rfind("http://", 0), 0u) << url;
                     EXPECT_FALSE(state.empty());
                     kept["ncreState"] = state;
                     done();
                 },
                 failed);
         }},
        {"rest/score/queryNcre", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // This exam needs more to find a result: besides name and number it sends codes for
             // the session, the province and the subject. The state is the one from the row above.
             PortAPI::getQueryNcre(
                 s, std::string("林小雨"), std::string("1"), std::string("33"), std::string("26"),
                 std::string("2633012601001234"), std::nullopt, std::string("7k3m"), kept["ncreState"],
                 reading<std::shared_ptr<ScoreVO>>(done,
                                                   [](const auto& score) {
                                                       ASSERT_TRUE(score);
                                                       EXPECT_TRUE(score->userName && score->strType &&
                                                                   score->strYear);
                                                       EXPECT_GT(score->totalScore, 0);
                                                   }),
                 failed);
         }},
        {"rest/user/getValidCode", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The academic system's own captcha, sent back with the timetable's picture.
             PortAPI::getEduCode(s,
                                 reading<std::string>(done,
                                                      [&kept](const std::string& address) {
                                                          EXPECT_EQ(address.rfind("http://", 0), 0u)
                                                              << address;
                                                          // The address itself is kept: the picture of the
                                                          // timetable and, among the writes, its import both
                                                          // send it back with the text typed in.
                                                          kept["eduCaptcha"] = address;
                                                      }),
                                 failed);
         }},
        {"rest/schedule/queryScheduleImg", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Sends the captcha's address first and its text second. The answer is the address of
             // a picture, not the picture.
             PortAPI::getEduCourseImage(s, kept["eduCaptcha"], std::string("7k3m"),
                                        reading<std::string>(done,
                                                             [](const std::string& picture) {
                                                                 EXPECT_EQ(picture.rfind("http://", 0), 0u)
                                                                     << picture;
                                                             }),
                                        failed);
         }},
        {"comment/getcomments", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The comments of post 1, up to ten, with no cursor. A post without comments passes.
             PortAPI::getComments(s, 0, std::string("1"), 10, std::nullopt,
                                  reading<std::vector<std::shared_ptr<CommentVO>>>(
                                      done,
                                      [](const auto& comments) {
                                          for (const auto& comment : comments) {
                                              EXPECT_TRUE(comment->nickname && comment->text &&
                                                          comment->gmtCreate);
                                          }
                                      }),
                                  failed);
         }},
        {"comment/commentmessages", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // done is given twice, inside the result block and as the last argument. The runner
             // accepts exactly one success, so the function must call only one of the two for a
             // reply.
             PortAPI::messageListafterTime(
                 s, "", "20", "",
                 reading<std::vector<std::shared_ptr<PushMessageVO>>>(
                     done,
                     [](const auto& notices) {
                         for (const auto& notice : notices) {
                             EXPECT_TRUE(notice->messageid && notice->sendnickname && notice->sendgmtCreate);
                         }
                     }),
                 failed, done);
         }},
        {"rest/userMessage/getUserMessage", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getUserMessage(s, anything<kit::Value>(done), failed);
         }},
        {"rest/userMessage/push", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The block gets the messages and a text; neither is checked, as there may be no new
             // message.
             PortAPI::pushMessages(
                 s, "", 0, [done](const kit::Array&, const std::string&) { done(); }, failed);
         }},
        {"circle/main/getthumbs", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The people who liked post 1, from the start, up to 20. The seed has to hold at
             // least one.
             PortAPI::getThumList(s, kit::Value("1"), kit::Value(""), std::nullopt, 20,
                                  reading<std::vector<std::shared_ptr<CircleUserVO>>>(
                                      done,
                                      [](const auto& likers) {
                                          ASSERT_FALSE(likers.empty());
                                          for (const auto& liker : likers) {
                                              EXPECT_TRUE(liker->nickname && liker->userId);
                                          }
                                      }),
                                  failed);
         }},
        // The circle's feed: the keys of a group's posts (the pinned ones whole), then the posts of
        // some of those keys.
        {"circle/main/listsort", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Both numbers are 0 for the first group and a fresh load. The blocks of this
             // function carry an extra number, so they are written out here and the failed block
             // is wrapped to drop it.
             PortAPI::getCircleIDWithType(
                 s, 0, 0,
                 [done](const kit::Array& keys, const PortAPI::CircleList& tops, int) {
                     EXPECT_FALSE(keys.empty());
                     for (const auto& key : keys) {
                         // The id may come as a number or as text; either can be sent back in the
                         // next request.
                         EXPECT_TRUE(key["circleId"].isNumber() || key["circleId"].isText())
                             << key.description();
                     }
                     for (const auto& post : tops) {
                         // The pinned posts come whole and can be drawn without a second request.
                         // There may be none.
                         EXPECT_TRUE(post->circleId && post->nickname);
                     }
                     done();
                 },
                 [failed](const PortAPI::Failure& failure, int) { failed(failure); });
         }},
        {"circle/main/circlesinfo", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             kit::Array keys;
             // A key has the same form as in the answer of the row above, a dictionary with the
             // post's id, here as a number.
             keys.add(kit::Value(kit::Dictionary{{"circleId", kit::Value(std::int64_t{1})}}));
             PortAPI::getCircleListWithIds(
                 s, keys, 0,
                 [done](const PortAPI::CircleList& posts, int, const kit::Array&) {
                     // One key was sent, so one post has to come back: neither a missing nor an
                     // extra one.
                     EXPECT_EQ(posts.size(), 1U);
                     for (const auto& post : posts) {
                         EXPECT_TRUE(post->circleId && post->nickname && post->gmtCreate);
                     }
                     done();
                 },
                 [failed](const PortAPI::Failure& failure, int) { failed(failure); });
         }},
        {"rest/lostFound/queryComment", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The number before the id is the kind of thing commented on and picks the first part
             // of the route: 0 lost-and-found, 1 market, 2 activity, 3 video. The four comment
             // rows differ in it and in the id. No comments at all is an accepted answer.
             PortAPI::queryComment(s, 10, std::nullopt, 0, std::string("1"),
                                   reading<std::vector<std::shared_ptr<CommentEntity>>>(
                                       done,
                                       [](const auto& comments) {
                                           for (const auto& comment : comments) {
                                               EXPECT_TRUE(comment->userName && comment->content);
                                           }
                                       }),
                                   failed);
         }},
        {"rest/schoolMarket/queryComment", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::queryComment(s, 10, std::nullopt, 1, std::string("1"),
                                   reading<std::vector<std::shared_ptr<CommentEntity>>>(
                                       done,
                                       [](const auto& comments) {
                                           for (const auto& comment : comments) {
                                               EXPECT_TRUE(comment->userName && comment->content);
                                           }
                                       }),
                                   failed);
         }},
        {"rest/activity/queryComment", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Kind 2 with the activity kept by the list row, as the seed's first activity is not
             // written down here.
             PortAPI::queryComment(s, 10, std::nullopt, 2, kept["activity"],
                                   reading<std::vector<std::shared_ptr<CommentEntity>>>(
                                       done,
                                       [](const auto& comments) {
                                           for (const auto& comment : comments) {
                                               EXPECT_TRUE(comment->userName && comment->content);
                                           }
                                       }),
                                   failed);
         }},
        {"rest/video/queryComment", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::queryComment(s, 10, std::nullopt, 3, std::string("1"),
                                   reading<std::vector<std::shared_ptr<CommentEntity>>>(
                                       done,
                                       [](const auto& comments) {
                                           for (const auto& comment : comments) {
                                               EXPECT_TRUE(comment->userName && comment->content);
                                           }
                                       }),
                                   failed);
         }},
        {"Bactivity/main/List", student,
         paged([] { return organiserListSpec("10", SponsorTab::All); },
               [](const std::vector<kit::Value>& rows) {
                   // Demanded because the checks of the record are all inside the loop.
                   ASSERT_FALSE(rows.empty());
                   for (const auto& row : rows) {
                       const auto activity = Acitivities::fromDictionary(row);
                       // The fields lie in a nested record, which must be there before they are
                       // read.
                       ASSERT_TRUE(activity->activity_info) << row.description();
                       EXPECT_TRUE(activity->activity_info->activity_id && activity->activity_info->title);
                   }
               })},
        {"Bactivity/main/TGlzdA", student,
         paged([] { return participantListSpec("10", "1", ParticipantTab::Hot); },
               [](const std::vector<kit::Value>& rows) {
                   ASSERT_FALSE(rows.empty());
                   for (const auto& row : rows) {
                       const auto activity = UserHotActivityInfoModel::fromDictionary(row);
                       EXPECT_TRUE(activity->activityId && activity->sponsorName && activity->typeName);
                       // The same list seen by a participant uses another record, with the
                       // organiser and the type outside and the title and the start inside the
                       // nested part.
                       ASSERT_TRUE(activity->activityInfo) << row.description();
                       EXPECT_TRUE(activity->activityInfo->userTitle &&
                                   activity->activityInfo->userStartTime);
                   }
               })},
        {"activity/ActManage/Bm3rSh", Role::Officer,
         paged([] { return managerListSpec(ManagerList::CheckManager, "101"); },
               [](const std::vector<kit::Value>& rows) {
                   // No demand for entries: the activity may have nobody waiting. This holds for
                   // the three manager lists, which differ in the kind of list and in their route.
                   for (const auto& row : rows) {
                       EXPECT_TRUE(row["name"].isText()) << row.description();
                   }
               })},
        {"activity/ActManage/Rx3dGl", Role::Officer,
         paged([] { return managerListSpec(ManagerList::SignManager, "101"); },
               [](const std::vector<kit::Value>& rows) {
                   for (const auto& row : rows) {
                       EXPECT_TRUE(row["name"].isText()) << row.description();
                   }
               })},
        {"activity/ActManage/Qd5dHl", Role::Officer,
         paged([] { return managerListSpec(ManagerList::SignUpManager, "101"); },
               [](const std::vector<kit::Value>& rows) {
                   for (const auto& row : rows) {
                       EXPECT_TRUE(row["name"].isText()) << row.description();
                   }
               })},
        {"circle/main/mine", student, circlePosts("mine")},
        {"circle/main/mycollectcircles", student, circlePosts("mycollectcircles")},
        {"circle/main/mycommentcircles", student, circlePosts("mycommentcircles")},
        {"config/fPosqxvOQ", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::restTime(s,
                               reading<std::vector<std::shared_ptr<RestTime>>>(
                                   done,
                                   [](const auto& schools) {
                                       // The rest times come for several schools at once, each
                                       // with a name and a list that must not be empty.
                                       ASSERT_FALSE(schools.empty());
                                       for (const auto& school : schools) {
                                           EXPECT_TRUE(school->scoolName);
                                           EXPECT_FALSE(school->restArry.empty());
                                       }
                                   }),
                               failed);
         }},
        {"yardmesh/ClubOrganization/ClubList", student,
         paged(
             [] {
                 // The all-clubs list as its screen pages it.
                 PagedListSpec spec;
                 // The spec is written out here because the screen sets up its own. The route
                 // constant is the one the screen uses, and the runner compares it with the text
                 // of the row.
                 spec.route = OrgRoutes::kClubList;
                 spec.fixedParams.set("schoolId", kit::Value("10"));
                 spec.rowsPath = {"data"};
                 spec.endRule = PagedEnd::ShortPage;
                 spec.firstPage = 1;
                 // The first page is number 1 and is sent with the first request too, which the
                 // spec has to ask for.
                 spec.sendFirstPage = true;
                 return spec;
             },
             [](const std::vector<kit::Value>& rows) {
                 ASSERT_FALSE(rows.empty());
                 for (const auto& row : rows) {
                     const auto club = SchoolOrgSearchResultModel::fromDictionary(row);
                     // What a row of the list draws: the club's id, its name, the picture and the
                     // introduction.
                     EXPECT_TRUE(club->resultOrgId && club->name && club->headPic && club->introduce)
                         << row.description();
                 }
             })},
        {"Bactivity/main/lookcode", student,
         routed(
             &WebTools::webTools_UserTempGetRequest, ActivityRoutes::kLookCode,
             [] {
                 // The names of the parameters are shorter here than elsewhere: uid and aid stand
                 // for the person and the activity.
                 return kit::Dictionary{
                     {"schoolId", kit::Value("10")}, {"uid", kit::Value("1")}, {"aid", kit::Value("101")}};
             },
             [](const kit::Value& data) {
                 // data is the address itself, not a dictionary with a field for it.
                 EXPECT_EQ(data.stringValue().rfind("http://", 0), 0u) << data.description();
             })},
        {"activity/ActManage/Hq5rmSw", Role::Officer,
         routed(
             &WebTools::webTools_GetRequest, ManagerRoutes::kCounts,
             [] {
                 return kit::Dictionary{{"activityId", kit::Value("101")}};
             },
             [](const kit::Value& data) {
                 // The three counts are read through the record the manager's screen uses.
                 const auto counts = AdminActivityManageInfoModel::fromDictionary(data);
                 ASSERT_TRUE(counts) << data.description();
                 EXPECT_TRUE(counts->entersum && counts->capsum && counts->signsum) << data.description();
             })},
        {"activity/ActManage/KeyWords", Role::Officer,
         paged([] { return managerListSpec(ManagerList::CheckManager, "101"); },
               [](const std::vector<kit::Value>& rows) {
                   for (const auto& row : rows) {
                       // The search uses the spec of the check list, but the keyword at the end of
                       // this row makes the paging layer ask another route. A search without a hit
                       // passes.
                       EXPECT_TRUE(row["name"].isText()) << row.description();
                   }
               },
               nullptr, "同学")},
        {"yardmesh/ClubOrganization/Banners", student,
         club(
             OrgRoutes::kBanners, [] { return kit::Dictionary(); },
             [](const kit::Value& data) {
                 ASSERT_TRUE(data.isDictionary()) << data.description();
                 // One banner is enough; the screen needs its address as text.
                 EXPECT_TRUE(data["banner1"].isText()) << data.description();
             })},
        {"yardmesh/ClubOrganization/ClubIndex", student,
         club(
             OrgRoutes::kClubIndex, [] { return viewer(); },
             [](const kit::Value& data) {
                 // Two lists in one reply: the clubs at the top and, under self, the clubs of the
                 // person who asks. Both must have entries, so the student of the seed has to
                 // belong to a club.
                 const auto top = SchoolOrgsModel::listFromArray(data["top"]);
                 const auto mine = SchoolMyOrgsModel::listFromArray(data["self"]);
                 ASSERT_FALSE(top.empty());
                 ASSERT_FALSE(mine.empty());
                 for (const auto& club : top) {
                     EXPECT_TRUE(club->clubId && club->name && club->headPic);
                 }
                 for (const auto& club : mine) {
                     EXPECT_TRUE(club->clubId && club->name && club->position);
                 }
             })},
        {"yardmesh/ClubOrganization/DynamicList", student,
         club(
             OrgRoutes::kDynamicList,
             [] {
                 kit::Dictionary params = viewer();
                 // The page is added to the stored user's values, counting from 1.
                 params.set("page", kit::Value(1));
                 return params;
             },
             [](const kit::Value& data) {
                 // data is the list itself here, while the index above has named lists inside it.
                 const auto news = SchoolOrgLatestNewsModel::listFromArray(data);
                 ASSERT_FALSE(news.empty());
                 for (const auto& activity : news) {
                     EXPECT_TRUE(activity->activityId && activity->title && activity->startTime);
                 }
             })},
        {"yardmesh/ClubOrganization/CheckRelated", student,
         club(
             OrgRoutes::kCheckRelated, [] { return viewer(); },
             [](const kit::Value& data) {
                 // The entries the search suggests before anything is typed; each needs a number
                 // next to the club's id and name.
                 const auto entries = SchoolSearchDataModel::listFromArray(data);
                 ASSERT_FALSE(entries.empty());
                 for (const auto& entry : entries) {
                     EXPECT_TRUE(entry->clubId && entry->name && entry->number);
                 }
             })},
        {"yardmesh/ClubOrganization/ClubContent", student,
         club(
             OrgRoutes::kClubContent,
             [] {
                 kit::Dictionary params = viewer();
                 // Club 501 is the seeded club that most club rows use. The student is a member of
                 // it and the officer is its head.
                 params.set("clubId", kit::Value("501"));
                 return params;
             },
             [](const kit::Value& data) {
                 const auto record = OrgDetailVCModel::fromDictionary(data);
                 ASSERT_TRUE(record);
                 EXPECT_TRUE(record->clubId && record->name && record->headPic && record->introduce &&
                             record->role);
                 // The role decides which buttons the club's page offers. The same route is asked
                 // again further down by the officer and must then give another role.
                 EXPECT_EQ(record->orgRole(), OrgRole::Member);
             })},
        {"yardmesh/ClubOrganization/ClubLabel", student,
         club(
             OrgRoutes::kClubLabel,
             [] {
                 kit::Dictionary params = viewer();
                 params.set("clubId", kit::Value("501"));
                 return params;
             },
             [](const kit::Value& data) {
                 const auto labels = OrgDetailApplyLabelModel::listFromArray(data);
                 ASSERT_FALSE(labels.empty());
                 for (const auto& label : labels) {
                     // A label needs its id, which is sent with an application, and its name,
                     // which is shown.
                     EXPECT_TRUE(label->labelId && label->name);
                 }
             })},
        {"yardmesh/ClubElegant/ElegantIndex", student,
         club(
             OrgRoutes::kElegantIndex,
             [] {
                 kit::Dictionary params = viewer();
                 params.set("clubId", kit::Value("501"));
                 // The posts come in pages, and the reply also carries the total of all pages.
                 params.set("page", kit::Value(1));
                 return params;
             },
             [&kept](const kit::Value& data) {
                 const auto posts = OrgDetailDisplayModel::listFromArray(data["elegant"]);
                 ASSERT_FALSE(posts.empty());
                 // Kept for the row that deletes a post among the writes.
                 kept["elegant"] = text(posts.front()->cellId);
                 for (const auto& post : posts) {
                     EXPECT_TRUE(post->cellId && post->content && post->gmtCreate);
                 }
                 // The total is nested, a sum inside an object named sum.
                 EXPECT_GT(data["sum"]["sum"].integerValue(), 0);
             })},
        {"yardmesh/ClubOrganization/InfoActList", student,
         club(
             OrgRoutes::kInfoActList,
             [] {
                 kit::Dictionary params = viewer();
                 params.set("clubId", kit::Value("501"));
                 params.set("page", kit::Value(1));
                 // One of the kinds of activities the page can list. The row only needs the kind
                 // to have entries in the seed.
                 params.set("type", kit::Value(3));
                 return params;
             },
             [&kept](const kit::Value& data) {
                 const auto activities = OrgActivityModel::listFromArray(data);
                 ASSERT_FALSE(activities.empty());
                 // Two writes use it, first to put the activity on top and then to delete it.
                 kept["clubActivity"] = text(activities.front()->activityId);
                 for (const auto& activity : activities) {
                     EXPECT_TRUE(activity->activityId && activity->title && activity->startTime);
                 }
             })},
        {"yardmesh/ClubOrganization/ClubContent", Role::Officer,
         club(
             OrgRoutes::kClubContent,
             [] {
                 kit::Dictionary params = viewer();
                 params.set("clubId", kit::Value("501"));
                 return params;
             },
             [](const kit::Value& data) {
                 // The club's head sees the club with the rights that open its management.
                 const auto record = OrgDetailVCModel::fromDictionary(data);
                 ASSERT_TRUE(record);
                 // For the head of the club the answer also has the field for pending
                 // applications, which the member's row does not ask for.
                 EXPECT_TRUE(record->name && record->pending);
                 EXPECT_EQ(record->orgRole(), OrgRole::Head);
             })},
        {"yardmesh/ClubOrganization/ClubInfo", Role::Officer,
         club(
             ClubRoutes::kClubInfo,
             [] {
                 // The routes of the management screens get the club by its id and not the stored
                 // user, so viewer is not used.
                 kit::Dictionary params;
                 params.set("clubId", kit::Value("501"));
                 params.set("page", kit::Value(1));
                 return params;
             },
             [](const kit::Value& data) { EXPECT_FALSE(data.isNil()) << data.description(); })},
        {"yardmesh/ClubOrganization/ClubPosition", Role::Officer,
         club(
             ClubRoutes::kPosition,
             [] {
                 kit::Dictionary params;
                 params.set("clubId", kit::Value("501"));
                 // Sent as text, like the other numbers of this request.
                 params.set("level", kit::Value("-1"));
                 return params;
             },
             [](const kit::Value& data) { EXPECT_FALSE(data.isNil()) << data.description(); })},
        {"yardmesh/ClubOrganization/ClubApplyList", Role::Officer,
         club(
             ClubRoutes::kApplyList,
             [] {
                 kit::Dictionary params;
                 params.set("clubId", kit::Value("501"));
                 params.set("page", kit::Value(1));
                 params.set("selected", kit::Value(ApplyState::kNew));
                 return params;
             },
             [&kept](const kit::Value& data) {
                 const auto applicants = OrgDetailOrgApplyModel::listFromArray(data["list"]);
                 ASSERT_FALSE(applicants.empty()) << data.description();
                 // The first applicant, whom the writes move to the next stage and send a notice.
                 kept["applicant"] = text(applicants.front()->userId);
                 for (const auto& applicant : applicants) {
                     EXPECT_TRUE(applicant->userId && applicant->name && applicant->selected);
                 }
             })},
        {"yardmesh/ClubOrganization/ClubJoinerInfo", Role::Officer,
         club(
             ClubRoutes::kJoinerInfo,
             [] {
                 kit::Dictionary params;
                 // The officer looks at the record of the student, so the id is not that of the
                 // person who asks.
                 params.set("userId", kit::Value("1"));
                 return params;
             },
             [](const kit::Value& data) { EXPECT_TRUE(data.isDictionary()) << data.description(); })},
        {"yardmesh/ClubOrganization/ClubTypeOrg", Role::Officer,
         club(
             ClubRoutes::kTypeOrg, [] { return viewer(); },
             [](const kit::Value& data) { EXPECT_FALSE(data.isNil()) << data.description(); })},
    };
}

// The id a collect names: one the seed holds, or one an earlier row kept.
using Target = std::function<std::string()>;
// For things with a known id in the seed. It has the same type as keptAs, so that the functions
// below need not care where an id comes from.
Target fixed(std::string id) {
    return [id] { return id; };
}
// Looks into the map only when the returned function is called. The map is captured by reference
// and must outlive the target, while the key is copied.
Target keptAs(Kept& kept, std::string key) {
    return [&kept, key] { return kept[key]; };
}

// Collecting a target of a kind (0 lost-and-found, 1 market, 2 activity, 3 video): the collect's id
// the reply gives is kept under `as`, for the row that takes the collect back.
Call collecting(Kept& kept, Target target, int kind, std::string as) {
    return [&kept, target, kind, as](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
        // The number after the kind is the action: 0 collects and 2 takes a collect back. No
        // collect id exists yet, so none is passed.
        PortAPI::collect(s, target(), std::nullopt, kind, 0,
                         reading<kit::Value>(done,
                                             [&kept, as](const kit::Value& id) {
                                                 EXPECT_FALSE(id.isNil());
                                                 // description gives the text whether the server
                                                 // answered with a number or a text.
                                                 kept[as] = id.description();
                                             }),
                         failed);
    };
}
// The counterpart of collecting. It must come after it in the table, with the same target, kind
// and name, as it reads the id that was kept under that name.
Call uncollecting(Kept& kept, Target target, int kind, std::string as) {
    return [&kept, target, kind, as](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
        // Both ids are read at the time of the call. Reading kept[as] while the table is built
        // would give an empty text, because the collect has not been made by then.
        PortAPI::collect(s, target(), kept[as], kind, 2, anything<kit::Value>(done), failed);
    };
}

// Writes, after every read: each changes the stand-in's rows, later rows build on earlier ones.
std::vector<Walk> writes(Kept& kept, const standin::StandIn& standIn) {
    // The table is built after the reads have been walked, but the rows depend on one another as
    // well: what is added here is changed, used and deleted by later rows. Moving a row means
    // checking the keys it writes to and reads from kept.
    const Role student = Role::Student;
    return {
        {"config/clickAdv", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The call hands nothing on but the fact that it worked, so done goes in directly.
             PortAPI::ClickAdvert(s, std::string("1"), done, failed);
         }},
        {"rest/video/updateBroswerCount", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::updateBroswerCount(s, std::string("1"), done, failed);
         }},
        {"user/Identification/Visit", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock) {
             // Nothing answers the visit: the row ends once the stand-in has it.
             PortAPI::upLoadUrl(s, "http://127.0.0.1/page.html");
             // The call has no blocks to end the row with, so the row ends itself at once. The
             // proof is then the runner's wait for the request to appear among the recorded ones.
             done();
         }},
        {"share/share", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::marketShangBao(s, std::string("1"), done, failed);
         }},
        {"course/remind/YWRk", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Adds a reminder next to the seeded ones. Its id is not kept, as the next rows use a
             // reminder from the reads.
             PortAPI::addSingleRemind(s, std::string("2026-01-10"), std::string("期末"), std::string("一教"),
                                      anything<kit::Value>(done), failed);
         }},
        {"course/remind/ZWRpdA", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Changes the reminder kept by the reads, with a new date, text and place.
             PortAPI::modifySingleRemind(s, kept["reminder"], std::string("2026-01-11"), std::string("补考"),
                                         std::string("二教"), anything<kit::Value>(done), failed);
         }},
        {"course/remind/ZGVsZXRl", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Deletes the reminder that the row above changed, so this row has to stay behind it.
             PortAPI::deleteSingleRemind(s, kept["reminder"], done, failed);
         }},
        {"course/course/QWRk", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The times of the course travel as a JSON text inside the request: room, first and
             // last lesson, day and the weeks. The text is written out here in the form the app's
             // screen makes.
             PortAPI::addSingleCource(
                 s, std::string("带计算器"), std::string("0"), std::nullopt, std::nullopt,
                 kit::UserDefaults::standard().objectForKey("userClassNumber").description(),
                 std::string("李老师"), std::string("概率论"),
                 std::string(R"([{"classroom":"三教105","begin":"1","end":"2","day":"4","weeks":"1,2,3"}])"),
                 reading<std::shared_ptr<CourceVO>>(done,
                                                    [&kept](const auto& course) {
                                                        ASSERT_TRUE(course);
                                                        EXPECT_FALSE(course->cid.empty());
                                                        EXPECT_EQ(course->coursename, "概率论");
                                                        // The new course serves the next rows, which change
                                                        // it, rate it and delete it, in that order.
                                                        kept["newCourse"] = course->cid;
                                                    }),
                 failed);
         }},
        {"course/course/RWRpdA", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The same course with another room, day and note. The arguments have another order
             // than those for adding, so the two calls cannot be copied from each other.
             PortAPI::modifySingleCource(
                 s, kept["newCourse"], std::string("带尺子"), std::string("李老师"), std::string("概率论"),
                 std::string(R"([{"classroom":"三教106","begin":"3","end":"4","day":"5","weeks":"1,2,3"}])"),
                 std::nullopt, std::nullopt,
                 reading<std::shared_ptr<CourceVO>>(done,
                                                    [](const auto& course) {
                                                        ASSERT_TRUE(course);
                                                        EXPECT_FALSE(course->coursename.empty());
                                                    }),
                 failed);
         }},
        {"course/assess/TGlzdA", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The import above replaced the courses listed first: rate the one added since.
             PortAPI::EvaluateCourse(
                 s, kept["newCourse"], std::string("4"), std::string("3"), std::string("5"), std::string("4"),
                 reading<std::vector<std::shared_ptr<EvaluateCourseVO>>>(done,
                                                                         [](const auto& ratings) {
                                                                             // The answer to a rating is the list of the ratings
                                                                             // as they stand now, in the form the reading route
                                                                             // gives.
                                                                             ASSERT_FALSE(ratings.empty());
                                                                             for (const auto& rating :
                                                                                  ratings) {
                                                                                 EXPECT_TRUE(rating->number);
                                                                             }
                                                                         }),
                 failed);
         }},
        {"course/course/RGVs", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Last of the rows on the added course. After it the kept id names nothing, so a
             // later row must not use it.
             PortAPI::deleteSingleCource(s, kept["newCourse"], done, failed);
         }},
        {"course/course/SW1wb3J0TWF0ZQ", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Imports the timetable of the seeded classmate that was kept among the reads.
             PortAPI::leadingInClassmatesList(s, kept["mate"], done, failed);
         }},
        {"rest/schedule/querySchedule", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Sends the text and the address of the captcha read earlier. Compared with the row
             // for the timetable's picture, the two come in the opposite order.
             PortAPI::getSchedule(s, std::nullopt, std::string("edu"), std::string("7k3m"),
                                  kept["eduCaptcha"], done, failed);
         }},
        {"course/course/RW1wdHk", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Empties the person's timetable. It comes after the rows that need a course.
             PortAPI::cleanSingleRemind(s, done, failed);
         }},
        {"rest/blackUser/add", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Blocks user 4. The answer is the id of the entry in the list, not the id of the
             // user.
             PortAPI::addBlack(s, std::string("4"),
                               reading<std::string>(done,
                                                    [&kept](const std::string& row) {
                                                        EXPECT_FALSE(row.empty());
                                                        kept["black"] = row;
                                                    }),
                               failed);
         }},
        {"rest/blackUser/delete", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Takes the entry away by its own id, kept just above, and so also leaves the list as
             // it was.
             PortAPI::deleteBlack(s, kept["black"], done, failed);
         }},
        {"rest/lostFound/addCollect", student, collecting(kept, fixed("3"), 0, "lostCollect")},
        {"rest/lostFound/deleteCollect", student, uncollecting(kept, fixed("3"), 0, "lostCollect")},
        {"rest/schoolMarket/addCollect", student, collecting(kept, fixed("70"), 1, "marketCollect")},
        {"rest/schoolMarket/deleteCollect", student, uncollecting(kept, fixed("70"), 1, "marketCollect")},
        {"rest/activity/addMyCollect", student,
         collecting(kept, keptAs(kept, "activity"), 2, "activityCollect")},
        {"rest/activity/deleteCollect", student,
         uncollecting(kept, keptAs(kept, "activity"), 2, "activityCollect")},
        {"rest/video/addCollect", student, collecting(kept, fixed("2"), 3, "videoCollect")},
        {"rest/video/deleteCollect", student, uncollecting(kept, fixed("2"), 3, "videoCollect")},
        {"rest/activity/addMyActivity", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // As with collecting, the last number is the action: 0 joins and 2 leaves. The 2
             // before it stays the same in both rows. No id of a joining exists yet.
             PortAPI::join(s, kept["activity"], std::nullopt, 2, 0,
                           reading<kit::Value>(done,
                                               [&kept](const kit::Value& id) {
                                                   EXPECT_FALSE(id.isNil());
                                                   // Needed by the next row, which leaves the activity
                                                   // by this id.
                                                   kept["join"] = id.description();
                                               }),
                           failed);
         }},
        {"rest/activity/deleteJoinActivity", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::join(s, kept["activity"], kept["join"], 2, 2, anything<kit::Value>(done), failed);
         }},
        {"rest/lostFound/addComment", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The number after the text is the kind, with the same meaning as in the rows that
             // read comments: 0 lost-and-found, 1 market, 2 activity and 3 video. The answer is
             // the new comment with its writer's name, so a screen can add it to the list without
             // loading again.
             PortAPI::addComment(s, std::string("1"), std::string("在图书馆见过"), 0,
                                 reading<std::shared_ptr<CommentEntity>>(done,
                                                                         [](const auto& comment) {
                                                                             ASSERT_TRUE(comment);
                                                                             EXPECT_TRUE(comment->userName &&
                                                                                         comment->content);
                                                                         }),
                                 failed);
         }},
        {"rest/schoolMarket/addComment", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Kind 1, on goods 1 of the seed.
             PortAPI::addComment(s, std::string("1"), std::string("还在吗"), 1,
                                 reading<std::shared_ptr<CommentEntity>>(done,
                                                                         [](const auto& comment) {
                                                                             ASSERT_TRUE(comment);
                                                                             EXPECT_TRUE(comment->userName &&
                                                                                         comment->content);
                                                                         }),
                                 failed);
         }},
        {"rest/activity/addActivityComment", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Kind 2. For activities the route's last part is addActivityComment, unlike the
             // addComment of the other three, so kComposed lists it separately.
             PortAPI::addComment(s, kept["activity"], std::string("报名了"), 2,
                                 reading<std::shared_ptr<CommentEntity>>(done,
                                                                         [](const auto& comment) {
                                                                             ASSERT_TRUE(comment);
                                                                             EXPECT_TRUE(comment->userName &&
                                                                                         comment->content);
                                                                         }),
                                 failed);
         }},
        {"rest/video/addComment", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Kind 3, on video 1 of the seed.
             PortAPI::addComment(s, std::string("1"), std::string("讲得好"), 3,
                                 reading<std::shared_ptr<CommentEntity>>(done,
                                                                         [](const auto& comment) {
                                                                             ASSERT_TRUE(comment);
                                                                             EXPECT_TRUE(comment->userName &&
                                                                                         comment->content);
                                                                         }),
                                 failed);
         }},
        {"comment/comment", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The circle has its own comment function, which takes a record. Only the post and
             // the text are set; the rest is left for the server or the API layer.
             auto comment = CommentVO::create();
             comment->circleId = "1";
             comment->text = "同问";
             PortAPI::addComments(s, 0, comment, anything<kit::Value>(done), failed);
         }},
        {"rest/lostFound/save", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The number after the type chooses between the two routes: 0 saves a new notice and
             // then no id is given, 1 updates the one named. The result block comes early in the
             // list of arguments and the failed block last.
             PortAPI::publicFindAndLost(s,
                                        reading<std::string>(done,
                                                             [&kept](const std::string& id) {
                                                                 EXPECT_FALSE(id.empty());
                                                                 // The next two rows change this notice and then mark
                                                                 // it as given back.
                                                                 kept["notice"] = id;
                                                             }),
                                        std::string("lost"), 0, std::nullopt, std::string("蓝色水杯"),
                                        std::string("2026-01-05 10:00"), std::string("二食堂"),
                                        std::string("13800000001"), std::string("杯盖有贴纸"), {}, failed);
         }},
        {"rest/lostFound/update", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The same function with 1 and the kept id. The name of the thing changes; the other
             // fields are sent again in full.
             PortAPI::publicFindAndLost(s, anything<std::string>(done), std::string("lost"), 1,
                                        kept["notice"], std::string("蓝色保温杯"),
                                        std::string("2026-01-05 10:00"), std::string("二食堂"),
                                        std::string("13800000001"), std::string("杯盖有贴纸"), {}, failed);
         }},
        {"rest/lostFound/back", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Acts on the notice created above and not on a seeded one.
             PortAPI::queryBackLostFound(s, kept["notice"], done, failed);
         }},
        {"rest/schoolMarket/save", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Works like the notices: 0 saves and 1 updates, but here the id is the first
             // argument and is empty for new goods. The list of pictures is empty.
             PortAPI::publicMarket(s, std::nullopt, std::string("1"), 0, std::string("台灯"),
                                   std::string("25"), std::string("13800000001"), std::string("九成新"), {},
                                   reading<std::string>(done,
                                                        [&kept](const std::string& id) {
                                                            EXPECT_FALSE(id.empty());
                                                            kept["goods"] = id;
                                                        }),
                                   failed);
         }},
        {"rest/schoolMarket/update", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // New name and price for the goods the row above created.
             PortAPI::publicMarket(s, kept["goods"], std::string("1"), 1, std::string("护眼台灯"),
                                   std::string("20"), std::string("13800000001"), std::string("九成新"), {},
                                   anything<std::string>(done), failed);
         }},
        {"rest/schoolMarket/updateCommodityStatus", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The status is sent as a word. The goods are the person's own, as they were created
             // in this table.
             PortAPI::updateMarketStatus(s, kept["goods"], std::string("sold"), done, failed);
         }},
        {"rest/activity/add", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // 0 creates the activity and 1 updates it, as for the market. Start and end are sent
             // as texts with the time to the minute.
             PortAPI::publicActivity(s, std::nullopt, std::string("1"), 0, std::string("读书会"),
                                     std::string("图书馆"), std::string("1"), std::string("2026-02-01 14:00"),
                                     std::string("2026-02-01 16:00"), std::string("一起读书"), std::nullopt,
                                     std::nullopt,
                                     reading<std::string>(done,
                                                          [&kept](const std::string& id) {
                                                              EXPECT_FALSE(id.empty());
                                                              kept["newActivity"] = id;
                                                          }),
                                     failed);
         }},
        {"rest/activity/update", student,
         [&kept](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Gives the kept activity a new name and moves its end from 16:00 to 17:00; the start
             // is sent again unchanged.
             PortAPI::publicActivity(s, kept["newActivity"], std::string("1"), 1, std::string("读书分享会"),
                                     std::string("图书馆"), std::string("1"), std::string("2026-02-01 14:00"),
                                     std::string("2026-02-01 17:00"), std::string("一起读书"), std::nullopt,
                                     std::nullopt, anything<std::string>(done), failed);
         }},
        {"rest/userMessage/sendUserMessage", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // A message from the student to user 2, the same person the blocked-user question was
             // about.
             PortAPI::sendUserMessage(s, "2", "老师好", anything<kit::Value>(done), failed);
         }},
        {"message/main/YXJyaXZl", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::ReportRecieveSystem(s, "1", true, done, failed);
         }},
        {"rest/user/updateNickName", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Takes the new name first and the user's id second.
             PortAPI::updateNickName(s, std::string("小雨"), std::string("1"), anything<kit::Value>(done),
                                     failed);
         }},
        {"user/info/Y2hhbmdl", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::updateUserSex(s, std::string("2"), anything<std::string>(done), failed);
         }},
        {"rest/user/updateUserHead", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Only stores an address as the head picture; no file is sent. The row that uploads a
             // picture comes later and replaces this address.
             PortAPI::uploadUserHead(s, std::string("1"), std::string("http://127.0.0.1/head.jpg"), done,
                                     failed);
         }},
        {"user/password/U2V0", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Sets the payment password, for which the login password has to be given as proof.
             // The two rows that follow use the payment password, so they depend on this one.
             PortAPI::settingPayPasswordLoginPayPassword(s, std::string("xuesheng123"), std::string("135790"),
                                                         anything<kit::Value>(done), failed);
         }},
        {"user/password/VmVyaWZ5", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Must send the password set just above; before that row the person may have none.
             PortAPI::yanzhenOldPayPassword(s, std::string("135790"), anything<kit::Value>(done), failed);
         }},
        {"cbuy/order/UGF5", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Order, amount, way of paying and user are passed as values, and the payment
             // password confirms them.
             PortAPI::getPayCerOrderId(s, kit::Value("1001"), kit::Value("29.90"), kit::Value("cash"),
                                       kit::Value("1"), std::string("135790"), anything<kit::Value>(done),
                                       failed);
         }},
        {"cbuy/circle/QWRk", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The picture is optional and left out with a null pointer.
             PortAPI::shareOrderGoodsId(s, std::string("1001"), std::string("1"), std::string("好物分享"),
                                        nullptr, anything<kit::Value>(done), failed);
         }},
        {"user/identification/getqiniutoken", student,
         [](kit::Object&, Done done, PortAPI::FailedBlock failed) {
             // This service has blocks of its own type, so both are translated: a token that is
             // not empty ends the row, and a refusal becomes a failure without a text.
             UploadPhotoService::getQiniuUploadToken(
                 [done](const std::string& token) {
                     EXPECT_FALSE(token.empty());
                     done();
                 },
                 [failed](const kit::Value&) { failed(PortAPI::Failure{}); });
         }},
        {"rest/activity/upload", student, uploaded("rest/activity/upload")},
        {"rest/lostFound/uploadLostImg", student, uploaded("rest/lostFound/uploadLostImg")},
        {"rest/schoolMarket/upload", student, uploaded("rest/schoolMarket/upload")},
        {"rest/notice/upload", student,
         pagePicture(identityPhoto(),
                     [&standIn](const PageAnswer& answer) {
                         // The newest request of this route, which is the upload of the pick just
                         // made.
                         const auto sent = lastOf(standIn, "rest/notice/upload");
                         ASSERT_TRUE(sent);
                         // The user of the session and the school, as the login stored them.
                         EXPECT_EQ(sent->field("userId"), "1");
                         EXPECT_EQ(sent->field("schoolId"), "10");
                         // The page is handed the address of the file the stand-in keeps: the
                         // picture picked, whole.
                         const std::string address = addressHanded(answer.scripts, "addNoticeImg");
                         // Without an address nothing was handed to the page. The number of
                         // scripts tells whether the page heard anything at all.
                         ASSERT_FALSE(address.empty()) << answer.scripts.size() << " scripts";
                         const auto served = servedPicture(standIn, address);
                         ASSERT_TRUE(served) << address;
                         // The full 48 by 32 show that the picture was neither cut nor scaled on
                         // its way.
                         EXPECT_EQ(served->pixelWidth(), 48);
                         EXPECT_EQ(served->pixelHeight(), 32);
                         // The middle of the picture, away from its edges. The picture has a
                         // single colour, so one point is enough.
                         EXPECT_TRUE(near(served->colorAt(24, 16), kit::Color::greenColor()));
                     })},
        {"rest/user/{id}/updateHead", student,
         pagePicture(headPicture(),
                     [&standIn](const PageAnswer& answer) {
                         // Asked for in the registered form; the exact path, with the user's
                         // number in it, is compared two lines below.
                         const auto sent = lastOf(standIn, "rest/user/{id}/updateHead");
                         ASSERT_TRUE(sent);
                         // The path names the user of the session.
                         EXPECT_EQ(sent->route, "rest/user/1/updateHead");
                         const std::string address = addressHanded(answer.scripts, "callUploadImg");
                         ASSERT_FALSE(address.empty()) << answer.scripts.size() << " scripts";
                         // The whole text of the last script: the function, the address and the
                         // kind of picture. It being the last also shows that nothing ran on the
                         // page after the answer.
                         EXPECT_EQ(answer.scripts.back(), "callUploadImg(\"" + address + "\",\"head\")");
                         // The profile's head picture is the new one, here and on the server.
                         EXPECT_EQ(kit::UserDefaults::standard().stringForKey("headImg"), address);
                         // The server's own record of user 1, read from its rows and not from a
                         // reply.
                         const std::string stored = userHeader(standIn, 1);
                         // The stored text has a placeholder for the image host, so it cannot be
                         // compared as a whole. The part from photos/ on is the same in both and
                         // is compared below.
                         ASSERT_NE(stored.find("photos/"), std::string::npos) << stored;
                         EXPECT_TRUE(address.ends_with(stored.substr(stored.find("photos/")))) << address;
                         // The picture's centre square, as the sheet's editing picker hands it.
                         const auto served = servedPicture(standIn, address);
                         ASSERT_TRUE(served) << address;
                         // The picture picked was 60 by 40. The square from its centre has the
                         // length of the shorter side.
                         EXPECT_EQ(served->pixelWidth(), 40);
                         EXPECT_EQ(served->pixelHeight(), 40);
                         // The centre of the 40 by 40 square.
                         EXPECT_TRUE(near(served->colorAt(20, 20), kit::Color::blueColor()));
                     })},
        {"yardmesh/ClubOrganization/ClubPositionEdit", Role::Officer,
         club(
             ClubRoutes::kPositionEdit,
             [] {
                 return kit::Dictionary{{"clubId", kit::Value("501")},
                                        {"userId", kit::Value("2004")},
                                        {"positionId", kit::Value("3")},
                                        {"beforepId", kit::Value("0")},
                                        {"clubLevel", kit::Value("2")},
                                        {"schoolId", kit::Value("10")},
                                        {"push", kit::Value(ApplyPush::kMemberChanged)}};
             },
             [](const kit::Value&) {})},
        {"rest/user/bindAlias", student,
         [](kit::Object&, Done done, PortAPI::FailedBlock) {
             // Nothing waits for the answer: the row ends once the stand-in has the ask.
             JPushObject::bindAlias("1");
             // The call takes no block, so the row ends itself, and the runner waits until the
             // request has been recorded.
             done();
         }},
        {"activity/signin/U2lnbmlu", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Sends the user and the text read from the activity's code, which must be one the
             // seed knows.
             PortAPI::QianDaoBarCode(s, std::string("1"), std::string("qr-sports-2026"),
                                     anything<std::string>(done), failed);
         }},
        {"Bactivity/main/Q29sbGVjdADel", student,
         changed(ActivityRoutes::kRemoveCollected,
                 [] {
                     // The removal is sent through a list, as its screen does, and is ended by the
                     // block given with the change.
                     return kit::Dictionary{{"schoolId", kit::Value("10")},
                                            {"activityId", kit::Value("101")},
                                            {"userId", kit::Value("1")}};
                 })},
        {"yardmesh/ClubOrganization/ClubApply", student,
         club(
             OrgRoutes::kClubApply,
             [] {
                 kit::Dictionary params = viewer();
                 // Another club than in the other rows: the student already belongs to 501, so an
                 // application needs a club he is not in.
                 params.set("clubId", kit::Value("502"));
                 params.set("labels", kit::Value(""));
                 return params;
             },
             [](const kit::Value&) {})},
        {"activity/ActManage/T3BlcmF0ZQ", Role::Officer,
         changed(ManagerRoutes::kOperate,
                 [] {
                     // Lets one person through. The officer's own id goes along as selfId,
                     // separate from userId, the person the decision is about.
                     return kit::Dictionary{
                         {"activityId", kit::Value("101")}, {"userId", kit::Value("1001")},
                         {"selected", kit::Value(1)},       {"selfId", kit::Value("3")},
                         {"push", kit::Value(1)},           {"schoolId", kit::Value("10")}};
                 })},
        {"activity/ActManage/T3BlcmF0ZQs", Role::Officer,
         changed(
             ManagerRoutes::kOperateMany,
             [] {
                 // The route for several people takes their ids in one text, divided by commas,
                 // under userIds. The true at the end of the row marks the change as a batch.
                 return kit::Dictionary{
                     {"activityId", kit::Value("101")}, {"userIds", kit::Value("1002,1003")},
                     {"selected", kit::Value(1)},       {"selfId", kit::Value("3")},
                     {"push", kit::Value(1)},           {"schoolId", kit::Value("10")}};
             },
             true)},
        {"activity/ActManage/SendMsg", Role::Officer,
         [](kit::Object&, Done done, PortAPI::FailedBlock failed) {
             // Uses the list only for its way of sending, so the spec is empty. Unlike a change,
             // send hands over the raw reply.
             auto list = kit::create<PagedList>(PagedListSpec{});
             list->send(
                 list->urlOf(ManagerRoutes::kSendMsg),
                 kit::Value(kit::Dictionary{{"schoolId", kit::Value("10")},
                                            {"activityId", kit::Value("101")},
                                            {"userId", kit::Value("1001,1002")},
                                            {"selfId", kit::Value("3")},
                                            {"push", kit::Value("明天八点集合")}}
                                .mutableCopy()),
                 [done, failed](const kit::Value& reply) {
                     // Since the reply is raw, the error code has to be looked at here; a refusal
                     // would otherwise count as a success.
                     if (orgErrorOf(reply) != 0) {
                         failed(PortAPI::Failure{kit::Value(reply.description()), std::nullopt});
                         return;
                     }
                     done();
                 },
                 [failed] { failed(PortAPI::Failure{}); });
         }},
        {"yardmesh/ClubElegant/ElegantAdd", Role::Officer,
         club(
             OrgRoutes::kElegantAdd,
             [] {
                 // A post of the club with its text and the small and the full picture, on top of
                 // the officer's stored values. The pictures are given as addresses and are not
                 // uploaded in this row.
                 kit::Dictionary params = viewer();
                 params.set("clubId", kit::Value("501"));
                 params.set("content", kit::Value("招新啦"));
                 params.set("litimg", kit::Value("http://127.0.0.1/a-small.jpg"));
                 params.set("img", kit::Value("http://127.0.0.1/a.jpg"));
                 return params;
             },
             [](const kit::Value&) {})},
        {"yardmesh/ClubElegant/ElegantDel", Role::Officer,
         club(
             OrgRoutes::kElegantDel,
             [&kept] {
                 // The post kept by the student's read. The officer may delete it as the head of
                 // the club.
                 return kit::Dictionary{{"elegantId", kit::Value(kept["elegant"])}};
             },
             [](const kit::Value&) {})},
        {"yardmesh/ClubOrganization/ClubActTop", Role::Officer,
         club(
             OrgRoutes::kClubActTop,
             [&kept] {
                 // Puts the activity kept among the reads on top. It has to come before the row
                 // that deletes the same activity.
                 return kit::Dictionary{{"activityId", kit::Value(kept["clubActivity"])}};
             },
             [](const kit::Value&) {})},
        {"yardmesh/ClubOrganization/ClubActDel", Role::Officer,
         club(
             OrgRoutes::kClubActDel,
             [&kept] {
                 return kit::Dictionary{{"activityId", kit::Value(kept["clubActivity"])}};
             },
             [](const kit::Value&) {})},
        {"yardmesh/ClubOrganization/ClubEdit", Role::Officer,
         club(
             OrgRoutes::kClubEdit,
             [] {
                 // Changes the club's picture alone. The texts have a route of their own in the
                 // next row.
                 return kit::Dictionary{{"clubId", kit::Value("501")},
                                        {"headPic", kit::Value("http://127.0.0.1/head.jpg")}};
             },
             [](const kit::Value&) {})},
        {"yardmesh/ClubOrganization/ClubEditInfo", Role::Officer,
         club(
             ClubRoutes::kEditInfo,
             [] {
                 // Name, introduction, type and organisation of the club go together in one
                 // request.
                 return kit::Dictionary{{"clubId", kit::Value("501")},
                                        {"clubName", kit::Value("青年志愿者协会")},
                                        {"introduce", kit::Value("服务校园")},
                                        {"type", kit::Value("1")},
                                        {"org", kit::Value("1")}};
             },
             [](const kit::Value&) {})},
        {"yardmesh/ClubOrganization/ClubApplyManage", Role::Officer,
         club(
             ClubRoutes::kApplyManage,
             [&kept] {
                 // Moves the applicant from new to the first stage. The parameters are built by
                 // the function the app's screen uses, so its names are tested too. The last
                 // argument is left out.
                 return applyChangeParams("501", kept["applicant"], ApplyState::kFirstScreened, std::nullopt);
             },
             [](const kit::Value&) {})},
        {"yardmesh/ClubOrganization/SendQuickNotice", Role::Officer,
         club(
             ClubRoutes::kSendQuickNotice,
             [&kept] {
                 // Written without viewer, since the person in userId is the one who gets the
                 // notice and not the one who sends it.
                 kit::Dictionary params;
                 params.set("schoolId", kit::Value("10"));
                 params.set("clubId", kit::Value("501"));
                 params.set("push", kit::Value(ApplyPush::kQuickNotice));
                 params.set("userId", kit::Value(kept["applicant"]));
                 params.set("content", kit::Value("周五面试"));
                 return params;
             },
             [](const kit::Value&) {})},
        {"yardmesh/ClubOrganization/SendMsg", Role::Officer,
         club(
             ClubRoutes::kSendMsg,
             [] {
                 // The sender is selfId and the receiver userId; the text of the message travels
                 // in push.
                 return kit::Dictionary{{"selfId", kit::Value("3")},
                                        {"userId", kit::Value("1")},
                                        {"schoolId", kit::Value("10")},
                                        {"push", kit::Value("请来活动室")}};
             },
             [](const kit::Value&) {})},
        {"yardmesh/ClubOrganization/ClubJoinerDel", Role::Officer,
         club(
             OrgRoutes::kClubJoinerDel,
             [] {
                 kit::Dictionary params = viewer();
                 params.set("clubId", kit::Value("501"));
                 // Set after viewer has put in the officer's own id under the same name, and
                 // replaces it with the member to be removed. In the other order the officer would
                 // be named.
                 params.set("userId", kit::Value("2006"));
                 params.set("push", kit::Value(ApplyPush::kMemberChanged));
                 return params;
             },
             [](const kit::Value&) {})},
        // Last: these change the student's phone and password, and sign a new person in.
        {"rest/user/sendSmsShortCode", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getsendSmsShort(s, std::string("13900000009"), std::string("UPDATE_TEL"),
                                      std::string("10"), done, failed);
         }},
        {"rest/user/updateTel", student,
         [&standIn](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::updateTelPhone(s, std::string("13900000009"),
                                     standIn.smsCode("13900000009").value_or(""), std::string("xuesheng123"),
                                     done, failed);
         }},
        {"rest/user/updatePassword", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // From here on the seeded login of the student no longer works. The rows behind this
             // one have the same role, so the runner does not log in again; a row of another role
             // followed by one of the student would fail.
             PortAPI::updatePassword(s, std::string("xuesheng123"), std::string("xuesheng789"),
                                     std::string("xuesheng789"), std::string("1"), done, failed);
         }},
        {"rest/user/sendSmsShortCode", student,
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Another number and another purpose, for a person who has no account yet. The two
             // rows that follow belong to this number.
             PortAPI::getsendSmsShort(s, std::string("13900000010"), std::string("REGIST"), std::string("10"),
                                      done, failed);
         }},
        {"rest/user/validSmsCode", student,
         [&standIn](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // Only asks whether the code is right. The registration in the next row sends it once
             // more, so checking must not use it up.
             PortAPI::getValidSmsCode(s, std::string("13900000010"),
                                      standIn.smsCode("13900000010").value_or(""), done, failed);
         }},
        {"user/identification/regist", student,
         [&standIn](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             // The last row, since it registers a new person and so changes who is signed in,
             // while the runner still believes it is the student.
             PortAPI::userRegist(s, std::string("13900000010"), std::string("xinsheng123"),
                                 standIn.smsCode("13900000010").value_or(""), 1, std::string("新同学"),
                                 std::string("10"), std::nullopt, 2, done, failed);
         }},
    };
}

// Routes the sources name that no row walks, each with the reason.
// Empty: every route has its row, and a new one fails the test until it has one too.
const std::set<std::string> kNotWalked = {};

TEST_F(RouteContractTest, EachCallOfTheAppReadsTheStandInsReplyIntoWhatTheScreensDraw) {
    // Shared by both tables, which hold it by reference, so it is declared before them and outside
    // the lambda.
    Kept kept;
    // Empty at first and therefore different from each role, so the first row logs in. It is kept
    // across the two tables.
    std::optional<Role> signedIn;
    std::set<std::string> asked;
    auto walk = [&](const std::vector<Walk>& table) {
        for (const auto& row : table) {
            // Puts the route of the row into the messages of the failures below it, including
            // those from inside a check.
            SCOPED_TRACE(row.route);
            std::string failure;
            if (signedIn != row.role) {
                const Account account = accountOf(row.role);
                // A failed login makes the rest of the table pointless. The ASSERT leaves only
                // this lambda, so the test itself goes on with what follows the walk.
                ASSERT_TRUE(ran(
                    [account](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
                        PortAPI::login(s, account.account, account.password, done, failed);
                    },
                    &failure))
                    << failure;
                signedIn = row.role;
            }
            const std::size_t before = standIn.requests().size();
            // EXPECT, so one broken row does not hide the state of those after it, though rows
            // that needed its kept value may fail with it.
            EXPECT_TRUE(ran(row.call, &failure)) << failure;
            // The row names the route its call asks.
            const auto askedNow = [&] {
                const auto requests = standIn.requests();
                for (std::size_t i = before; i < requests.size(); ++i) {
                    // The recorded path may hold a user's number, the row has {id} in its place.
                    if (registered(requests[i].route) == row.route) {
                        return true;
                    }
                }
                return false;
            };
            // Waits, because some calls end before their request has arrived. For the others the
            // request is already there and the wait ends at once.
            EXPECT_TRUE(kit::testing::runUntil(askedNow, 20)) << "the call did not ask " << row.route;
        }
    };
    // The reads have to be walked to their end before the writes are even built. Joined into one
    // table, the writes would still be correct only if no value was read while building it.
    walk(reads(kept));
    walk(writes(kept, standIn));
    held().clear();
    // Takes away the services a page pick installed, so the next test starts without them.
    WebServices::setShared(nullptr);
    for (const auto& request : standIn.requests()) {
        // Built from the requests and not from the rows, so a route counts only if it was really
        // asked. Routes asked along the way, such as that of the login, count too and need no row
        // of their own.
        asked.insert(registered(request.route));
    }
    // Every route the sources name is walked or waits on the list; the list holds no walked one.
    for (const auto& route : routesInSources()) {
        // The two checks keep the list honest in both directions: a route must be walked or
        // listed, and a listed one must not be walked.
        const bool walked = asked.contains(route);
        EXPECT_TRUE(walked || kNotWalked.contains(route))
            << "\"" << route << "\" has no row and is not listed";
        EXPECT_FALSE(walked && kNotWalked.contains(route))
            << "\"" << route << "\" is walked: take it off the list";
    }
}

// The head picture goes to the path of the stored user. Stored as someone else than the user of
// the session, the stand-in refuses it: the person is told the upload failed, the head picture
// kept before stays, nobody's picture changes and the page hears nothing.
TEST_F(RouteContractTest, AHeadPictureForAnotherUserThanTheSessionsIsRefused) {
    // Receives the text of a failed login for the message below.
    std::string failure;
    ASSERT_TRUE(ran(
        [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
            PortAPI::login(s, "13800000001", "xuesheng123", done, failed);
        },
        &failure))
        << failure;
    auto& defaults = kit::UserDefaults::standard();
    // The test is about the difference between the stored user and that of the session. It has to
    // start from a login that stored user 1, or the change below would prove nothing.
    ASSERT_EQ(defaults.stringForKey("userIdNumber"), "1");
    // Only the app's stored id is changed; the session on the server still belongs to user 1. The
    // upload's path is built from the stored id.
    defaults.setObject(kit::Value("2"), "userIdNumber");
    // A value that can be recognised, to show afterwards that the app did not replace it.
    defaults.setObject(kit::Value("img/before.jpg"), "headImg");
    // The pictures of both users are noted before the upload. The one who is signed in and the one
    // in the path could each be changed by mistake.
    const std::string students = userHeader(standIn, 1);
    const std::string teachers = userHeader(standIn, 2);

    // Red, while the row of the table uses blue, so the two pictures cannot be taken for each
    // other.
    const auto answer = pickForPage(headPicture(kit::Color::redColor()));
    // Cleared before the first ASSERT, so that the window and the services are gone even if the
    // test ends there.
    held().clear();
    WebServices::setShared(nullptr);
    ASSERT_TRUE(answer);
    const auto sent = lastOf(standIn, "rest/user/{id}/updateHead");
    ASSERT_TRUE(sent);
    // The path carries the changed id: the request did go out and it was the server that refused
    // it.
    EXPECT_EQ(sent->route, "rest/user/2/updateHead");
    // The pick ends with a toast in either case, so the test has to ask which one it was: the
    // failure must be there and the success must not.
    EXPECT_NE(std::find(answer->toasts.begin(), answer->toasts.end(), kUploadFailed), answer->toasts.end());
    EXPECT_EQ(std::find(answer->toasts.begin(), answer->toasts.end(), kUploaded), answer->toasts.end());
    EXPECT_EQ(defaults.stringForKey("headImg"), "img/before.jpg");
    // An empty text means that no script called the page's function.
    EXPECT_EQ(addressHanded(answer->scripts, "callUploadImg"), "");
    EXPECT_EQ(userHeader(standIn, 1), students);
    EXPECT_EQ(userHeader(standIn, 2), teachers);
}

TEST_F(RouteContractTest, EveryModelOfAScriptedReplyHasTheShapeTheStandInSends) {
    standin::testing::Client client(standIn);
    // One token for the login and for the requests after it; the session is bound to it.
    const std::string token = client.token();
    // Logged in as the student directly through the client, without the app, since this test
    // compares replies and not the app's calls.
    ASSERT_EQ(client.login("13800000001", "xuesheng123", token)["error"], 0);
    for (const auto& scripted : kit::testing::served::scriptedReplies()) {
        SCOPED_TRACE(scripted.target);
        const auto answer = client.get(scripted.family, scripted.target, {}, token);
        // The body of an error page has no shape worth comparing, so the test ends here and prints
        // it.
        ASSERT_EQ(answer.status, 200) << answer.body;
        // The route API server's replies come encrypted.
        const std::string body =
            answer.header("sk").empty() ? answer.body : standin::testing::decrypted(answer).dump();
        // Filled by the comparison, one text for each difference, so a single run shows all of
        // them.
        std::vector<std::string> problems;
        // Compares the structure and not the values. The scripted reply comes first and the served
        // one second, and "reply" is the name the paths in the messages begin with.
        kit::testing::served::sameShape(kit::json::parse(scripted.reply), kit::json::parse(body), "reply",
                                        problems);
        for (const auto& problem : problems) {
            ADD_FAILURE() << problem << "\nserved: " << body;
        }
    }
}

} // namespace
} // namespace pellak::testing
