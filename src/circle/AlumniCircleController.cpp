/*
 * Runs a screen of post feeds, one tab and one table per group, side by side in a paging scroll
 * view. initCustomSeg gets the groups from the server or from the kept copy, and reloadGroupUI
 * rebuilds tabs, tables and feeds from them. A position i ties the parts together: groupArray[i],
 * feeds_[i], the table tagged i + 1 and its cover tagged -(i + 1). selectSegIndex is the tab in
 * use and currentDataArray holds its posts, so that array has to be refreshed after a change and
 * before a table reload.
 */
#include "circle/AlumniCircleController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/CircleListVO.h"
#include "Entity/PrivilegeVO.h"
#include "Entity/UserInfoEntity.h"
#include "app/AppScreens.h"
#include "circle/CircleListService.h"
#include "circle/CircleTypeView.h"
#include "circle/internal/CircleValues.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "net/LoginSession.h"
#include "net/PortAPI+Circle.h"
#include "store/ObjectStore.h"
#include "util/Common.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

#include <algorithm>
#include <cmath>

namespace pellak {

namespace {

// User defaults key of the archived groups, written by initCustomSeg and read by readKeptGroups.
constexpr const char* kGroupKey = "kCircleGroup";
// User defaults key of a dictionary from tab position to that tab's post keys, written by
// keepKeyLists and read by rebuildFromCache.
constexpr const char* kIdListKey = "kCircleIdList";
// Shared by the strip's own layout and by the pager, which starts right below it.
constexpr double kStripHeight = 35;

// The same post: by a usable id, else by a usable second key.
bool samePost(const CircleListVO& listed, const CircleListVO& changed) {
    // The validity test comes first because two posts that both lack a usable id would otherwise
    // compare as equal.
    if (circle::valid(changed.circleId) && changed.circleId == listed.circleId) {
        return true;
    }
    return circle::valid(listed.circleRedisKey) && listed.circleRedisKey == changed.circleRedisKey;
}

// Turns the text id into the number the requests and the cache use. The "全部" tab that
// initCustomSeg creates has the id "0", and clickWriteContent relies on that 0 to tell it from a
// real group.
std::int32_t groupNumber(const CircleGroupVO& group) {
    return static_cast<std::int32_t>(kit::Value(group.strGroupID.value_or("")).integerValue());
}

// The feed's rows: each post rides in a row of its own.
kit::Array postRows(const PortAPI::CircleList& posts) {
    kit::Array rows;
    for (const auto& post : posts) {
        if (post) {
            rows.add(pagedRecordRow(post, kit::Dictionary()));
        }
    }
    return rows;
}

// The way back from postRows. Rows that carry no post are left out, so the result can be shorter
// than the rows and its positions need not match theirs.
std::vector<std::shared_ptr<CircleListVO>> postsIn(const std::vector<kit::Value>& rows) {
    std::vector<std::shared_ptr<CircleListVO>> posts;
    for (const auto& row : rows) {
        if (auto post = pagedRecord<CircleListVO>(row)) {
            posts.push_back(std::move(post));
        }
    }
    return posts;
}

// From `from` on, a post an earlier row lists already (a pinned one, or one the server sent twice)
// keeps its one row.
void dropRepeatedPosts(std::vector<kit::Value>& rows, std::size_t from) {
    // The index moves on only when a row stays, because an erase slides the next row into the same
    // place. With rows A, B, C, A, D and from = 2, C stays, the second A matches row 0 and goes,
    // then D is tested at index 3 and stays: A, B, C, D.
    for (std::size_t index = from; index < rows.size();) {
        const auto post = pagedRecord<CircleListVO>(rows[index]);
        // Taken anew in each pass, since an erase invalidates iterators from that point on.
        const auto at = rows.begin() + static_cast<std::ptrdiff_t>(index);
        const bool repeated = post && std::any_of(rows.begin(), at, [&](const kit::Value& shown) {
                                  const auto listed = pagedRecord<CircleListVO>(shown);
                                  return listed && samePost(*listed, *post);
                              });
        if (repeated) {
            rows.erase(at);
        } else {
            ++index;
        }
    }
}

} // namespace

// A strip of group names that scrolls sideways, the chosen one coloured and underlined.
class CircleTabStrip : public kit::ScrollView {
public:
    using kit::ScrollView::ScrollView;
    // Told the position of a tapped name. The strip does not change its own selection on a tap;
    // the owner does that through selectButton.
    std::function<void(int)> onSelect;
    // One button per title in the same order, so a button's index is its tab position.
    std::vector<std::shared_ptr<kit::Button>> buttons;
    // Made on the first setTitles and reused from then on, while the buttons are replaced each
    // time.
    std::shared_ptr<kit::View> underline;
    // May be set before setTitles, which then highlights that position as its last step.
    int selected = 0;

    void setTitles(const std::vector<std::string>& titles) {
        for (const auto& button : buttons) {
            button->removeFromSuperview();
        }
        buttons.clear();
        if (!underline) {
            underline = kit::create<kit::View>(kit::Rect());
            underline->setBackgroundColor(circle::hex("#32cbbb"));
            addSubview(underline);
        }
        // The gap grows with the screen: 375 points give 375 / 5 - 40 = 35, while 240 points would
        // give 8 and are raised to 10.
        const double padding = std::max(10.0, kit::Screen::main().bounds().width() / 5 - 40);
        double x = 10;
        for (std::size_t i = 0; i < titles.size(); ++i) {
            auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
            button->setTitle(titles[i], kit::ControlStateNormal);
            button->titleLabel()->setFont(kit::Font::systemFont(14));
            // The width is estimated at 14 points per UTF-16 unit plus 10. Two Chinese characters
            // give 38 and are raised to 44, four give 66.
            const double width =
                std::max(44.0, 14.0 * static_cast<double>(kit::text::length16(titles[i])) + 10);
            button->setFrame(kit::Rect(x, 0, width, kStripHeight - 2));
            x += width + padding;
            const int index = static_cast<int>(i);
            button->addTarget(
                kit::ControlEventTouchUpInside,
                kit::weakly(sharedAs<CircleTabStrip>(), [index](CircleTabStrip& self, kit::Control&) {
                    if (self.onSelect) {
                        self.onSelect(index);
                    }
                }));
            addSubview(button);
            buttons.push_back(button);
        }
        // The height of 0 leaves the strip nothing to scroll vertically.
        setContentSize(kit::Size(x, 0));
        // A shorter list of titles pulls the selection back to the last one. With no titles this
        // passes -1, which selectButton turns into 0.
        selectButton(std::min(selected, static_cast<int>(titles.size()) - 1));
    }

