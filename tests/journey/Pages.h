#pragma once
// A person on a web page of the app. The journeys' browser engine (the headless one) loads the
// stand-in's pages but draws none of them, so what the person sees of the page shown on top is its
// document, read here as the engine holds it: its links, its forms with their fields (found by
// their placeholders) and buttons, its texts. A tap does what the browser does with what was tapped:
// a link's address becomes the page's navigation (a bridge command goes to the app's bridge as the
// page's own), a form's button sends the form with what was typed into its fields. Scripts do not
// run: only what a page can do without them is reached this way.

#include "kit/testing/UI.h"
#include "kit/ui/ViewController.h"
#include "kit/web/HeadlessWebEngine.h"
#include "kit/web/WebView.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace pellak::testing::page {

// The web view shown on top: the visible one of the screen on top.
inline std::shared_ptr<kit::WebView> shown() {
    auto screen = kit::testing::topViewController();
    if (!screen || !screen->isViewLoaded()) {
        return nullptr;
    }
    for (const auto& view : kit::testing::findViews<kit::WebView>(screen->view())) {
        if (kit::testing::isVisible(*view)) {
            return view;
        }
    }
    return nullptr;
}

inline kit::HeadlessWebEngine* engine() {
    auto view = shown();
    return view ? kit::HeadlessWebEngine::of(*view) : nullptr;
}

// The document of the page shown ("" when none).
inline std::string html() {
    auto* e = engine();
    return e ? e->documentText() : std::string();
}

inline std::string address() {
    auto view = shown();
    return view ? view->documentURL().value_or("") : std::string();
}

// Text without its tags and character references, spaces squeezed. Read by hand, as the reads
// below: the library's patterns run a step at a time over every page a walk reads.
inline std::string textOf(const std::string& html) {
    // Each tag, up to its first '>', becomes a space; a '<' without a '>' after it is text.
    std::string text;
    text.reserve(html.size());
    for (std::string::size_type at = 0; at < html.size();) {
        if (html[at] == '<') {
            if (const auto end = html.find('>', at + 1); end != std::string::npos) {
                text += ' ';
                at = end + 1;
                continue;
            }
        }
        text += html[at++];
    }
    for (const auto& [reference, character] :
         {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""}, std::pair{"&#39;", "'"},
          std::pair{"&amp;", "&"}}) {
        std::string::size_type at = 0;
        while ((at = text.find(reference, at)) != std::string::npos) {
            text.replace(at, std::string(reference).size(), character);
            at += std::string(character).size();
        }
    }
    // Runs of white space become one space; none is left at either end.
    std::string squeezed;
    squeezed.reserve(text.size());
    for (const char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            squeezed += c;
        } else if (!squeezed.empty() && squeezed.back() != ' ') {
            squeezed += ' ';
        }
    }
    if (!squeezed.empty() && squeezed.back() == ' ') {
        squeezed.pop_back();
    }
    return squeezed;
}

// An element of a page: what its opening tag holds after its name, and what lies between it and
// its closing tag.
struct Element {
    std::string attributes;
    std::string inner;
};

// The elements of the name in the text, in order: an opening tag of exactly the name, then the
// first closing tag of the name after it (elements of the name inside one another are not told
// apart). An opening tag without a '>' or a closing tag after it is passed over.
inline std::vector<Element> elements(const std::string& text, const std::string& name) {
    const std::string open = "<" + name;
    const std::string close = "</" + name + ">";
    const auto partOfName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::vector<Element> out;
    for (auto at = text.find(open); at != std::string::npos;) {
        const auto after = at + open.size();
        const auto end = text.find('>', after);
        const auto closing = end == std::string::npos ? std::string::npos : text.find(close, end + 1);
        if ((after < text.size() && partOfName(text[after])) || closing == std::string::npos) {
            at = text.find(open, at + 1);
            continue;
        }
        out.push_back({text.substr(after, end - after), text.substr(end + 1, closing - end - 1)});
        at = text.find(open, closing + close.size());
    }
    return out;
}

// Whether the page shows the text.
inline bool shows(const std::string& text) {
    return textOf(html()).find(text) != std::string::npos;
}

// An attribute's value in a tag's text, references read: the first ` name="..."` or ` name='...'`,
// its value running to the next quote of either kind. Read by hand: a pattern built for each name
// was compiled again on every call, for every link of every page a walk reads.
inline std::optional<std::string> attribute(const std::string& tag, const std::string& name) {
    const std::string key = name + "=";
    const auto isQuote = [](char c) { return c == '"' || c == '\''; };
    for (auto at = tag.find(key); at != std::string::npos; at = tag.find(key, at + 1)) {
        const auto open = at + key.size();
        if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1])) || open >= tag.size() ||
            !isQuote(tag[open])) {
            continue;
        }
        const auto close = tag.find_first_of("\"'", open + 1);
        if (close == std::string::npos) {
            continue;
        }
        std::string value = tag.substr(open + 1, close - open - 1);
        std::string::size_type from = 0;
        while ((from = value.find("&amp;", from)) != std::string::npos) {
            value.replace(from, 5, "&");
            ++from;
        }
        return value;
    }
    return std::nullopt;
}

