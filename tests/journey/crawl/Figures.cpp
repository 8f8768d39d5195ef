// The figures of a row: a price a row (or one of its panels) shows reads the same on the detail it
// opens, and so does a count: of comments, likes and people (the members of a club, those signed
// up) the same, of views the same or one more, the detail's opening being a view itself; and so
// does a date, read in any of the app's forms. A count of people the detail shows on one of its
// tabs only (a club's members) is held against the row once the walk has looked at that tab.
//
// A screen that counts what it lists (a club's members, a post's comments) under a heading and
// offers to remove one of them there, directly or in its edit mode, reads one less once one is
// removed: taken at the walk's end with the servers answering, once a screen, on the last item it
// offers that is not the person's own, when the walk no longer needs the data as it found it.

#include "Crawl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace pellak::testing::crawl {

namespace {

// A count written in words, by its kind: "浏览12次" and "12人浏览" count views, "3条评论" and
// "评论(3)" comments, "等4人赞过" likes, "(9人)" and "社团成员（9人）" a club's members, "已有9人参加"
// and "9/30人" those signed up, "已签到:9人" those signed in.
struct Count {
    std::string kind;
    long value = 0;
    std::string text;
};

// The kinds that count people, which a detail may draw on one of its tabs only.
bool ofPeople(const std::string& kind) {
    return kind == "members" || kind == "joined" || kind == "signed";
}

std::vector<Count> countsIn(const std::vector<std::string>& texts) {
    // Brackets are written either way: ASCII or full width (a character of three bytes, so an
    // alternation, not a class).
    static const std::vector<std::pair<std::string, std::regex>> forms = {
        {"views", std::regex(R"(浏览\s*([0-9]{1,9})\s*次)")},
        {"views", std::regex(R"(([0-9]{1,9})\s*人浏览)")},
        {"comments", std::regex(R"(([0-9]{1,9})\s*条评论)")},
        {"comments", std::regex(R"(评论\s*(?:\(|（)\s*([0-9]{1,9})\s*(?:\)|）))")},
        {"likes", std::regex(R"(([0-9]{1,9})\s*人(?:赞过|点赞|觉得很赞))")},
        {"members", std::regex(R"((?:\(|（)\s*([0-9]{1,9})\s*人\s*(?:\)|）))")},
        {"members", std::regex(R"(成员\s*(?::|：)?\s*([0-9]{1,9})\s*人)")},
        {"joined", std::regex(R"(([0-9]{1,9})\s*人(?:参加|报名|参与))")},
        {"joined", std::regex(R"((?:已报名|报名人数)\s*(?::|：)?\s*([0-9]{1,9}))")},
        {"joined", std::regex(R"(([0-9]{1,9})\s*/\s*[0-9]{1,9}\s*人)")},
        {"signed", std::regex(R"(已签到\s*(?::|：)?\s*([0-9]{1,9}))")},
    };
    std::vector<Count> out;
    for (const auto& text : texts) {
        for (const auto& [kind, form] : forms) {
            for (auto it = std::sregex_iterator(text.begin(), text.end(), form); it != std::sregex_iterator();
                 ++it) {
                out.push_back(Count{kind, std::stol((*it)[1]), it->str()});
            }
        }
    }
    return out;
}

std::vector<Count> ofKind(const std::vector<Count>& counts, const std::string& kind) {
    std::vector<Count> out;
    std::copy_if(counts.begin(), counts.end(), std::back_inserter(out),
                 [&](const Count& count) { return count.kind == kind; });
    return out;
}

// The plain numbers a row draws by themselves, beside their pictures (a post's likes and comments).
std::vector<long> plainNumbersIn(const std::vector<std::string>& texts) {
    static const std::regex plain(R"(^\s*([0-9]{1,9})\s*$)");
    std::vector<long> out;
    for (const auto& text : texts) {
        std::smatch match;
        if (std::regex_match(text, match, plain)) {
            out.push_back(std::stol(match[1]));
        }
    }
    return out;
}

// Whether a count of the kind on the detail reads as the row's: views the same or one more.
bool agrees(const std::string& kind, long row, long detail) {
    return kind == "views" ? detail == row || detail == row + 1 : detail == row;
}

// A day written in one of the app's forms ("2026-12-20", "2026/12/20 09:00", "12/20 09:00",
// "12-20 09:00", "12月20日"), with its time of day where written; a year left out is this year's.
// The times relative to now ("刚刚", "5分前", "9:30" today) name no day and are left out.
struct Moment {
    int year = 0; // not written
    int month = 0;
    int day = 0;
    int minutes = -1; // since midnight; not written
    std::string text;
};

std::vector<Moment> momentsIn(const std::vector<std::string>& texts) {
    struct Form {
        std::regex pattern;
        int year, month, day, hour; // the groups; 0 for none (the minute follows the hour)
    };
    // The fuller forms first: what one reads is taken out of the text before the next reads it, so
    // that "2026-12-20 09:00" is not read again as "12-20 09:00".
    static const std::vector<Form> forms = {
        {std::regex(R"(((?:19|20)[0-9]{2})\s*(?:-|/|\.|年)\s*([0-9]{1,2})\s*(?:-|/|\.|月)\s*([0-9]{1,2}))"
                    R"(\s*(?:日)?(?:\s*([0-9]{1,2})\s*(?::|：)\s*([0-9]{2}))?)"),
         1, 2, 3, 4},
        {std::regex(
             R"(([0-9]{1,2})\s*月\s*([0-9]{1,2})\s*(?:日|号)(?:\s*([0-9]{1,2})\s*(?::|：)\s*([0-9]{2}))?)"),
         0, 1, 2, 3},
        {std::regex(R"(([0-9]{1,2})\s*(?:-|/)\s*([0-9]{1,2})\s+([0-9]{1,2})\s*(?::|：)\s*([0-9]{2}))"), 0, 1,
         2, 3},
    };
    std::vector<Moment> out;
    for (std::string text : texts) {
        for (const auto& form : forms) {
            std::string rest;
            auto from = text.cbegin();
            for (auto it = std::sregex_iterator(text.begin(), text.end(), form.pattern);
                 it != std::sregex_iterator(); ++it) {
                const auto& match = *it;
                auto number = [&](int group) {
                    return group > 0 && match[group].matched ? std::stoi(match[group]) : -1;
                };
                Moment moment{std::max(number(form.year), 0), number(form.month), number(form.day), -1,
                              match.str()};
                const int hour = number(form.hour);
                const int minute = number(form.hour > 0 ? form.hour + 1 : 0);
                if (hour >= 0 && hour < 24 && minute >= 0 && minute < 60) {
                    moment.minutes = hour * 60 + minute;
                }
                if (moment.month >= 1 && moment.month <= 12 && moment.day >= 1 && moment.day <= 31) {
                    out.push_back(std::move(moment));
                }
                rest.append(from, match[0].first);
                rest += ' ';
                from = match[0].second;
            }
            rest.append(from, text.cend());
            text = std::move(rest);
        }
    }
    return out;
}

// The same day (the same year, where both write one), at the same time where both write one.
bool sameMoment(const Moment& a, const Moment& b) {
    return a.month == b.month && a.day == b.day && (a.year == 0 || b.year == 0 || a.year == b.year) &&
           (a.minutes < 0 || b.minutes < 0 || a.minutes == b.minutes);
}

// Whether the detail draws words of the row's own (its title, its message), besides the detail's
// title: the row dates its item. A row that tells of another record (a notice that a good was
// viewed, a comment on a post) dates itself, its sending, which the record it opens does not draw.
bool drawsRowsWords(const std::vector<std::string>& row, const std::vector<std::string>& shown,
                    const std::string& title) {
    static const std::regex digit("[0-9]");
    static const std::regex ends(R"(^\s+|\s+$)");
    for (const auto& drawn : row) {
        const std::string text = std::regex_replace(drawn, ends, "");
        if (characters(text) < 3 || std::regex_search(text, digit)) {
            continue;
        }
        if (std::any_of(shown.begin(), shown.end(), [&](const std::string& there) {
                return there != title && there.find(text) != std::string::npos;
            })) {
            return true;
        }
    }
    return false;
}

// The count heading a list the screen draws (of members, of comments), where it is the one
// count of its kind drawn: the list it heads lies on its line and below.
struct Heading {
    Count count;
    kit::Rect frame;
};

std::optional<Heading> listCount() {
    std::vector<Heading> found;
    for (const auto& drawn : drawnTexts()) {
        if (isEmptyArea(drawn.frame)) {
            continue;
        }
        for (auto& count : countsIn({drawn.text})) {
            if (count.kind == "members" || count.kind == "comments") {
                found.push_back(Heading{std::move(count), drawn.frame});
            }
        }
    }
    if (found.size() != 1) {
        return std::nullopt;
    }
    return found.front();
}

// Whether a control's words remove an item: a delete, or the cross an edit mode lays over it.
bool removes(const std::string& words) {
    return words == "×" || words.find("删除") != std::string::npos || words.find("移除") != std::string::npos;
}

} // namespace