    void selectButton(int index) {
        selected = std::max(0, index);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            buttons[i]->setTitleColor(circle::hex(static_cast<int>(i) == selected ? "#32cbbb" : "#666666"),
                                      kit::ControlStateNormal);
        }
        // The strip may have no buttons yet, so the position is checked before the underline takes
        // over that button's left edge and width.
        if (static_cast<std::size_t>(selected) < buttons.size() && underline) {
            const auto frame = buttons[selected]->frame();
            underline->setFrame(kit::Rect(frame.origin.x, kStripHeight - 3, frame.size.width, 2));
        }
    }
};

AlumniCircleController::~AlumniCircleController() = default;

// Finds a table by its tag, index + 1, which keeps tab 0 apart from views with the tag 0. The cast
// returns null for a view with that tag that is not a table, so callers have to test the result.
std::shared_ptr<kit::RefreshTableView> AlumniCircleController::tableAt(int index) const {
    if (!scrollV || index < 0) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<kit::RefreshTableView>(scrollV->viewWithTag(index + 1));
}

std::shared_ptr<PagedList> AlumniCircleController::feedAt(int index) const {
    auto it = feeds_.find(index);
    return it == feeds_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CircleListVO>> AlumniCircleController::postsOf(int index) const {
    auto feed = feedAt(index);
    return feed ? postsIn(feed->rows()) : std::vector<std::shared_ptr<CircleListVO>>();
}

// Empties the feeds but keeps the feed objects and their tables. The tables still show their old
// rows afterwards, so a caller that keeps them has to reload them.
void AlumniCircleController::forgetFeeds() {
    for (const auto& [index, feed] : feeds_) {
        feed->reset();
    }
    currentDataArray.clear();
}

// Builds the paged list of one tab and wires it to the screen. The feed asks first for the group's
// keys together with its pinned posts, then for pages of posts by key. The send closure maps both
// kinds of request to PortAPI calls, and the other closures bring the results to the table, the
// cache and the covers. groupArray[index] must exist, because its number is read here once and
// then stays fixed for this feed.
std::shared_ptr<PagedList>
AlumniCircleController::makeFeed(int index, const std::shared_ptr<kit::RefreshTableView>& table) {
    PagedListSpec spec;
    // The routes name the requests; they go through the circle's request operations.
    spec.route = "r=circle/main/listsort";
    spec.fixedParams =
        kit::Dictionary{{"groupId", kit::Value(static_cast<std::int64_t>(groupNumber(*groupArray[index])))}};
    spec.rowsPath = {"rows"};
    // Keeps the page size at 1 or more, whatever needCount holds.
    spec.pageSize = static_cast<std::size_t>(std::max(needCount, 1));
    PagedKeyList keyList;
    keyList.keysPath = {"keys"};
    keyList.route = "r=circle/main/circlesinfo";
    keyList.param = "circleKeys";
    keyList.rowsPath = {"rows"};
    // The keys have to arrive as an array: send recognises a page request by circleKeys being one.
    keyList.asText = false;
    spec.keyList = std::move(keyList);
    auto feed = kit::create<PagedList>(std::move(spec));
    using Self = AlumniCircleController;
    const auto self = sharedAs<Self>();
    feed->send = kit::weakly(self, [index](Self& me, const std::string&, const kit::Value& params,
                                           PagedListSuccess ok, PagedListFailure fail) {
        // A refusal hands on the server's message; the network, nothing.
        auto failed = [ok, fail](const PortAPI::Failure& failure, int) {
            // A network failure ends in requestFailed and carries no text. A refusal goes through
            // ok as a reply of its own kind, so that replyRefused can read the server's message
            // from it.
            if (failure.isNetworkFailure()) {
                fail();
            } else {
                ok(pagedRefusal(failure.value.isText() ? failure.value.stringValue() : std::string()));
            }
        };
        const kit::Value asked = params["circleKeys"];
        // With an array of keys this is a page of posts; without one it is the first request,
        // which asks for the group's key list.
        if (asked.isArray()) {
            PortAPI::getCircleListWithIds(
                me, asked.array().value_or(kit::Array()), index,
                [ok](const PortAPI::CircleList& posts, int, const kit::Array&) {
                    ok(pagedRowsReply(postRows(posts)));
                },
                failed);
            return;
        }
        PortAPI::getCircleIDWithType(
            me, static_cast<std::int32_t>(params["groupId"].integerValue()), index,
            [ok](const kit::Array& keys, const PortAPI::CircleList& tops, int) {
                // Puts the separate results into one reply under the names that rowsPath and
                // keysPath look for. The pinned posts become the first rows.
                ok(kit::Value(kit::Dictionary{{"error", kit::Value(0)},
                                              {"rows", kit::Value(postRows(tops))},
                                              {"keys", kit::Value(keys)}}));
            },
            failed);
    });
    // The feed owns the closures below, so a strong pointer to the feed itself would keep it alive
    // for good, and one to the table would outlive the tab.
    const std::weak_ptr<kit::RefreshTableView> weakTable = table;
    const std::weak_ptr<PagedList> weakFeed = feed;
    feed->replyApplied = kit::weakly(self, [weakFeed](Self& me, const kit::Value& reply, bool first) {
        auto feed = weakFeed.lock();
        if (!feed) {
            return;
        }
        auto& rows = feed->mutableRows();
        const std::size_t added = reply["rows"].array().value_or(kit::Array()).count();
        // Finds where the new page begins: 25 rows after a reply of 5 give 20. The min keeps the
        // subtraction from wrapping around if fewer rows are held than the reply brought.
        const std::size_t from = first ? 0 : rows.size() - std::min(added, rows.size());
        auto& cache = *CircleListService::sharedInstance();
        if (!first) {
            // Every post received is kept, each once in the list.
            cache.saveCircleList(postsIn(std::vector<kit::Value>(
                                     rows.begin() + static_cast<std::ptrdiff_t>(from), rows.end())),
                                 ObjectStore::context());
        }
        // Rows before from were checked when they arrived, so only the new ones are compared, each
        // against everything above it.
        dropRepeatedPosts(rows, from);
        if (first) {
            // Pinned posts first, each once.
            cache.saveCircleList(postsIn(rows), ObjectStore::context());
            // The key lists change only with a first reply, so later pages need not write them
            // again.
            me.keepKeyLists();
        }
    });
    feed->view.reload = kit::weakly(self, [weakTable](Self& me) {
        // The selected table counts its rows from currentDataArray, so that has to follow the feed
        // before the table reloads.
        me.pointAtSelected();
        if (auto table = weakTable.lock()) {
            table->reloadData();
        }
    });
    // A pull-down's indicator runs until its own answer: a page's end does not take it down.
    feed->view.endLoading = [weakTable, weakFeed] {
        auto table = weakTable.lock();
        auto feed = weakFeed.lock();
        if (!table || !feed) {
            return;
        }
        table->endFooterRefreshing();
        if (!feed->firstPending()) {
            table->endHeaderRefreshing();
        }
    };
    feed->view.setAtEnd = [weakTable](bool end) {
        if (auto table = weakTable.lock()) {
            end ? table->noticeNoMoreData() : table->resetNoMoreData();
        }
    };
    // Whatever covered the tab (an earlier failure's view) gives way to what it holds now.
    feed->view.showEmpty = kit::weakly(self, [index](Self& me, bool empty) {
        me.hidNoDataView(index);
        if (empty) {
            me.showNodataView(index);
        }
    });
    feed->view.failed = kit::weakly(self, [index](Self& me) { me.showFailedView(index); });
    feed->replyRefused = kit::weakly(self, [index](Self& me, const kit::Value& reply, bool first) {
        // Only a refused first request leads to the cache and the toast of keysFailed; a refused
        // later page does nothing in this handler.
        if (first) {
            me.keysFailed(index, reply["msg"]);
        }
    });
    feed->requestFailed = kit::weakly(self, [index](Self& me, bool first) {
        if (first) {
            me.keysFailed(index, kit::Value());
        }
    });
    return feed;
}

// Ends the table's refresh after a failed first request and tells the user why. A tab that already
// has a list keeps it; only a tab without one is filled from the cache. An empty message becomes
// the no-network text in tellFailure.
void AlumniCircleController::keysFailed(int index, const kit::Value& message) {
    if (auto table = tableAt(index)) {
        table->endRefreshing();
    }
    // A tab with nothing shown yet shows what the cache kept of it, as when offline.
    if (auto feed = feedAt(index); feed && !feed->hasList()) {
        rebuildFromCache(index);
    }
    tellFailure(message);
}

// Writes the key lists of all tabs that have one as a single dictionary, replacing the stored one.
// With tabs 0 and 2 loaded it holds "0" and "2", and an entry stored earlier for tab 1 is gone.
// The names are tab positions, not group ids, and must match the lookup in rebuildFromCache.
void AlumniCircleController::keepKeyLists() {
    kit::Dictionary all;
    for (const auto& [position, feed] : feeds_) {
        if (feed->hasList()) {
            all.set(std::to_string(position), kit::Value(kit::Array(feed->keys())));
        }
    }
    kit::UserDefaults::standard().setObject(kit::Value(all), kIdListKey);
}

bool AlumniCircleController::online() {
    return isConnectNet(false);
}

void AlumniCircleController::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string("校园圈"));
    const auto owner = sharedAs<AlumniCircleController>();
    auto& center = kit::NotificationCenter::defaultCenter();
    // The notifications carry the post as their object. If it is of another type the cast gives
    // null, which the handlers ignore.
    center.addObserver(owner, kCircleInfoChangedNotify, nullptr,
                       kit::weakly(owner, [](AlumniCircleController& self, const kit::Notification& note) {
                           self.recieveStatusChangeNotify(
                               std::dynamic_pointer_cast<CircleListVO>(note.object));
                       }));
    center.addObserver(owner, kAddNewCircleSuccessNotify, nullptr,
                       kit::weakly(owner, [](AlumniCircleController& self, const kit::Notification&) {
                           self.refeshData();
                       }));
    center.addObserver(owner, kDeleteMyCircleSuccessNotify, nullptr,
                       kit::weakly(owner, [](AlumniCircleController& self, const kit::Notification& note) {
                           self.reciveDeleteCircleSuccessNotify(
                               std::dynamic_pointer_cast<CircleListVO>(note.object));
                       }));
    center.addObserver(owner, LoginSession::kLoginOutNotify, nullptr,
                       kit::weakly(owner, [](AlumniCircleController& self, const kit::Notification&) {
                           self.loginoutNotify();
                       }));
    // Signed in over the app: the circle a guest was asked to sign in for loads now.
    center.addObserver(owner, LoginSession::kLoginInNotify, nullptr,
                       kit::weakly(owner, [](AlumniCircleController& self, const kit::Notification&) {
                           self.initCustomSeg();
                       }));
    updateHeadImage();
    view()->setBackgroundColor(circle::hex("#E7E7E7"));

    auto titleButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    titleButton->setFrame(kit::Rect(0, 0, 60, 44));
    titleButton->setTitle(std::string("校园圈"), kit::ControlStateNormal);
    titleButton->setTitleColor(kit::Color::whiteColor(), kit::ControlStateNormal);
    titleButton->titleLabel()->setFont(kit::Font::boldSystemFont(17));
    titleButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(owner, [](AlumniCircleController& self, kit::Control&) { self.scroToTOP(); }));
    navigationItem()->setTitleView(titleButton);
    clearNav();
    auto write = kit::create<kit::BarButtonItem>(
        kit::Image::named("userTime_add"), kit::BarButtonItemStyle::Plain,
        kit::weakly(owner,
                    [](AlumniCircleController& self, kit::BarButtonItem&) { self.clickWriteContent(); }));
    auto more = kit::create<kit::BarButtonItem>(
        kit::Image::named("right_image"), kit::BarButtonItemStyle::Plain,
        kit::weakly(owner, [](AlumniCircleController& self, kit::BarButtonItem&) { self.moreButton(); }));
    write->setTintColor(kit::Color::whiteColor());
    more->setTintColor(kit::Color::whiteColor());
    navigationItem()->setRightBarButtonItems({write, more});

    const auto bounds = view()->bounds();
    scrollV = kit::create<kit::ScrollView>(
        kit::Rect(0, kStripHeight, bounds.width(), std::max(0.0, bounds.height() - kStripHeight)));
    scrollV->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    // The tables share this delegate with the pager, and scrollViewDidScroll tells them apart by
    // this tag.
    scrollV->tag = kPagerTag;
    scrollV->pagingEnabled = true;
    scrollV->bounces = false;
    scrollV->showsHorizontalScrollIndicator = false;
    scrollV->setBackgroundColor(circle::hex("#E7E7E7"));
    scrollV->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(
        std::static_pointer_cast<kit::TableViewDelegate>(sharedAs<AlumniCircleController>())));
    view()->addSubview(scrollV);
    // Comes last because building the tabs puts tables into scrollV, also at once when the device
    // is offline.
    initCustomSeg();
}

