// The crawler: each seeded role's app walked by itself, as crawl/Crawl.h tells, one test a role,
// each in a shard of its own.

#include "crawl/Crawl.h"
#include "standin/StandInClient.h"
#include "support/ScreenPng.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pellak::testing {
namespace {

using crawl::Crawl;

class Crawler : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        crawl::chooser = {};
        crawl::chooser.picture = home() / "Pictures" / "crawl.png";
        std::filesystem::create_directories(crawl::chooser.picture.parent_path());
        const auto png = kit::Image::imageWithColor(kit::Color::orangeColor(), {300, 300})->pngData();
        std::ofstream(crawl::chooser.picture, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        kit::PhotoPicker::setChooser([](const kit::PhotoPickRequest&, kit::PhotoPicker::Answer answer) {
            ++crawl::chooser.asks;
            if (crawl::chooser.choosing) {
                answer(std::vector<std::filesystem::path>{crawl::chooser.picture});
            } else {
                answer(std::nullopt);
            }
        });
    }

    // The requests the stand-in received so far, each by its server, method and route ("route
    // POST circle/main/info"), leaving out the push channel's asks, which the app makes by itself
    // as time passes.
    std::vector<std::string> requestsSent() const {
        std::vector<std::string> out;
        for (const auto& line : standInLog()) {
            const auto arrow = line.find(" -> ");
            if (arrow != std::string::npos && line.find("userMessage/push") == std::string::npos) {
                out.push_back(line.substr(0, arrow));
            }
        }
        return out;
    }