// The prices written in the texts, as written ("￥35.00").
std::vector<std::string> Crawl::pricesIn(const std::vector<std::string>& texts) {
    static const std::regex price(R"((￥|¥)\s*[0-9]+(\.[0-9]+)?)");
    std::vector<std::string> out;
    for (const auto& text : texts) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), price); it != std::sregex_iterator();
             ++it) {
            std::string found = std::regex_replace(it->str(), std::regex(R"(\s+)"), "");
            if (std::find(out.begin(), out.end(), found) == out.end()) {
                out.push_back(std::move(found));
            }
        }
    }
    return out;
}

void Crawl::checkFigures(const Road& road, const std::vector<std::string>& figures, const Sight& opened,
                         const std::string& what) {
    std::vector<std::string> shown = opened.texts;
    shown.insert(shown.end(), opened.pageTexts.begin(), opened.pageTexts.end());
    const auto there = pricesIn(shown);
    for (const auto& price : pricesIn(figures)) {
        if (std::find(there.begin(), there.end(), price) == there.end()) {
            fail(road, what + " reads " + price + ", and \"" + opened.title + "\" it opens reads " +
                           (there.empty() ? std::string("no price") : there.front()));
        }
    }
    // Each count the row words reads as one of its kind on the detail, where the detail draws that
    // kind at all (a detail may leave a figure out). A count of people the detail leaves out is
    // held against what it draws on its other tabs, when the detail is the row's own by its title
    // (a club's, named on its bar): the walk looks at those tabs later, or did before.
    const auto rowCounts = countsIn(figures);
    const auto detailCounts = countsIn(shown);
    const bool named = std::any_of(figures.begin(), figures.end(), [&](const std::string& text) {
        return characters(text) >= 2 && opened.title.find(text) != std::string::npos;
    });
    for (const auto& count : rowCounts) {
        const auto same = ofKind(detailCounts, count.kind);
        if (same.empty()) {
            if (ofPeople(count.kind) && named) {
                figuresHeld_[opened.signature].push_back(
                    FigureHeld{road, what, opened.title, count.kind, count.value, count.text});
            }
            continue;
        }
        if (std::none_of(same.begin(), same.end(),
                         [&](const Count& there) { return agrees(count.kind, count.value, there.value); })) {
            fail(road, what + " reads " + count.text + ", and \"" + opened.title + "\" it opens reads " +
                           same.front().text);
        }
    }
    checkFiguresHeld(opened.signature);
    // A row that draws its counts of comments and likes as plain numbers beside pictures (a post's
    // row, an activity's) has the detail's counts of those among its plain numbers.
    const auto plain = plainNumbersIn(figures);
    for (const char* kind : {"comments", "likes"}) {
        if (plain.empty() || !ofKind(rowCounts, kind).empty()) {
            continue;
        }
        for (const auto& count : ofKind(detailCounts, kind)) {
            if (std::find(plain.begin(), plain.end(), count.value) == plain.end()) {
                std::string numbers;
                for (const long number : plain) {
                    numbers += (numbers.empty() ? "" : ", ") + std::to_string(number);
                }
                fail(road, what + " counts " + numbers + " beside its pictures, and \"" + opened.title +
                               "\" it opens reads " + count.text);
            }
        }
    }
    // Each day the row dates its item on reads as one the detail draws, in whatever form, where the
    // detail draws any day at all; at the same time, where both write one: a day written with its
    // time is one of those the detail writes with theirs, when it writes any.
    const auto rowMoments = momentsIn(figures);
    const auto detailMoments = momentsIn(shown);
    if (rowMoments.empty() || detailMoments.empty() || !drawsRowsWords(figures, shown, opened.title)) {
        return;
    }
    std::vector<Moment> timed;
    std::copy_if(detailMoments.begin(), detailMoments.end(), std::back_inserter(timed),
                 [](const Moment& moment) { return moment.minutes >= 0; });
    for (const auto& moment : rowMoments) {
        const auto& against = moment.minutes >= 0 && !timed.empty() ? timed : detailMoments;
        if (std::none_of(against.begin(), against.end(),
                         [&](const Moment& other) { return sameMoment(moment, other); })) {
            std::string days;
            for (const auto& other : against) {
                days += (days.empty() ? "" : ", ") + other.text;
            }
            fail(road,
                 what + " is dated " + moment.text + ", and \"" + opened.title + "\" it opens reads " + days);
        }
    }
}