void AlumniCircleController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    // reloadUI compares the current school with tempSchoolId, so the new school is stored only
    // afterwards. The other way round a change of school would never be noticed. On the first
    // appearance tempSchoolId is unset, which counts as a change.
    reloadUI();
    tempSchoolId = circle::currentSchool();
}

// Shows the groups kept from an earlier load and returns whether there were any. On false,
// groupArray and the tabs are left as they were.
bool AlumniCircleController::readKeptGroups() {
    const kit::Value archive = kit::UserDefaults::standard().objectForKey(kGroupKey);
    if (!archive.data()) {
        return false;
    }
    std::vector<std::shared_ptr<CircleGroupVO>> kept;
    // Entries that do not decode to a group are skipped; if none is left, the kept copy counts as
    // missing.
    for (const auto& item : Common::unarchiveObjectWithData(*archive.data()).array().value_or(kit::Array())) {
        if (auto group = item.objectAs<CircleGroupVO>()) {
            kept.push_back(group);
        }
    }
    if (kept.empty()) {
        return false;
    }
    groupArray = std::move(kept);
    reloadGroupUI();
    return true;
}

// Returns false for a signed-in user and does nothing else. For a guest it covers the screen with
// a sign-in button and a text and returns true, and callers then stop loading. initCustomSeg takes
// the cover away through removeViewMy when it runs again after a sign-in.
bool AlumniCircleController::askGuestToSignIn() {
    if (isLogin2()) {
        return false;
    }
    const auto bounds = view()->bounds();
    auto button = reLoadRUL(kit::Rect(0, 0, bounds.width(), bounds.height()));
    button->setTitle(std::string(kGuestButton));
    // The text is added to the view that holds the button, so that both go away together.
    if (auto shown = button->superview()) {
        auto label =
            kit::create<kit::Label>(kit::Rect(20, button->frame().maxY() + 12, bounds.width() - 40, 24));
        label->setText(std::string(kGuestText));
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setTextColor(circle::hex("#A0A0A0"));
        label->setFont(kit::Font::systemFont(15));
        shown->setBackgroundColor(circle::hex("#E7E7E7"));
        shown->addSubview(label);
    }
    button->addTarget(kit::ControlEventTouchUpInside,
                      kit::weakly(sharedAs<AlumniCircleController>(),
                                  [](AlumniCircleController& self, kit::Control&) { self.isLogin(); }));
    return true;
}

