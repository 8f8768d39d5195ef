#pragma once
// The crawler: for each seeded role, the app started as from the desktop and signed in on its
// drawn login screen, then every road a person can take from the tab bar walked by itself,
// breadth first to a bounded depth. On each screen every control drawn where a finger reaches it
// is tapped (buttons, rows, tiles, bar items, segments, views that take a tap), and on a screen
// showing a web page each link and form button of the page, as the journeys take them (Pages.h):
// other pages, and the bridge's commands to the app. Those whose words change data for good
// (Crawler.h) are left alone on the walk; at its end the steps of most of them (a delete, a save, a
// send, an application, a payment behind the person's pay password) are taken, with the servers
// refusing every request, and then one delete in each list of two rows or more with the servers
// answering. A tab of a screen that shows
// other rows in place (a club's activities beside its photos) has those rows walked as the screen's own are,
// each from the screen as the tab shows it. A toggle the walk tapped (a like, a collection) is tapped again,
// so the walk goes on over the data as it found it. The crawler checks:
//  - the tap did something: another screen, an alert or sheet, a toast, a change drawn (or the
//    control is one the app leaves inert on purpose);
//  - a row, or a control inside a row (a head, a name), that opens a screen opens one showing the
//    row's own item or person; a row marked unread, opened, loses its mark and lowers the count on
//    its tab by it; the prices, counts (of comments, likes, people) and days a row draws read the
//    same on the screen it opens, or on its other tabs (a count of views the same or one more, the
//    opening being a view; a day in any of the app's forms); a screen that heads a list with its
//    count (a club's members) reads one less once an item is removed there, at the walk's end;
//  - a count drawn as a badge (a home tile's, a row's, a tab's, the user centre's) never rises, and
//    falls by no more than the items opened since it was read (a tap opens one, or those a row
//    marks unread; a tab or tile, those its rows no longer count): it shows what remains, and goes
//    only at zero; an item the device records read on opening it, back on the screen that drew
//    the counts, leaves none of them reading more than the app counts once started anew;
//  - a list that refreshes when pulled down shows the first page it loads in place of what it
//    showed: the same rows at its top, none of them twice;
//  - every list, turned down by the wheel as the desktop window delivers it (kit::host::Input) to
//    its end once, draws no row twice (unless the servers answered records alike) and every
//    record the servers answered for it;
//  - a row that marks its item of a kind (found, lost) opens a screen that marks the same kind;
//  - a picture of a strip or grid opens the viewer at that picture;
//  - a step refused by the servers sends each request once, changes nothing they keep nor the
//    device keeps (its user defaults, secure store and object store), keeps what was typed for it,
//    says why on the screen and shows nothing that reads as success; a payment refused leaves the
//    person on its screen with its pay sheet gone, and the road names the pay password typed for it
//    without its digits; a toggle (a collection, a like) and its undoing, refused, end drawn as
//    before and say why;
//  - in each list of two rows or more a delete was met in, one delete, taken at the walk's end with
//    the servers answering, takes that row away, on the screen and from what the servers serve for
//    the list (its reads asked again), and leaves the others in both;
//  - every field met, on the screens expanded and those only looked at, says at most once that a
//    run of keys went past its bound;
//  - the screen it opened lets the person go back: its drawn back control or the page's own (and
//    Escape, where the screen draws that control itself) returns to the screen before, compared
//    by pixels and by what its page reads; every alert, what a tap lays over the screen and each
//    prompt at start-up is tried with Escape before its own way out is tapped;
//  - no screen is blank, says "not found" or shows a page the servers do not serve, and no page
//    reads blank, "not found" or English (the tests' engine draws no page: its document is read),
//    and what a page takes to be drawn and to work (its pictures, styles and scripts) is served;
//  - no text is in English, no label is cut, no area is bare and no pushed screen lacks its bar
//    (the renderer's look check).
// Every distinct screen is saved as a picture named by its drawn title under the build folder's
// crawler/<role>/. A fault fails the role's test naming the road: the taps by their drawn words.
//
// A road is walked again by its taps from the tab bar, which the crawler reaches by the back
// controls it has checked (or, stuck, by starting the app anew), so each screen is looked at in
// the state its road gives it. The clock is the kit's manual clock and the servers the stand-in,
// so the walk is the same on every run.
//
// The crawl stands in files of its passes, each a set of Crawl's members: the walk (Walk.cpp), the
// rows (Rows.cpp), the marks (Marks.cpp), the lists pulled down (PullDown.cpp), the steps refused
// (Refusals.cpp), the deletes taken (Deletes.cpp), the toggles refused (Toggles.cpp), the kinds
// marked (Kinds.cpp), the pictures opened (Viewer.cpp), the prompts at start-up (Prompts.cpp) and
// the walks with the servers failing or gone (Offline.cpp), over the screen's reading (Reading.h)
// and what every pass shares: the run and its findings (Crawl.cpp), the checks of a screen met
// (Checks.cpp) and the ways about the app (Moving.cpp); the lists scrolled to their ends stand in
// Ends.cpp. Where the walk calls each pass is marked "A pass" there; the role's walks run in the
// order Crawler.cpp gives them.