// The path of an address with its "." and ".." steps taken, as the browser takes them.
inline std::string withoutDotSteps(const std::string& path) {
    std::vector<std::string> steps;
    std::string::size_type start = 0;
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        const std::string step = path.substr(start, end - start);
        const bool last = end == path.size();
        if (step == "..") {
            if (steps.size() > 1) {
                steps.pop_back();
            }
            if (last) {
                steps.emplace_back();
            }
        } else if (step == ".") {
            if (last) {
                steps.emplace_back();
            }
        } else {
            steps.push_back(step);
        }
        start = end + 1;
    }
    std::string out;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        out += (i == 0 ? "" : "/") + steps[i];
    }
    return out;
}

// The address a page's link or form names, as the browser resolves it against the page's address.
inline std::string resolved(const std::string& link) {
    const std::string base = address();
    if (link.find("://") != std::string::npos) {
        return link;
    }
    if (link.empty()) {
        return base;
    }
    const auto schemeEnd = base.find("://");
    const auto pathStart =
        std::min(schemeEnd == std::string::npos ? 0 : base.find('/', schemeEnd + 3), base.size());
    std::string joined;
    if (link.front() == '/') {
        joined = link;
    } else {
        const std::string path = base.substr(pathStart, base.find_first_of("?#") - pathStart);
        joined = path.substr(0, path.rfind('/') + 1) + link;
    }
    const auto rest = joined.find_first_of("?#");
    return base.substr(0, pathStart) + withoutDotSteps(joined.substr(0, rest)) +
           (rest == std::string::npos ? std::string() : joined.substr(rest));
}

// What the person typed into the fields of the page shown, by placeholder.
inline std::map<std::string, std::string>& typed() {
    static std::map<std::string, std::string> values;
    return values;
}

// Types into the page's field with this placeholder; false when the page has none.
inline bool type(const std::string& placeholder, const std::string& text) {
    if (html().find("placeholder=\"" + placeholder + "\"") == std::string::npos) {
        return false;
    }
    typed()[placeholder] = text;
    return true;
}

// The links of the page: (their text, their address).
// With heads: the first text of each link too (a card's heading over its lines).
inline std::vector<std::pair<std::string, std::string>> links(std::vector<std::string>* heads = nullptr) {
    static const std::regex tag("<[^>]*>");
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& link : elements(html(), "a")) {
        if (auto href = attribute(link.attributes, "href")) {
            out.emplace_back(textOf(link.inner), *href);
            if (heads) {
                std::string head;
                for (auto piece = std::sregex_token_iterator(link.inner.begin(), link.inner.end(), tag, -1);
                     head.empty() && piece != std::sregex_token_iterator(); ++piece) {
                    head = textOf(*piece);
                }
                heads->push_back(std::move(head));
            }
        }
    }
    return out;
}

// Sends the form whose button reads the title, with its hidden fields and what was typed.
inline bool submit(const std::string& title) {
    static const std::regex input(R"(<(input|textarea)\b([^>]*)>)");
    for (const auto& form : elements(html(), "form")) {
        const auto buttons = elements(form.inner, "button");
        if (std::none_of(buttons.begin(), buttons.end(),
                         [&](const Element& button) { return textOf(button.inner) == title; })) {
            continue;
        }
        std::vector<std::pair<std::string, std::string>> fields;
        for (auto f = std::sregex_iterator(form.inner.begin(), form.inner.end(), input);
             f != std::sregex_iterator(); ++f) {
            const std::string tag = (*f)[2].str();
            auto name = attribute(tag, "name");
            if (!name) {
                continue;
            }
            std::string value = attribute(tag, "value").value_or("");
            if (auto placeholder = attribute(tag, "placeholder");
                placeholder && typed().contains(*placeholder)) {
                value = typed()[*placeholder];
            }
            fields.emplace_back(*name, value);
        }
        auto* e = engine();
        if (!e) {
            return false;
        }
        typed().clear();
        e->submitForm(resolved(attribute(form.attributes, "action").value_or("")),
                      attribute(form.attributes, "method").value_or("GET"), fields);
        return true;
    }
    return false;
}

// The titles of the buttons that send the page's forms, in the order of the document.
inline std::vector<std::string> formButtons() {
    std::vector<std::string> out;
    for (const auto& form : elements(html(), "form")) {
        for (const auto& button : elements(form.inner, "button")) {
            // A button of another type runs a script, which the engine does not.
            const auto type = attribute(button.attributes, "type");
            if (!type || *type == "submit") {
                out.push_back(textOf(button.inner));
            }
        }
    }
    return out;
}

// Follows a link of the page shown, by its address as the page writes it.
inline bool follow(const std::string& href) {
    auto* e = engine();
    if (!e || href.starts_with("#")) {
        return false;
    }
    typed().clear();
    e->pageNavigates(href.find("://") == std::string::npos ? resolved(href) : href);
    return true;
}

// Taps the link or the form's button that reads the title (the first link whose text holds it).
inline bool tap(const std::string& title) {
    for (const auto& [text, href] : links()) {
        if (text.find(title) != std::string::npos && !href.starts_with("#")) {
            return follow(href);
        }
    }
    return submit(title);
}

// Whether a link's address is one of the bridge's ways back.
inline bool leadsBack(const std::string& href) {
    static const std::regex back(R"(^ios://(gobackButton|leftButtonClick2?|closeWebCon|closeContronller)$)");
    return std::regex_match(href, back);
}

// The page's own back control: a link to one of the bridge's ways back.
inline std::optional<std::string> backLink() {
    for (const auto& [text, href] : links()) {
        if (leadsBack(href)) {
            return text;
        }
    }
    return std::nullopt;
}

} // namespace pellak::testing::page