// Loads the groups and builds the tabs from them. It runs at start, after each sign-in and from
// the retry button. A guest gets the sign-in cover and an offline device gets the kept groups,
// both without a request.
void AlumniCircleController::initCustomSeg() {
    // Numbers this load. A reply whose number is no longer the current one belongs to an earlier
    // load or to a user who has signed out, and is dropped.
    const std::uint64_t groups = ++groupsGeneration_;
    removeViewMy();
    if (askGuestToSignIn()) {
        return;
    }
    if (!online()) {
        readKeptGroups();
        return;
    }
    MyMBProgressHUD::show(std::nullopt);
    std::weak_ptr<AlumniCircleController> weak = sharedAs<AlumniCircleController>();
    PortAPI::getCircleGroup(
        *this,
        [weak, groups](const std::vector<std::shared_ptr<CircleGroupVO>>& list) {
            // Comes before the checks, so that the progress view also goes away when the reply is
            // outdated or the screen is gone.
            MyMBProgressHUD::hidden();
            auto self = weak.lock();
            if (!self || groups != self->groupsGeneration_) {
                return;
            }
            self->removeViewMy();
            // The server's list is put behind this tab, so "全部" is always at position 0 after a
            // load. It is archived with the others and therefore also comes back from
            // readKeptGroups.
            auto all = CircleGroupVO::create();
            all->strGroupID = "0";
            all->name = "全部";
            self->groupArray = {all};
            for (const auto& group : list) {
                // A group the server lists twice gets one tab.
                const bool seen =
                    std::any_of(self->groupArray.begin(), self->groupArray.end(),
                                [&](const auto& g) { return g->strGroupID == group->strGroupID; });
                if (group && !seen) {
                    self->groupArray.push_back(group);
                }
            }
            std::vector<kit::Value> items;
            for (const auto& group : self->groupArray) {
                items.push_back(kit::Value(std::static_pointer_cast<kit::Object>(group)));
            }
            kit::UserDefaults::standard().setObject(
                kit::Value(Common::archiveCarPriceData(kit::Value(kit::Array(items)))), kGroupKey);
            self->reloadGroupUI();
        },
        [weak, groups](const PortAPI::Failure& failure) {
            MyMBProgressHUD::hidden();
            auto self = weak.lock();
            // If tabs are already on screen, a failed reload leaves them alone and shows no
            // message.
            if (!self || groups != self->groupsGeneration_ || !self->groupArray.empty()) {
                return;
            }
            // The groups kept from the last load stand in; their tabs then say what failed.
            if (self->readKeptGroups()) {
                return;
            }
            self->tellFailure(failure.value);
            // The last resort when there are neither new nor kept groups: a full-size button that
            // starts initCustomSeg again.
            auto retry = self->reLoadRUL(
                kit::Rect(0, 0, self->view()->bounds().width(), self->view()->bounds().height()));
            retry->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
                if (auto again = weak.lock()) {
                    again->initCustomSeg();
                }
            });
        });
}