#include "Reading.h"

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellak::testing::crawl {

// How far the walk goes: screens reached by up to this many taps after the tab are tapped
// through; those one tap further are looked at and left. With the servers failing, the walk
// looks at what every screen near the tabs says about it, a shorter walk.
constexpr std::size_t kExpandedDepth = 2;
constexpr std::size_t kFailingDepth = 1;
constexpr std::size_t kOfflineDepth = 0;
// At most this many controls tapped on one screen, and of one list's rows of one kind (a row's
// class and section) those drawn at first.
constexpr std::size_t kControlsPerScreen = 40;
constexpr std::size_t kRowsOfAKind = 8;
// Of a page's links alike (to one page with other arguments), the first few.
constexpr std::size_t kLinksAlike = 2;
// The share of the screen's pixels that may differ when the person is back where they were (a
// time that moved on, a badge that a reply changed).
constexpr double kSameScreenShare = 0.02;
// A change drawn counts when at least this many pixels changed clearly.
constexpr std::size_t kChangedPixels = 12;

// The options that close an alert or a sheet leaving everything as it was, first found first taken.
constexpr const char* kClosingWords[] = {"取消",   "以后再说", "暂不", "关闭",
                                         "知道了", "我知道了", "好的", "好"};

struct Finding {
    std::string road;
    std::string what;
};

// Where the screens' pictures go: the build folder's crawler/, or the folder PELLAK_CRAWLER_OUT
// names when the crawler runs (copies of it run side by side each keep their own).
std::filesystem::path crawlerOut();

// The tabs whose roads are walked: every one, or those PELLAK_CRAWL_TABS names by their drawn
// titles, joined by commas (to look again at one part of the app quickly; which screens the walks
// reach is judged on whole walks only).
std::optional<std::set<std::string>> tabsWalked();

class Crawl {
public:
    struct Options {
        std::size_t depth = kExpandedDepth;
        // The servers answer every request with an error, or none at all: what they serve is
        // not judged, what the app says about it is.
        bool serversFail = false;
        // The signed-in person's name as the app draws it (their own comments take no tap).
        std::string me;
        // The steps whose words change data for good (Crawler.h) are taken at the walk's end with
        // the servers refusing: not where no server answers at all.
        bool refusedSteps = true;
        // Whether the screens reached are held against those the app can open: a walk of the
        // whole app's, not one of a person the gates stop.
        bool coverage = true;
        // Words of the alerts that must be met on the walk: those of the gates that stop the
        // person.
        std::vector<std::string> gates = {};
        // The person's pay password, typed for a payment behind it; none: such payments are left
        // untaken. Never written out: a road names it without its digits.
        std::string payPassword = {};
    };

    // How the servers answer: as they do, or refusing every request before handling it, with a
    // server error (status 500) or in their own words (each family's envelope saying no: an error
    // code and a message).
    enum class Refusing { No, WithServerError, InTheirWords };

    // What the walk asks of the servers: the requests they received so far, each by its server and
    // route (a tap that sends one did something); a switch that has them refuse every request, or
    // answer again; and a mark of all they keep, which differs once anything they keep changed.
    // Beside them, a mark of all the device keeps, a line a store ("the user defaults: ...", "the
    // secure store: ...", "the object store: ..."), whose line differs once that store changed.
    struct Servers {
        std::function<std::vector<std::string>()> sent;
        std::function<void(Refusing)> refuse;
        std::function<std::string()> kept;
        std::function<std::string()> held;
        // What the servers serve now for the reads among the requests sent (from the first given
        // to the second, as sent counts them): each asked again as the app asked it, for the same
        // person, their replies' texts together.
        std::function<std::string(std::size_t, std::size_t)> served;
        // Each of the last `count` requests sent, in the order sent names them: its fields as sent
        // (one text), and the JSON text it was answered with ("" for a file's).
        std::function<std::vector<std::pair<std::string, std::string>>(std::size_t count)> answered;
    };

    Crawl(std::string role, std::function<void()> startAnew, Servers servers, Options options);

    // Walks every road from the tabs, and takes the steps it noted with the servers refusing
    // unless they are left for later (takeRefused), then reports.
    void walk(bool refusedLater = false);
    // Takes the steps noted on the walk with the servers refusing (in an app started anew with the
    // servers answering, when the walk's app has gone since), then reports the walk.
    void takeRefused();

private:
    // A row a list draws: all its words, its name, and where it lies in the list.
    struct ListRow {
        std::string words;
        std::string name;
        double at = 0;
    };

    // A step whose words change data for good, met on the walk: the control on the screen the road
    // shows, or the option of the alert or sheet its tap brings up.
    struct RefusedStep {
        Road road;
        Tap tap;
        std::string option;
    };

    // A control that asks for pictures from the albums: its tap, and the option of the sheet it
    // brings up that does.
    struct PictureControl {
        Tap tap;
        std::string option;
    };

    // ---- The run and its findings (Crawl.cpp) ----
    void fail(const Road& road, const std::string& what);
    const crawl::Awaited* awaited(const Finding& finding) const;
    bool ofRole(std::string_view role) const;
    static bool startsLike(const std::string& text, std::string_view start);
    void report();
    void coverage();

    // ---- Checks of each screen met (Checks.cpp) ----
    static bool dataServer(const std::string& server);
    void checkSentOnce(const Road& road, const std::vector<std::string>& sent, std::size_t from);
    void checkTexts(const Road& road, const Sight& sight, const std::vector<std::string>& toasts);
    bool checkPages(const Road& road, const Sight& sight);
    void checkPageParts(const Road& road, const Sight& sight);
    std::string pageProblem(const std::string& address);
    bool visit(const Road& road, const Sight& sight, bool walkOn);
    void save(const Sight& sight);
    void checkShown(const Road& road, const Sight& shown, const std::string& note);

    // ---- Moving about (Moving.cpp) ----
    bool atRoot();
    void toRoot();
    bool reach(const Road& road);
    bool passedBefore(const std::string& signature) const;
    void startAgain();
    static bool closesAlert(const std::string& title);
    bool escapeAlert(const Road& road, const VisibleAlert& alert);
    void closeAlert(const VisibleAlert& alert);
    static bool closedOnChoosing(const Sight& before, const Sight& now);
    static Sight withoutKeyboard(Sight sight);
    static bool backTo(const Sight& before, const Sight& now, double* share = nullptr);
    static bool backToSame(const Sight& before, const Sight& now);
    void saveTrap(const Road& road, const Sight& before, const Sight& now);
    std::string unlike(const Sight& before, const Sight& now);
    static std::optional<Target> closeItem();
    std::string goBackOnce(const std::string& shown);
    std::optional<Sight> leave(const Road& road, const Sight& before, const Sight& after, bool first);
    std::optional<Sight> comeBack(const Road& road, const Sight& before, const Target& tab,
                                  const std::set<std::string>& placesBefore);

    // ---- The walk (Walk.cpp) ----
    // Each screen a road reaches is expanded: its controls planned and tapped (tapAll), each tap
    // judged (tryTap), then the passes over the screen as the road shows it, then a screenful
    // further down. A pass over a screen is called in expand; one over what a tap opened, in tryTap.
    std::optional<Sight> tryTap(const Road& road, const Sight& before, const Target& target);
    static std::set<std::string> controlPlaces();
    static std::optional<Target> drawnAt(const Target& target);
    void plan(const Road& road, const Sight& here, Target target, std::map<std::string, std::size_t>& kinds,
              std::vector<Target>& planned);
    static std::string placeOf(const Target& target);
    void expand(const Road& road);
    bool tapAll(const Road& road, const Sight& here, std::vector<Target>& planned,
                std::map<std::string, std::vector<std::string>>& did, std::optional<Sight>& current);

    // ---- A pass: the rows (Rows.cpp) ----
    void checkItem(const Road& road, const std::vector<std::string>& item, const Sight& opened,
                   const std::string& what = "the row", const std::string& person = {});
    void checkEntry(const Road& road, const std::vector<std::string>& item, Sight opened);
    static std::set<std::string> rowsDrawn();
    void walkInPlace(const Road& road, const Sight& shown, const std::set<std::string>& rowsBefore);
    static std::vector<Target> buttonsBeside(const kit::Rect& row);
    void trySwipes(const Road& road, const Sight& here, std::optional<Sight>& current);

    // ---- A pass: the unread marks (Marks.cpp) ----
    void checkMarkRead(const Road& road, const Target& target, long count, std::optional<long> tabBefore,
                       const std::string& tab);

    // ---- A pass: the lists pulled down (PullDown.cpp) ----
    static std::vector<std::shared_ptr<kit::RefreshTableView>> refreshingLists();
    static std::vector<ListRow> rowsOf(const std::shared_ptr<kit::RefreshTableView>& list);
    void pullLists(const Road& road, const Sight& here, std::optional<Sight>& current);
    void pullDown(const Road& road, const std::shared_ptr<kit::RefreshTableView>& list);
    static std::string rowShownTwice(const std::shared_ptr<kit::RefreshTableView>& list, double length);

    // ---- A pass: the lists scrolled to their ends (Ends.cpp) ----
    void scrollLists(const Road& road, const Sight& here, std::optional<Sight>& current);
    void scrollToEnd(const Road& road, const std::shared_ptr<kit::RefreshTableView>& list, bool root,
                     std::size_t sentFrom);

    // ---- A pass: the figures of a row (Figures.cpp) ----
    static std::vector<std::string> pricesIn(const std::vector<std::string>& texts);
    void checkFigures(const Road& road, const std::vector<std::string>& figures, const Sight& opened,
                      const std::string& what);
    void noteFiguresShown(const Road& road, const Sight& sight);
    void checkFiguresHeld(const std::string& signature);
    void takeRemovals();
    void takeRemoval(const Road& road);

    // ---- A pass: the pictures opened (Viewer.cpp) ----
    static kit::ImagePtr pictureTapped(const Target& target);
    void checkViewer(const Road& road, const kit::ImagePtr& tapped);

    // ---- A pass: the toggles refused (Toggles.cpp) ----
    void refuseToggle(const Road& road, const Target& target);

    // ---- A pass: the kinds marked (Kinds.cpp) ----
    static std::map<std::string, std::string> kindsMarked(const std::shared_ptr<kit::View>& cell);
    void checkKinds(const Road& road, const std::map<std::string, std::string>& row, const Sight& opened,
                    const std::string& what);

    // ---- A pass: the counts drawn as badges (Counts.cpp) ----
    static std::map<std::string, long> countsDrawn(const std::string& screen);
    void checkCounts(const Road& road, const std::string& screen);
    bool countsShown(const std::string& screen) const;
    bool checkReadCounted(const Road& road, const Road& from, const std::string& screen,
                          const std::string& heldBefore, const std::map<std::string, long>& countsBefore);

    // ---- A pass: the fields typed past their bounds (Typing.cpp) ----
    bool fieldsUntyped(const Sight& here) const;
    void typePastBounds(const Road& road, const Sight& here, std::optional<Sight>& current);

    // ---- A pass: the gates met (Gates.cpp) ----
    void noteGates(const Sight& after);
    void checkGatesMet();

    // ---- A pass: the steps refused (Refusals.cpp) ----
    void noteLasting(const Road& road, const Sight& here, const Tap& tap, const std::string& alike,
                     const std::string& option = {});
    void takeRefusedSteps();
    std::string fillInputs();
    static bool typedShown(const std::string& typed, const Sight& sight);
    static std::size_t failurePicturesDrawn();
    bool takeRefused(const RefusedStep& step, Refusing refusing, bool withPicture = false);
    bool choosePicture(const std::string& screen);
    bool typePayPassword(Road& next, const std::set<std::string>& drawnBefore);
    // How the servers answer between the steps: as they do on this walk.
    Refusing answering() const;

    // ---- A pass: the deletes taken (Deletes.cpp) ----
    void takeDeletes();
    void takeDelete(const RefusedStep& step, std::set<std::string>& lists);

    std::string role_;
    std::function<void()> startAnew_;
    Servers servers_;
    Options options_;
    std::filesystem::path folder_;
    std::deque<Road> queue_;
    std::vector<std::string> passed_; // the screens of the road walked last, in order
    std::set<std::string> seen_;
    std::set<std::string> queued_;            // the screens whose walk is queued
    std::map<std::string, Sight> rootsFound_; // tabs' own screens with tabs, as first walked
    std::set<std::string> screens_;           // the classes of the screens reached
    std::map<std::string, int> names_;
    std::map<std::string, std::string> pages_; // each address asked for, with what was wrong
    std::set<std::string> shownPages_;         // the pages shown, without their queries
    std::set<std::string> reported_;
    std::set<std::string> controlsRead_; // the screens whose controls' words were read, as they read
    // The screens each menu's entries opened (by the road to the menu, then the screen's
    // signature), with the entry that opened each.
    struct EntryOpened {
        Road road;
        std::vector<std::string> item;
        Sight opened;
        bool checked = false;
    };
    std::map<std::string, std::map<std::string, EntryOpened>> entriesOpened_;
    std::vector<Finding> findings_;
    std::vector<RefusedStep> refusedSteps_; // the steps to take with the servers refusing
    std::set<std::string> refusedMet_;      // those noted, by screen and control (or controls alike)
    std::map<std::string, PictureControl> pictureControls_; // by the screen they are drawn on
    int pulls_ = 0;                                         // the lists pulled down that refreshed
    std::set<std::string> listsPulled_;     // the kinds of lists pulled down, by screen and place
    std::set<std::string> listsScrolled_;   // the kinds of lists scrolled to their ends, by screen and place
    double seconds_ = 0;                    // the time the walk and its steps took
    std::string outcome_;                   // what the last tap did: the screen it opened, an alert, a change
    std::vector<std::string> alertOptions_; // the options of the alert the last tap brought up
    bool inPlace_ = false;                  // walking the rows a tab of a screen shows in place
    // Each count drawn as a badge, by its screen and control, as last read; and whether the app
    // started anew since (it counted again from what it keeps).
    std::map<std::string, long> counts_;
    bool countedAnew_ = false;
    // The items the taps opened so far, each one at most or the count a row marked unread, and how
    // many were opened when each count was last read.
    long itemsOpened_ = 0;
    std::map<std::string, long> openedWhenCounted_;
    std::set<std::string> togglesRefused_; // the toggles taken with the servers refusing, by screen and kind
    std::set<std::string> fieldsTyped_;    // the fields typed past their bounds, by screen and place
    std::set<std::string> gatesMet_;       // the words of the gates' alerts met
    // A count of people a row drew that the screen it opened leaves out, held (by the screen's
    // signature) until the walk looks at that screen's other tabs; and the counts of people each
    // screen drew when last looked at, by their kind.
    struct FigureHeld {
        Road road;
        std::string what;
        std::string title;
        std::string kind;
        long value = 0;
        std::string text;
    };
    std::map<std::string, std::vector<FigureHeld>> figuresHeld_;
    std::map<std::string, std::map<std::string, std::vector<std::pair<std::string, long>>>> figuresShown_;
    std::map<std::string, Road> countedScreens_; // screens heading a list with its count, by signature
    Road lastRoad_; // the road of the last step taken: what it leaves over the screen is its own
    std::size_t sentAtLastTap_ = 0; // the requests sent before the last tap of the road reached last
    int taps_ = 0;
    int pageTaps_ = 0;
    int skipped_ = 0;
};

// ---- A pass: the walks with the servers failing or gone (Offline.cpp) ----

// What a role's walks with the servers failing are handed: the role and the person's drawn name,
// the app started anew, the servers (whose switch has them refuse every request), and a stop for
// them.
struct Run {
    std::string role;
    std::string me;
    std::function<void()> startAnew;
    Crawl::Servers servers;
    std::function<void()> stopServers;
};

// The walk again, nearer the tabs, with every request refused with a server error; the servers
// answer again after it, in an app started anew.
void walkFailing(const Run& run);
// The walk once more at the tabs, with the servers stopped: no step is taken where nothing
// answers.
void walkOffline(const Run& run);

// ---- A pass: the prompts at start-up (Prompts.cpp) ----

// Passes the prompts the app lays over the screen as it starts (the newer version offered; the
// first-use tips, once signed in now), each tried with Escape before its own way out is tapped.
void passStartPrompts(bool signedInNow);
// What the prompts did wrong since last asked, each once: the crawl reports them.
std::vector<std::string> takePromptProblems();

// ---- A pass: the people the gates stop (Gates.cpp) ----

// The walk of a person the gates stop (one not certified, one not bound to the school's records),
// nearer the tabs: every gate's alert in the words given is met, and each closes on Escape.
void walkGated(const Run& run, const std::vector<std::string>& gates);

} // namespace pellak::testing::crawl