// Notes the screens that count what they list, and the counts of people a screen draws, as it opened or on
// one of its tabs, and holds the rows that opened it against them.
void Crawl::noteFiguresShown(const Road& road, const Sight& sight) {
    std::vector<std::string> shown = sight.texts;
    shown.insert(shown.end(), sight.pageTexts.begin(), sight.pageTexts.end());
    // A screen that heads what it lists with its count: its first road, for a removal at the end.
    if (!sight.alert && sight.page.empty() && !options_.serversFail && listCount()) {
        countedScreens_.try_emplace(sight.signature, road);
    }
    std::map<std::string, std::vector<std::pair<std::string, long>>> drawn;
    for (const auto& count : countsIn(shown)) {
        if (ofPeople(count.kind)) {
            drawn[count.kind].emplace_back(count.text, count.value);
        }
    }
    for (auto& [kind, counts] : drawn) {
        figuresShown_[sight.signature][kind] = std::move(counts);
    }
    checkFiguresHeld(sight.signature);
}

// The counts of people rows drew that the screen they opened (by its signature) has drawn since,
// each checked once.
void Crawl::checkFiguresHeld(const std::string& signature) {
    const auto held = figuresHeld_.find(signature);
    const auto drawn = figuresShown_.find(signature);
    if (held == figuresHeld_.end() || drawn == figuresShown_.end()) {
        return;
    }
    std::erase_if(held->second, [&](const FigureHeld& figure) {
        const auto kind = drawn->second.find(figure.kind);
        if (kind == drawn->second.end()) {
            return false;
        }
        if (std::any_of(kind->second.begin(), kind->second.end(),
                        [&](const auto& count) { return count.second == figure.value; })) {
            std::printf("crawler %s: %s reads %s as \"%s\" does on a tab of its own\n", role_.c_str(),
                        describe(figure.road).c_str(), figure.text.c_str(), figure.title.c_str());
        } else {
            fail(figure.road, figure.what + " reads " + figure.text + ", and \"" + figure.title +
                                  "\" it opens reads " + kind->second.front().first + " on a tab of its own");
        }
        return true;
    });
}