void AlumniCircleController::tellFailure(const kit::Value& message) {
    // A message that is missing, not text or empty is replaced by the no-network text, so the
    // toast is never blank.
    const std::string said = message.isText() ? message.stringValue() : std::string();
    HUD::showToast(sharedAs<kit::ViewController>(), said.empty() ? std::string(kNoNetwork) : said);
}

void AlumniCircleController::reloadGroupUI() {
    // The groups may differ from the last set: what the tabs held belongs to the old positions.
    const int count = static_cast<int>(groupArray.size());
    // Clearing feeds_ alone would leave the posts of the old tabs in currentDataArray.
    forgetFeeds();
    feeds_.clear();
    // A position that no longer exists falls back to the first tab: 4 with only 3 groups becomes
    // 0.
    if (selectSegIndex >= count) {
        selectSegIndex = 0;
    }
    // The strip and its line are created once; later calls only replace the titles.
    if (!tabController) {
        tabController = kit::create<CircleTabStrip>(kit::Rect(0, 0, view()->bounds().width(), kStripHeight));
        tabController->setBackgroundColor(kit::Color::whiteColor());
        tabController->showsHorizontalScrollIndicator = false;
        tabController->autoresizingMask = kit::AutoresizingFlexibleWidth;
        tabController->onSelect =
            kit::weakly(sharedAs<AlumniCircleController>(),
                        [](AlumniCircleController& self, int index) { self.selectTab(index); });
        auto line = kit::create<kit::View>(kit::Rect(0, kStripHeight - 0.5, view()->bounds().width(), 0.5));
        line->setBackgroundColor(circle::hex("#c8c8c8"));
        line->autoresizingMask = kit::AutoresizingFlexibleWidth;
        view()->addSubview(tabController);
        view()->addSubview(line);
    }
    std::vector<std::string> titles;
    for (const auto& group : groupArray) {
        titles.push_back(group->name.value_or(""));
    }
    // Set first, because setTitles ends by highlighting this position.
    tabController->selected = selectSegIndex;
    tabController->setTitles(titles);
    // The tables and feeds have to exist before reloadUI, which looks up the selected ones and
    // returns at once if there is no table.
    initContentView();
    reloadUI();
}

void AlumniCircleController::initContentView() {
    // Loops over a copy of the list, since removing a view changes the original. The covers live
    // in scrollV as well and go with the tables.
    const auto views = scrollV->subviews();
    for (const auto& view : views) {
        view->removeFromSuperview();
    }
    const double width = scrollV->bounds().width();
    const double height = scrollV->bounds().height();
    // One page width per group. The height of 0 keeps the pager from scrolling vertically.
    scrollV->setContentSize(kit::Size(width * static_cast<double>(groupArray.size()), 0));
    auto self = sharedAs<AlumniCircleController>();
    for (std::size_t i = 0; i < groupArray.size(); ++i) {
        auto table =
            kit::create<kit::RefreshTableView>(kit::Rect(width * static_cast<double>(i), 0, width, height));
        // This tag is how tableAt and the table callbacks find the tab: position 0 has the tag 1.
        table->tag = static_cast<int>(i) + 1;
        table->setBackgroundColor(circle::hex("#E7E7E7"));
        table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
        table->registerClass<CircleListCell>(CircleListCell::kIdentifier);
        table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
        table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
        table->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
        scrollV->addSubview(table);
        feeds_[static_cast<int>(i)] = makeFeed(static_cast<int>(i), table);
    }
    // Jumps to the selected page without animation. With clickBtn false, scrollViewDidScroll has
    // nothing to do for a page that is already selected.
    scrollV->setContentOffset(kit::Point(width * selectSegIndex, 0));
}

// Copies the posts of the selected tab into currentDataArray. It has to run after each change of
// selectSegIndex or of that feed's rows, before the table is asked for its rows.
void AlumniCircleController::pointAtSelected() {
    currentDataArray = postsOf(selectSegIndex);
}

// Brings the selected tab up to date. Same school and a list already held: it only redraws.
// Otherwise it starts a refresh when online or fills the tab from the cache when offline. For
// another school it first empties all tabs.
void AlumniCircleController::reloadUI() {
    auto table = tableAt(selectSegIndex);
    if (!table || groupArray.empty()) {
        return;
    }
    // An unset tempSchoolId, as before the first appearance or after a sign-out, counts as another
    // school.
    const bool sameSchool = tempSchoolId && *tempSchoolId == circle::currentSchool();
    if (sameSchool) {
        pointAtSelected();
        if (auto feed = feedAt(selectSegIndex); feed && feed->hasList()) {
            table->reloadData();
            table->endFooterRefreshing();
            return;
        }
    } else {
        // Another school: nothing of the old one may show.
        forgetFeeds();
        for (std::size_t i = 0; i < groupArray.size(); ++i) {
            if (auto other = tableAt(static_cast<int>(i))) {
                other->reloadData();
            }
        }
    }
    if (online()) {
        table->endRefreshing();
        // The load goes by way of the table's pull-down: pullingTableViewDidStartRefreshing leads
        // to refeshData. A refresh still running is ended first so that a new one can begin.
        table->beginRefreshing();
    } else {
        rebuildFromCache(selectSegIndex);
    }
}

