// The toggles refused: a control that told the servers and changed its own look (a collection, a
// like, a follow, and their undoing), tapped once more with the servers refusing, with a server
// error and in their own words. It ends drawn as before its tap, the screen says why, nothing
// reads as success and nothing the servers keep changes.

#include "Crawl.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace pellak::testing::crawl {

void Crawl::refuseToggle(const Road& road, const Target& target) {
    for (const Refusing refusing : {Refusing::WithServerError, Refusing::InTheirWords}) {
        auto control = drawnAt(target);
        if (!control) {
            return;
        }
        const std::string servers = refusing == Refusing::InTheirWords
                                        ? "with the servers refusing in their own words"
                                        : "with the servers refusing";
        const Sight before = look();
        const std::size_t toastsBefore = toastHistory().size();
        const std::size_t sentBefore = servers_.sent().size();
        const std::string kept = servers_.kept();
        ++taps_;
        servers_.refuse(refusing);
        act(*control);
        rest();
        const Sight now = look();
        const auto sent = servers_.sent();
        servers_.refuse(answering());
        checkSentOnce(road, sent, sentBefore);
        const bool told = std::any_of(
            sent.begin() + static_cast<long>(std::min(sentBefore, sent.size())), sent.end(),
            [](const std::string& request) { return dataServer(request.substr(0, request.find(' '))); });
        if (!told) {
            return;
        }
        if (servers_.kept() != kept) {
            fail(road, "the toggle taken " + servers + ", what they keep changed");
        }
        if (now.signature == before.signature &&
            changedPixelsIn(before.picture, now.picture, control->frame) >= kChangedPixels) {
            fail(road, "the toggle taken " + servers + " is drawn otherwise than before its tap");
        }
        const auto history = toastHistory();
        std::vector<std::string> said(
            history.begin() + static_cast<long>(std::min(toastsBefore, history.size())), history.end());
        if (now.alert) {
            said.push_back(now.alert->title.value_or(""));
            said.push_back(now.alert->message.value_or(""));
        }
        said.erase(std::remove(said.begin(), said.end(), std::string()), said.end());
        for (const auto& text : said) {
            for (auto word : crawl::kSuccessWords) {
                if (text.find(word) != std::string::npos) {
                    fail(road, "the toggle taken " + servers + " shows \"" + text + "\"");
                }
            }
        }
        if (said.empty()) {
            fail(road, "the toggle taken " + servers + " says nothing of it on \"" + now.title + "\"");
        }
        std::printf("crawler %s: %s refused%s: %s\n", role_.c_str(), describe(road).c_str(),
                    refusing == Refusing::InTheirWords ? " in the servers' words" : "",
                    said.empty() ? "" : said.front().c_str());
        if (now.alert && !escapeAlert(road, *now.alert)) {
            closeAlert(*now.alert);
            rest();
        }
        if (now.signature != before.signature) {
            return;
        }
    }
}

} // namespace pellak::testing::crawl
