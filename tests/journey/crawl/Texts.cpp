// The texts the crawler reads: English where Chinese belongs, a screen that says it found nothing.

#include "Reading.h"

#include <algorithm>
#include <optional>
#include <regex>
#include <string>

namespace pellak::testing::crawl {

// Whether the text holds English: a Latin word of at least `letters` letters ("Search", "Error",
// "Loading..."), once the Latin the app shows rightly (Crawler.h) is taken out. Answers the word.
// What a person reads to act on (a control, an alert's button, a toast) is English at any length
// ("OK"); in other texts words of three letters or more count, as a unit, an initial or a code
// written beside Chinese is not a sentence in English.
static std::optional<std::string> englishWord(std::string text, std::size_t letters = 3) {
    // An e-mail or web address is written as its owner writes it, not read as words.
    static const std::regex address(R"([^\s：:]+@[^\s]+|https?://[^\s]+)");
    text = std::regex_replace(text, address, " ");
    for (auto allowed : crawl::kLatinShownRightly) {
        for (auto at = text.find(allowed); at != std::string::npos; at = text.find(allowed, at + 1)) {
            text.replace(at, allowed.size(), " ");
        }
    }
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (std::size_t i = 0; i < text.size();) {
        if (!letter(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && letter(text[end])) {
            ++end;
        }
        std::string word = text.substr(i, end - i);
        // Letters written with figures are a code (a room "A302", a seat "3B"), not a word.
        auto figure = [](char c) { return c >= '0' && c <= '9'; };
        const bool code = (i > 0 && figure(text[i - 1])) || (end < text.size() && figure(text[end]));
        const bool allowed =
            code || std::find(crawl::kLatinWordsShownRightly.begin(), crawl::kLatinWordsShownRightly.end(),
                              word) != crawl::kLatinWordsShownRightly.end();
        if (word.size() >= letters && !allowed) {
            return word;
        }
        i = end;
    }
    return std::nullopt;
}

bool holdsEnglish(const std::string& text, std::size_t letters) {
    return englishWord(text, letters).has_value();
}

// Texts a screen shows when what it should show is missing.
bool saysNotFound(const std::string& text) {
    for (const char* words :
         {"not found", "Not Found", "NOT FOUND", "页面不存在", "找不到页面", "页面未找到"}) {
        if (text.find(words) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace pellak::testing::crawl