// Fills a tab from the stored posts, using the key list that keepKeyLists saved for this position.
// Without such a list the tab stays as it is. Used when offline and when a first request fails.
void AlumniCircleController::rebuildFromCache(int index) {
    const kit::Value stored = kit::UserDefaults::standard().objectForKey(kIdListKey);
    const kit::Value ids = stored.isDictionary() ? stored[std::to_string(index)] : kit::Value();
    // The cast also turns a negative index into a huge number, so one comparison covers both ends.
    if (!ids.isArray() || static_cast<std::size_t>(index) >= groupArray.size()) {
        return;
    }
    auto feed = feedAt(index);
    if (!feed) {
        return;
    }
    auto& context = ObjectStore::context();
    auto& cache = *CircleListService::sharedInstance();
    // The pinned posts go first, as in a first reply, and a post that is also in the key list is
    // not added again: pinned P with the keys of P and Q gives P, Q.
    auto list = cache.getTopCircleListWithType(groupNumber(*groupArray[index]), context)
                    .value_or(std::vector<std::shared_ptr<CircleListVO>>());
    for (const auto& post : cache.getCircleListWithIds(*ids.array(), context)) {
        const bool listed =
            std::any_of(list.begin(), list.end(), [&](const auto& known) { return samePost(*known, *post); });
        if (!listed) {
            list.push_back(post);
        }
    }
    const kit::Array rows = postRows(list);
    // The feed gets the rows together with the whole key list, so it holds a list again and
    // reloadUI will redraw it without a request.
    feed->restore(std::vector<kit::Value>(rows.begin(), rows.end()),
                  std::vector<kit::Value>(ids.array()->begin(), ids.array()->end()));
    // currentDataArray belongs to the selected tab, so filling another one must not touch it.
    if (index == selectSegIndex) {
        pointAtSelected();
    }
    if (auto table = tableAt(index)) {
        table->reloadData();
    }
}

// Loads the first page of the selected tab again, after a pull-down or a newly published post. The
// ways out without a request each end the table's refresh, as otherwise its indicator would keep
// running.
void AlumniCircleController::refeshData() {
    const int index = selectSegIndex;
    auto table = tableAt(index);
    if (!table || static_cast<std::size_t>(index) >= groupArray.size()) {
        return;
    }
    // The footer may still say that there is nothing more from the last run; a fresh list can have
    // further pages again.
    table->resetNoMoreData();
    if (askGuestToSignIn()) {
        table->endRefreshing();
        return;
    }
    if (!online()) {
        table->endRefreshing();
        table->noticeNoMoreData();
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kNoNetwork));
        return;
    }
    if (auto feed = feedAt(index)) {
        feed->loadFirst(false);
    }
}

void AlumniCircleController::showFailedView(int index) {
    auto table = tableAt(index);
    if (!scrollV || !table) {
        return;
    }
    // The failed and the empty cover use the same tag, so an older cover of either kind goes first
    // and a tab has one at most.
    hidNoDataView(index);
    const double width = table->frame().size.width;
    // The cover takes the table's frame inside the pager, so it moves with its own page and leaves
    // the others free.
    auto failed = kit::create<kit::View>(table->frame());
    failed->tag = -(index + 1);
    failed->setBackgroundColor(circle::hex("#E7E7E7"));
    // Two lines of the text at 16 points, with room for a face whose lines stand taller.
    auto label = kit::create<kit::Label>(kit::Rect((width - 240) / 2, 52, 240, 64));
    label->setText(std::string(kLoadFailedText));
    label->setNumberOfLines(0);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setTextColor(circle::hex("#A0A0A0"));
    label->setFont(kit::Font::systemFont(16));
    failed->addSubview(label);
    auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
    button->setFrame(kit::Rect((width - 120) / 2, 120, 120, 36));
    button->setTitle(std::string("重新加载"), kit::ControlStateNormal);
    button->setTitleColor(kit::Color::whiteColor(), kit::ControlStateNormal);
    button->titleLabel()->setFont(kit::Font::systemFont(16));
    button->setBackgroundColor(circle::hex("#32cbbb"));
    button->layer.cornerRadius = 5;
    button->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<AlumniCircleController>(), [index](AlumniCircleController& self, kit::Control&) {
            self.hidNoDataView(index);
            // A refresh always loads the selected tab, so it starts only if the button's tab is
            // still that one; otherwise the tap just removes the cover.
            if (auto table = self.tableAt(index); table && index == self.selectSegIndex) {
                table->endRefreshing();
                table->beginRefreshing();
            }
        }));
    failed->addSubview(button);
    scrollV->addSubview(failed);
}

void AlumniCircleController::loadMoreWithType(int index) {
    auto table = tableAt(index);
    auto feed = feedAt(index);
    if (!table || !feed) {
        return;
    }
    feed->loadMore();
}

void AlumniCircleController::loadMoreData() {
    auto table = tableAt(selectSegIndex);
    if (!table) {
        return;
    }
    // Offline, the footer is ended and set to its no-more state, and the toast gives the reason.
    // refeshData and the feed's setAtEnd set it back later.
    if (!online()) {
        table->endFooterRefreshing();
        table->noticeNoMoreData();
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kNoNetwork));
        return;
    }
    loadMoreWithType(selectSegIndex);
}

void AlumniCircleController::showNodataView(int index) {
    // A cover already there, of either kind, is kept. The feed's showEmpty handler removes an old
    // one before it calls this.
    if (!scrollV || scrollV->viewWithTag(-(index + 1))) {
        return;
    }
    auto table = tableAt(index);
    if (!table) {
        return;
    }
    const double width = table->frame().size.width;
    auto empty = kit::create<kit::View>(table->frame());
    empty->tag = -(index + 1);
    empty->setBackgroundColor(circle::hex("#E1E1E1"));
    auto label = kit::create<kit::Label>(kit::Rect((width - 240) / 2, 0, 240, 83));
    label->setText(std::string(kEmptyText));
    label->setNumberOfLines(0);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setTextColor(circle::hex("#A0A0A0"));
    label->setFont(kit::Font::systemFont(16));
    empty->addSubview(label);
    auto crab = kit::create<kit::ImageView>(kit::Rect((width - 192) / 2, 84, 192, 130));
    crab->setImage(kit::Image::named("pangxie.png"));
    empty->addSubview(crab);
    auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
    button->setFrame(kit::Rect(15, 84 + 130 + 40, width - 30, 44));
    button->setTitle(std::string("发布消息"), kit::ControlStateNormal);
    button->setTitleColor(kit::Color::whiteColor(), kit::ControlStateNormal);
    button->titleLabel()->setFont(kit::Font::systemFont(18));
    button->setBackgroundColor(circle::hex("#32cbbb"));
    button->layer.cornerRadius = 5;
    button->layer.borderWidth = 0.5;
    button->layer.borderColor = kit::Color(0x69 / 255.0, 0xc2 / 255.0, 0x8e / 255.0, 0.2);
    button->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<AlumniCircleController>(),
                    [](AlumniCircleController& self, kit::Control&) { self.clickWriteContent(); }));
    empty->addSubview(button);
    scrollV->addSubview(empty);
}