    // Each of the last `count` requests the stand-in received, as requestsSent names them: its
    // fields as one text, and the JSON text it was answered with.
    std::vector<std::pair<std::string, std::string>> answersSent(std::size_t count) const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& request : standIn.requests()) {
            if ((request.route.empty() ? request.path : request.route).find("userMessage/push") ==
                std::string::npos) {
                std::string fields;
                for (const auto& [name, value] : request.fields) {
                    fields += name + "=" + value + "&";
                }
                out.emplace_back(std::move(fields), request.reply);
            }
        }
        out.erase(out.begin(), out.end() - static_cast<long>(std::min(count, out.size())));
        return out;
    }

    // The app started as from the desktop and signed in on its drawn screens: the guide skipped,
    // the phone and password typed into the login screen's fields, the prompts that follow passed
    // (each tried with Escape first). Ends on the tab bar.
    void signIn(const std::string& phone, const std::string& password) {
        phone_ = phone;
        password_ = password;
        launch();
        if (waitDrawn("跳过", 4)) {
            kit::testing::swipeFrom({280, 300}, kit::testing::SwipeDirection::Left, 200);
            settle();
            ASSERT_TRUE(tapOn("跳过"));
        }
        ASSERT_TRUE(waitDrawn("欢迎登录")) << kit::testing::describeScreen();
        ASSERT_NO_FATAL_FAILURE(signInOnLoginScreen(phone, password));
        crawl::passStartPrompts(true);
        ASSERT_TRUE(waitDrawn("首页")) << kit::testing::describeScreen();
    }

    // The role's run: the app started anew as from the desktop, and the stand-in.
    crawl::Run runOf(const std::string& role, const std::string& me) {
        auto startAnew = [this] {
            delegate = relaunch();
            crawl::passStartPrompts(false);
            crawl::rest();
        };
        const Crawl::Servers servers{[this] { return requestsSent(); },
                                     [this](Crawl::Refusing refusing) {
                                         standIn.setFailingAll(refusing == Crawl::Refusing::WithServerError);
                                         standIn.setRefusingAll(refusing == Crawl::Refusing::InTheirWords);
                                     },
                                     [this] { return keptMark(); },
                                     [this] { return heldMark(); },
                                     [this](std::size_t from, std::size_t to) { return served(from, to); },
                                     [this](std::size_t count) { return answersSent(count); }};
        return {role, me, startAnew, servers, [this] {
                    kit::testing::cancelNetworkWork();
                    standIn.stop();
                }};
    }

    // Walks as the role, then again, nearer the tabs, with every request refused with a server
    // error, and once more with the servers stopped. The steps that change data for good met by
    // the first two are taken with the servers refusing, with a server error and in their own words.
    void crawlAs(const std::string& role, const std::string& phone, const std::string& password,
                 const std::string& me, const std::string& payPassword = {}) {
        ASSERT_NO_FATAL_FAILURE(signIn(phone, password));
        crawl::rest();
        const crawl::Run run = runOf(role, me);
        const auto& startAnew = run.startAnew;
        const auto& servers = run.servers;
        // The role's passes, in order. The steps the walk noted are taken after the walk with the
        // servers failing, so that what they leave on the device (a conversation deleted there) is
        // not that walk's.
        Crawl::Options options{crawl::kExpandedDepth, false, me};
        options.payPassword = payPassword;
        Crawl answering(role, startAnew, servers, options);
        answering.walk(true);
        crawl::walkFailing(run);
        answering.takeRefused();
        crawl::walkOffline(run);
    }

    // The reads among the requests sent from the first given to the last (as requestsSent counts
    // them), each asked of the stand-in again with its own fields and for the same person, in a
    // session of their own: the replies' texts, decrypted where the app decrypts them.
    std::string served(std::size_t from, std::size_t to) {
        standin::testing::Client client(standIn);
        if (session_.empty()) {
            session_ = client.token();
            client.login(phone_, password_, session_);
        }
        std::string out;
        std::size_t at = 0;
        for (const auto& request : standIn.requests()) {
            const std::string named = request.route.empty() ? request.path : request.route;
            if (named.find("userMessage/push") != std::string::npos) {
                continue;
            }
            if (at++ < from || at > to) {
                continue;
            }
            // The servers of data, whose replies a list is made of.
            const auto& families = standin::allFamilies();
            const auto family = std::find_if(families.begin(), families.end(), [&](standin::Family f) {
                return request.family == standin::familyName(f) && f != standin::Family::Page &&
                       f != standin::Family::Image && f != standin::Family::Upload &&
                       f != standin::Family::Weather && f != standin::Family::Lookup;
            });
            if (family == families.end()) {
                continue;
            }
            const bool indexed = *family == standin::Family::Route || *family == standin::Family::Buy;
            standin::testing::Fields fields;
            std::string path = request.path;
            for (const auto& [name, value] : request.fields) {
                if (indexed && name == "r") {
                    path += "?r=" + value;
                } else {
                    fields.emplace_back(name, value);
                }
            }
            const auto answer = request.method == "GET" ? client.get(*family, path, fields, session_)
                                                        : client.post(*family, path, fields, session_);
            const auto opened = standin::testing::decrypted(answer);
            out += (opened.is_discarded() ? answer.body : opened.dump()) + "\n";
        }
        return out;
    }

    // A mark of all the stand-in keeps: its state file with the changes written beside it (the
    // index of those changes is only read), and the uploaded files by name and size. Any write
    // changes it.
    std::string keptMark() const {
        std::string mark;
        for (const char* name : {"standin.sqlite", "standin.sqlite-wal"}) {
            // Read whole, not a character at a time: the walk marks the state before and after
            // every step it takes.
            const std::string bytes = kit::FileManager::readText(standInState() / name).value_or("");
            mark +=
                std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes)) + " ";
        }
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(standInState() / "uploads", error)) {
            mark += entry.path().filename().string() + ":" + std::to_string(entry.file_size(error)) + " ";
        }
        return mark;
    }

    // A mark of all the device keeps, a line a store: the user defaults, the secure store, and the
    // object store's file with the changes written beside it. Any change changes its line.
    std::string heldMark() const {
        std::string mark;
        for (const auto& [name, store] : {std::pair<const char*, const kit::ValueStore*>{
                                              "the user defaults", &kit::UserDefaults::standard()},
                                          {"the secure store", &kit::SecureStore::standard()}}) {
            const auto written = kit::json::write(kit::Value(store->dictionaryRepresentation())).value_or("");
            mark += std::string(name) + ": " + std::to_string(std::hash<std::string>{}(written)) + "\n";
        }
        mark += "the object store:";
        for (const char* name : {"Pellak3.sqlite", "Pellak3.sqlite-wal"}) {
            const std::string bytes = kit::FileManager::readText(home() / "Documents" / name).value_or("");
            mark +=
                " " + std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
        }
        return mark + "\n";
    }

    std::string phone_;
    std::string password_;
    std::string session_; // the person's session of the reads asked again
};

TEST_F(Crawler, Student) {
    crawlAs("student", "13800000001", "xuesheng123", "小雨");
}

TEST_F(Crawler, Teacher) {
    // The seed's pay password is the teacher's alone: the others have set none.
    crawlAs("teacher", "13800000002", "jiaoshi123", "王老师", "369258");
}

TEST_F(Crawler, Officer) {
    crawlAs("officer", "13800000003", "ganbu123", "思远");
}

// The people the gates stop, nearer the tabs: the student who is not certified meets the
// certification's alert, the graduate student not bound to the school's records the binding's.
TEST_F(Crawler, Uncertified) {
    ASSERT_NO_FATAL_FAILURE(signIn("13800000004", "xuesheng456"));
    crawl::rest();
    crawl::walkGated(runOf("uncertified", "一鸣"), {"需要通过教务账号认证您是本校学生后才能使用"});
}

TEST_F(Crawler, Unbound) {
    ASSERT_NO_FATAL_FAILURE(signIn("13800000007", "yanjiu123"));
    crawl::rest();
    crawl::walkGated(runOf("unbound", "书瑶"), {"你没有绑定教务系统"});
}

} // namespace
} // namespace pellak::testing