// Takes a removal on each screen noted that counts what it lists, with the servers answering.
void Crawl::takeRemovals() {
    for (const auto& [signature, road] : countedScreens_) {
        takeRemoval(road);
    }
}

void Crawl::takeRemoval(const Road& road) {
    if (!reach(road)) {
        return;
    }
    rest();
    const auto heading = listCount();
    if (!heading) {
        return;
    }
    const std::string title = look(false).title;
    auto onList = [&](const Target& target) { return target.point.y >= heading->frame.y() - 4; };
    // The removals offered on the list, the last first (the list's end: its plainest items), each
    // with the texts drawn about it, its item's name among them.
    auto offered = [&] {
        std::vector<Target> out;
        for (const auto& target : targetsDrawn()) {
            if (onList(target) && removes(target.tap.words) && target.option.empty()) {
                out.insert(out.begin(), target);
            }
        }
        return out;
    };
    Road next = road;
    auto removals = offered();
    if (removals.empty()) {
        // An edit mode that lays a removal over each item, by its toggle on the heading's line.
        for (const auto& target : targetsDrawn()) {
            if (target.tap.kind == "button" && target.tap.words == "编辑" && onList(target) &&
                target.point.y < heading->frame.y() + heading->frame.height() + 4) {
                next.push_back(target.tap);
                act(target);
                rest();
                removals = offered();
                break;
            }
        }
    }
    auto own = [&](const Target& target) {
        for (const auto& drawn : drawnTexts()) {
            const kit::Point at = centre(drawn.frame);
            if (std::abs(at.x - target.point.x) < 50 && at.y > target.point.y - 10 &&
                at.y < target.point.y + 90 && !options_.me.empty() &&
                drawn.text.find(options_.me) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    std::erase_if(removals, own);
    if (removals.empty()) {
        return;
    }
    const Target& removal = removals.front();
    next.push_back(removal.tap);
    lastRoad_ = next;
    const std::size_t sentBefore = servers_.sent().size();
    ++taps_;
    act(removal);
    rest();
    // Asked to confirm: confirmed.
    if (const auto alert = visibleAlert(); alert && alert->buttonTitles.size() > 1) {
        for (const auto& option : alert->buttonTitles) {
            if (!closesAlert(option)) {
                next.push_back(Tap{"option", option, 0});
                tapAlertButton(option);
                rest();
                break;
            }
        }
    }
    if (servers_.sent().size() == sentBefore) {
        std::printf("crawler %s: %s sent the servers nothing to remove\n", role_.c_str(),
                    describe(next).c_str());
        return;
    }
    const auto after = listCount();
    if (!after || after->count.kind != heading->count.kind) {
        fail(next, "after a removal on \"" + title + "\", its count " + heading->count.text +
                       " is drawn no longer");
    } else if (after->count.value != heading->count.value - 1) {
        fail(next, "after a removal on \"" + title + "\", its count reads " + after->count.text + ", from " +
                       heading->count.text);
    } else {
        std::printf("crawler %s: %s reads %s after a removal, from %s\n", role_.c_str(),
                    describe(next).c_str(), after->count.text.c_str(), heading->count.text.c_str());
    }
}

} // namespace pellak::testing::crawl