void AlumniCircleController::hidNoDataView(int index) {
    if (scrollV) {
        if (auto empty = scrollV->viewWithTag(-(index + 1))) {
            empty->removeFromSuperview();
        }
    }
}

void AlumniCircleController::clickWriteContent() {
    auto privilege = PrivilegeVO::stored();
    // With no stored privileges the check is made with 0.
    if (!Common::cheekPrivilege(privilege ? privilege->circle : 0, 2, true)) {
        return;
    }
    if (static_cast<std::size_t>(selectSegIndex) >= groupArray.size()) {
        // A post belongs to a group: without the groups there is nothing to publish into yet.
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kNoGroupsText));
        return;
    }
    const auto group = groupArray[selectSegIndex];
    // "全部" is not a group to publish into, so the user picks one in CircleTypeView first; on any
    // other tab the composer opens for that group directly.
    if (groupNumber(*group) != 0) {
        creatNewCircleWithType(group);
        return;
    }
    auto window = kit::Application::shared().keyWindow();
    if (!window) {
        return;
    }
    CircleTypeView::showOn(
        window, groupArray,
        kit::weakly(sharedAs<AlumniCircleController>(),
                    [](AlumniCircleController& self, const std::shared_ptr<CircleGroupVO>& chosen) {
                        self.creatNewCircleWithType(chosen);
                    }));
}

void AlumniCircleController::creatNewCircleWithType(const std::shared_ptr<CircleGroupVO>& group) {
    if (!group) {
        return;
    }
    auto publish = makeScreen("CreateNewCircleViewController");
    publish->attach("groupVO", kit::Value(std::static_pointer_cast<kit::Object>(group)));
    // The composer is presented in a navigation controller of its own instead of being pushed onto
    // this screen's stack.
    presentViewController(kit::create<kit::NavigationController>(publish), true);
}

void AlumniCircleController::moreButton() {
    auto mine = makeScreen("CollectController");
    mine->attach("isShowTabBar", kit::Value(true));
    if (auto stack = navigationController()) {
        stack->pushViewController(mine, true);
    }
}

void AlumniCircleController::scroToTOP() {
    auto table = tableAt(selectSegIndex);
    // Row 0 must exist before the table can be told to scroll to it.
    if (table && !currentDataArray.empty()) {
        table->scrollToRowAtIndexPath(kit::IndexPath(0, 0), kit::TableViewScrollPosition::Top, true);
    }
}

// Takes a tap on a group name. The index, posts and highlight change at once, but the content is
// loaded only when the pager reaches the page. A tap on the current tab or a position without a
// group does nothing.
void AlumniCircleController::selectTab(int index) {
    if (index == selectSegIndex || index < 0 || static_cast<std::size_t>(index) >= groupArray.size()) {
        return;
    }
    // Tells scrollViewDidScroll that this scroll comes from a tap. Going from tab 0 to tab 3, the
    // pages 1 and 2 differ from selectSegIndex and are passed over; page 3 matches, clears the
    // flag and loads.
    clickBtn = true;
    selectSegIndex = index;
    // The table callbacks already treat the new tab as the selected one, so currentDataArray has
    // to change together with the index.
    pointAtSelected();
    if (tabController) {
        tabController->selectButton(index);
    }
    const kit::Point target(scrollV->bounds().width() * index, 0);
    if (scrollV->contentOffset().x == target.x) {
        // Already there: no scroll will come to take the tab.
        clickBtn = false;
        reloadUI();
        return;
    }
    // The tab is taken when the pager's scroll arrives at it; the tabs it passes are not.
    scrollV->setContentOffset(target, true);
}

void AlumniCircleController::scrollViewDidScroll(kit::ScrollView& scroll) {
    if (scroll.tag != kPagerTag) {
        return;
    }
    const double width = scroll.bounds().width();
    // Before the layout the width can be 0, which the division below could not take.
    if (width <= 0) {
        return;
    }
    // The page changes when its neighbour fills half of the width. At a width of 375, the offset
    // 187 gives floor(-0.001) + 1 = 0 and the offset 188 gives floor(0.001) + 1 = 1.
    const int page = static_cast<int>(std::floor((scroll.contentOffset().x - width / 2) / width)) + 1;
    if (page < 0 || static_cast<std::size_t>(page) >= groupArray.size()) {
        return;
    }
    // Two cases take a page: a swipe by hand that reaches a different one, or a tap's scroll that
    // arrives at its target. The callback comes many times during a scroll, and after the first
    // match neither case holds for that page, so it is loaded once.
    if ((page != selectSegIndex && !clickBtn) || (page == selectSegIndex && clickBtn)) {
        clickBtn = false;
        selectSegIndex = page;
        if (tabController) {
            tabController->selectButton(page);
        }
        if (auto table = tableAt(page)) {
            table->endHeaderRefreshing();
        }
        reloadUI();
    }
}

// Applies a change of likes, comments or collection that was made elsewhere. The same post can be
// listed both under "全部" and under its group, so each feed is searched, stopping at the first
// match in it.
void AlumniCircleController::recieveStatusChangeNotify(const std::shared_ptr<CircleListVO>& post) {
    if (!post) {
        return;
    }
    bool changed = false;
    for (const auto& [index, feed] : feeds_) {
        for (const auto& listed : postsIn(feed->rows())) {
            if (samePost(*listed, *post)) {
                // If the list holds the very object that was sent, it already has the new values;
                // a separate copy gets only these five fields and keeps the rest.
                if (listed != post) {
                    listed->thumbs = post->thumbs;
                    listed->thumbed = post->thumbed;
                    listed->thumbsUser = post->thumbsUser;
                    listed->comments = post->comments;
                    listed->collected = post->collected;
                }
                CircleListService::sharedInstance()->saveCircle(*listed, ObjectStore::context());
                changed = true;
                break;
            }
        }
    }
    // A post that no tab lists is still saved, so the cache does not fall behind.
    if (!changed) {
        CircleListService::sharedInstance()->saveCircle(*post, ObjectStore::context());
    }
    // Only the visible table is redrawn now; the others reload through reloadUI when their tab is
    // taken.
    if (auto table = tableAt(selectSegIndex)) {
        pointAtSelected();
        table->reloadData();
    }
}

void AlumniCircleController::reciveDeleteCircleSuccessNotify(const std::shared_ptr<CircleListVO>& post) {
    if (!post) {
        return;
    }
    for (const auto& [index, feed] : feeds_) {
        // The first row of the post goes; the keys pending stay as they are.
        bool removed = false;
        // The flag lets one row per feed go, because the condition is asked for each row.
        feed->removeWhere([&removed, &post](const kit::Value& row) {
            const auto listed = pagedRecord<CircleListVO>(row);
            if (removed || !listed || !samePost(*listed, *post)) {
                return false;
            }
            removed = true;
            return true;
        });
    }
    CircleListService::sharedInstance()->deleteCircle(*post, ObjectStore::context());
    // Must come before the reloads, or the selected table would still count the deleted post.
    pointAtSelected();
    for (std::size_t i = 0; i < groupArray.size(); ++i) {
        if (auto table = tableAt(static_cast<int>(i))) {
            table->reloadData();
        }
    }
}

// Empties the tabs on sign-out but keeps the groups, tables and feeds. Raising the number makes
// initCustomSeg's pending replies outdated, and the unset school makes the next reloadUI load
// afresh.
void AlumniCircleController::loginoutNotify() {
    // Nothing of the signed-out user stays in memory, and no reply sent for them is applied.
    ++groupsGeneration_;
    forgetFeeds();
    tempSchoolId.reset();
    for (std::size_t i = 0; i < groupArray.size(); ++i) {
        if (auto table = tableAt(static_cast<int>(i))) {
            table->endRefreshing();
            table->reloadData();
        }
    }
}

// The selected table is counted from currentDataArray and the others from their feeds. rowPost
// chooses in the same way, and the two have to agree or a table would ask for rows that are not
// there.
std::size_t AlumniCircleController::numberOfRowsInSection(kit::TableView& table, std::size_t) {
    if (table.tag == selectSegIndex + 1) {
        return currentDataArray.size();
    }
    auto feed = feedAt(table.tag - 1);
    return feed ? feed->rows().size() : 0;
}

std::shared_ptr<kit::TableViewCell> AlumniCircleController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                  const kit::IndexPath&) {
    auto cell = std::dynamic_pointer_cast<CircleListCell>(
        table.dequeueReusableCellWithIdentifier(CircleListCell::kIdentifier));
    if (!cell) {
        cell = kit::create<CircleListCell>();
    }
    // Set on each call, as the cell may be a reused one. The content is not filled in here but in
    // willDisplayCell.
    cell->delegate = std::static_pointer_cast<CircleListCellDelegate>(sharedAs<AlumniCircleController>());
    return cell;
}

namespace {

// Returns the post of a row, or null when the row is out of range or carries no post. The height,
// display and tap callbacks go through it and all have to handle null.
std::shared_ptr<CircleListVO> rowPost(const AlumniCircleController& screen, const kit::TableView& table,
                                      std::size_t row) {
    if (table.tag == screen.selectSegIndex + 1) {
        return row < screen.currentDataArray.size() ? screen.currentDataArray[row] : nullptr;
    }
    const auto feed = screen.feedAt(table.tag - 1);
    return feed && row < feed->rows().size() ? pagedRecord<CircleListVO>(feed->rows()[row]) : nullptr;
}

} // namespace

std::optional<double> AlumniCircleController::heightForRowAtIndexPath(kit::TableView& table,
                                                                      const kit::IndexPath& path) {
    auto post = rowPost(*this, table, path.row);
    // A row without a post takes no height, so it leaves no gap.
    return post ? CircleListCell::caculateCellHeight(*post, true) : 0.0;
}

void AlumniCircleController::willDisplayCell(kit::TableView& table,
                                             const std::shared_ptr<kit::TableViewCell>& cell,
                                             const kit::IndexPath& path) {
    auto row = std::dynamic_pointer_cast<CircleListCell>(cell);
    auto post = rowPost(*this, table, path.row);
    if (row && post) {
        row->setCellWithVO(post, 0, true);
    }
}

void AlumniCircleController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    auto post = rowPost(*this, table, path.row);
    if (!post) {
        return;
    }
    auto detail = makeScreen("CircleDetailViewController");
    detail->attach("currentVO", kit::Value(std::static_pointer_cast<kit::Object>(post)));
    detail->hidesBottomBarWhenPushed = true;
    if (auto stack = navigationController()) {
        stack->pushViewController(detail, true);
    }
}

// Both a pull by the user and the beginRefreshing calls of this screen lead here.
void AlumniCircleController::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    kit::dispatch::main(kit::weakly(sharedAs<AlumniCircleController>(),
                                    [](AlumniCircleController& self) { self.refeshData(); }));
}

// Does not look at which table asked: the next page is loaded for the selected tab.
void AlumniCircleController::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    kit::dispatch::main(kit::weakly(sharedAs<AlumniCircleController>(),
                                    [](AlumniCircleController& self) { self.loadMoreData(); }));
}

void AlumniCircleController::clickHeadButton(const std::shared_ptr<CircleListVO>& post) {
    if (!post) {
        return;
    }
    // Built only from what the post carries: the author's id, name and picture.
    auto user = UserInfoEntity::create();
    user->userId = post->userId;
    user->name = post->nickname;
    user->headImg = post->header;
    // The sign-in is asked for only when the author's id equals the stored user id; for other
    // authors isLogin is not called and the page opens directly.
    if (post->userId == kit::UserDefaults::standard().stringForKey("userIdNumber") && !isLogin()) {
        return;
    }
    showOtherHomeByUserInfo(user);
}

} // namespace pellak
