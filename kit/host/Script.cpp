/*
 * Turns a script of one command per line into a flat list of steps, or into one error that names
 * the line at fault. The file reader checks and loads the file, then hands its text to the text
 * parser, which cuts it into lines and passes them in order to a single Parser. That Parser
 * gathers the steps and carries the wait bound from line to line, so a command's meaning can
 * depend on the lines above it. The first failure ends the parse and drops the steps gathered so
 * far. A script read without error ends in a quit step, added when the text has none at its end.
 */
#include "kit/host/Script.h"

#include "kit/foundation/Text.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kit::host {

namespace {

// Bounds each number in a script, scroll distances and wait seconds included; waits are then held
// to their own narrower range.
constexpr double kMaximumCoordinate = 100000;
constexpr int kDragSteps = 10;

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

// The words are views into the line, not copies. The commands that take the rest of the line rely
// on this to work out where the command ends in it.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i])) {
            ++i;
        }
        std::size_t start = i;
        while (i < line.size() && !isSpace(line[i])) {
            ++i;
        }
        if (i > start) {
            out.push_back(line.substr(start, i - start));
        }
    }
    return out;
}

// The whole word must be the number: from_chars stops at the first character it cannot use, so
// "12px" is caught by comparing end. It also reads "inf" and "nan", and a NaN would pass the range
// comparison, hence the isfinite test.
std::optional<double> scriptNumber(std::string_view word) {
    double value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value) ||
        std::fabs(value) > kMaximumCoordinate) {
        return std::nullopt;
    }
    return value;
}

// Folds ASCII letters only; other bytes must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

struct Parser {
    std::vector<Step> steps;
    std::string error;
    int line = 0;
    // How long a step waits for the app when it names no bound of its own (wait-bound).
    double bound = kScriptDefaultWait;

    // Returns false so that a command can refuse its line with "return fail(...)". The prefix also
    // keeps the error from ever being empty, which parseScript relies on to tell failure from
    // success.
    bool fail(const std::string& message) {
        error = "line " + std::to_string(line) + ": " + message;
        return false;
    }

    // Stamps the step with the current line and wait bound. Callers fill in the other fields
    // through steps.back(), so they must do it before adding another step.
    void add(StepKind kind, Point point = {}) {
        Step step;
        step.kind = kind;
        step.line = line;
        step.point = point;
        step.seconds = bound;
        steps.push_back(std::move(step));
    }

    // Reads count numbers after the command.
    bool numbers(const std::vector<std::string_view>& w, std::size_t count, std::vector<double>& out) {
        // The command itself is in w, hence the one more. Surplus words are refused like missing
        // ones.
        if (w.size() != count + 1) {
            return fail(std::string(w[0]) + " takes " + std::to_string(count) + " numbers");
        }
        for (std::size_t i = 1; i < w.size(); ++i) {
            auto value = scriptNumber(w[i]);
            if (!value) {
                return fail("\"" + std::string(w[i]) + "\" is not a number within +-100000");
            }
            out.push_back(*value);
        }
        return true;
    }

    // Returns false only after fail has set the error. Blank lines and comments succeed without a
    // step. A # opens a comment only at the first word: "click 1 2 # here" is refused for having
    // too many words.
    bool parseLine(std::string_view text) {
        auto w = words(text);
        if (w.empty() || w[0].starts_with('#')) {
            return true;
        }
        std::string_view command = w[0];
        std::vector<double> n;
        if (command == "click" || command == "pointer") {
            if (!numbers(w, 2, n)) {
                return false;
            }
            add(command == "click" ? StepKind::Click : StepKind::Pointer, {n[0], n[1]});
            return true;
        }
        if (command == "tap" || command == "press" || command == "move" || command == "release") {
            if (!numbers(w, 2, n)) {
                return false;
            }
            Point p{n[0], n[1]};
            if (command == "tap") {
                add(StepKind::Press, p);
                add(StepKind::Release, p);
                // back() is the release just added, so the press before it does not carry the
                // mark.
                steps.back().atOnce = true;
            } else {
                add(command == "press" ? StepKind::Press
                                       : (command == "move" ? StepKind::Move : StepKind::Release),
                    p);
            }
            return true;
        }
        if (command == "drag") {
            if (!numbers(w, 4, n)) {
                return false;
            }
            Point from{n[0], n[1]}, to{n[2], n[3]};
            add(StepKind::Press, from);
            // f runs from 0.1 to 1, the start point being covered by the press: "drag 0 0 100 50"
            // moves to (10, 5), (20, 10) and on to (100, 50). With the press, the extra move and
            // the release, one line makes 13 steps.
            for (int i = 1; i <= kDragSteps; ++i) {
                double f = double(i) / kDragSteps;
                add(StepKind::Move, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
            }
            // Held still a moment before lifting, so the release carries no speed.
            add(StepKind::Move, to);
            add(StepKind::Release, to);
            return true;
        }
        if (command == "scroll") {
            if (!numbers(w, 4, n)) {
                return false;
            }
            add(StepKind::Scroll, {n[0], n[1]});
            steps.back().delta = {n[2], n[3]};
            return true;
        }
        if (command == "type") {
            // The text is the rest of the line after the command and one separator.
            std::size_t at = static_cast<std::size_t>(command.data() - text.data()) + command.size();
            // Only one separator is dropped, so further spaces belong to the text: "type  hi" with
            // two spaces types " hi". A bare "type" leaves at equal to the line's size and gives
            // an empty rest.
            std::string_view rest = at < text.size() ? text.substr(at + 1) : std::string_view();
            if (rest.empty()) {
                return fail("type needs text");
            }
            if (!text::isValidUtf8(rest)) {
                return fail("the text to type is not UTF-8");
            }
            for (char c : rest) {
                // The cast matters where char is signed: the bytes of a multibyte UTF-8 character
                // would be negative there and be taken for control characters. A tab is refused
                // here too.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    return fail("the text to type holds a control character (keys are typed with \"key\")");
                }
            }
            add(StepKind::Type);
            steps.back().text = std::string(rest);
            return true;
        }
        if (command == "type-file") {
            // Only the name is recorded; the file is not opened while parsing.
            if (w.size() != 2) {
                return fail("type-file takes one file name (without spaces)");
            }
            add(StepKind::TypeFile);
            steps.back().text = std::string(w[1]);
            return true;
        }
        if (command == "key" || command == "press-key") {
            // End only goes through the display: the app's own screens take nothing for it.
            const bool display = command == "press-key";
            // Shown in both errors below, so it has to list the same keys as the chain of
            // comparisons.
            const std::string names = display
                                          ? "Return, BackSpace, Escape, End, Ctrl+A, Ctrl+C, Ctrl+X or Ctrl+V"
                                          : "Return, BackSpace, Escape, Ctrl+A, Ctrl+C, Ctrl+X or Ctrl+V";
            if (w.size() != 2) {
                return fail(std::string(command) + " takes one name: " + names);
            }
            // Has no value until a branch below sets it; the last branch returns, so no step is
            // added with an unset key.
            Key key;
            if (equalsIgnoringCase(w[1], "Return")) {
                key = Key::Return;
            } else if (equalsIgnoringCase(w[1], "BackSpace")) {
                key = Key::Backspace;
            } else if (equalsIgnoringCase(w[1], "Escape")) {
                key = Key::Escape;
            } else if (display && equalsIgnoringCase(w[1], "End")) {
                key = Key::End;
            } else if (equalsIgnoringCase(w[1], "Ctrl+A")) {
                key = Key::SelectAll;
            } else if (equalsIgnoringCase(w[1], "Ctrl+C")) {
                key = Key::Copy;
            } else if (equalsIgnoringCase(w[1], "Ctrl+X")) {
                key = Key::Cut;
            } else if (equalsIgnoringCase(w[1], "Ctrl+V")) {
                key = Key::Paste;
            } else {
                return fail("unknown key \"" + std::string(w[1]) + "\" (" + names + ")");
            }
            add(command == "key" ? StepKind::Key : StepKind::PressKey);
            steps.back().key = key;
            return true;
        }
        // Adds no step; it changes the bound for the lines that follow and leaves earlier steps as
        // they are. After "wait-bound 5", "wait-idle" waits up to 5 seconds, "wait-idle 20" up to
        // 20, and the next plain "wait-idle" up to 5 again.
        if (command == "wait-bound") {
            auto value = w.size() == 2 ? scriptNumber(w[1]) : std::nullopt;
            // The message spells out the limit, so it must change together with the constant; the
            // same goes for the other limits named in errors here.
            if (!value || *value <= 0 || *value > kScriptMaximumWait) {
                return fail("wait-bound takes seconds above 0 and at most 600");
            }
            bound = *value;
            return true;
        }
        if (command == "wait-idle" || command == "wait-pages" || command == "wait-page-end") {
            const std::string name(command);
            double seconds = bound;
            if (w.size() > 2) {
                return fail(name + " takes at most one number");
            }
            if (w.size() == 2) {
                auto value = scriptNumber(w[1]);
                if (!value || *value <= 0 || *value > kScriptMaximumWait) {
                    return fail(name + " takes seconds above 0 and at most 600");
                }
                seconds = *value;
            }
            add(command == "wait-idle"    ? StepKind::WaitIdle
                : command == "wait-pages" ? StepKind::WaitPages
                                          : StepKind::WaitPageEnd);
            steps.back().seconds = seconds;
            return true;
        }
        if (command == "wait-label" || command == "wait-label-anew" || command == "wait-page-text") {
            std::size_t at = static_cast<std::size_t>(command.data() - text.data()) + command.size();
            // Cut as for "type": spaces after the first separator, and at the end of the line, are
            // part of the text waited for.
            std::string_view rest = at < text.size() ? text.substr(at + 1) : std::string_view();
            if (rest.empty() || !text::isValidUtf8(rest)) {
                return fail(std::string(command) + " needs the " +
                            (command == "wait-page-text" ? "page's" : "label's") + " text (UTF-8)");
            }
            add(command == "wait-page-text" ? StepKind::WaitPageText : StepKind::WaitLabel);
            steps.back().text = std::string(rest);
            // Both label commands share one step kind, and this flag alone tells them apart.
            steps.back().anew = command == "wait-label-anew";
            return true;
        }
        if (command == "wait-file") {
            if (w.size() != 2) {
                return fail("wait-file takes one file name (without spaces)");
            }
            add(StepKind::WaitFile);
            steps.back().text = std::string(w[1]);
            return true;
        }
        if (command == "screenshot" || command == "mark") {
            if (w.size() != 2) {
                return fail(std::string(command) + " takes one file name (without spaces)");
            }
            add(command == "mark" ? StepKind::Mark : StepKind::Screenshot);
            steps.back().text = std::string(w[1]);
            return true;
        }
        // Does not end the parse: later lines are still checked and their steps kept after this
        // one.
        if (command == "quit") {
            if (w.size() != 1) {
                return fail("quit takes nothing");
            }
            add(StepKind::Quit);
            return true;
        }
        // The cut at 40 bytes can split a multibyte character; the word then fails the UTF-8 test
        // and is shown as "?", which keeps the message valid.
        std::string shown(command.substr(0, 40));
        return fail("unknown step \"" + (text::isValidUtf8(shown) ? shown : std::string("?")) + "\"");
    }
};

} // namespace

Script parseScript(std::string_view text) {
    Script script;
    if (text.size() > kScriptMaximumBytes) {
        script.error = "the script is larger than 1 MiB";
        return script;
    }
    Parser parser;
    std::size_t start = 0;
    // When the text ends in a newline, start reaches text.size() and one last empty line is
    // parsed, which adds nothing. An empty text likewise counts as one empty line and yields just
    // the quit step.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Counted before the checks, so the first line is 1 and each error names the line being
        // read.
        ++parser.line;
        // Lines may end in CR LF. The CR is not a separator for words, so left in place it would
        // turn "quit" into an unknown step.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.size() > kScriptMaximumLine) {
            parser.fail("longer than 4096 bytes");
            break;
        }
        // Applies to the whole line, comments and file names included.
        if (line.find('\0') != std::string_view::npos) {
            parser.fail("holds a NUL byte");
            break;
        }
        if (!parser.parseLine(line)) {
            break;
        }
        // Checked after each line, since one line can add several steps. The quit step added at
        // the end is not counted.
        if (parser.steps.size() > kScriptMaximumSteps) {
            parser.fail("more than 10000 steps");
            break;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    if (!parser.error.empty()) {
        script.error = parser.error;
        return script;
    }
    script.steps = std::move(parser.steps);
    // Only the last step matters: a quit in the middle does not stop another from being added.
    if (script.steps.empty() || script.steps.back().kind != StepKind::Quit) {
        Step quit;
        quit.kind = StepKind::Quit;
        quit.line = parser.line;
        script.steps.push_back(quit);
    }
    return script;
}

Script readScript(const std::filesystem::path& path) {
    Script script;
    std::error_code ec;
    // The error_code overloads report failure through ec instead of throwing. Symbolic links are
    // followed, so a link to a plain file is accepted.
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        script.error = "cannot find the script " + path.string();
        return script;
    }
    // Tested before opening, because opening a named pipe could block until something writes to
    // it.
    if (!std::filesystem::is_regular_file(status)) {
        script.error = "the script " + path.string() + " is not a plain file";
        return script;
    }
    auto size = std::filesystem::file_size(path, ec);
    // Comes before the reserve below, so an oversized file is refused without taking memory for
    // it.
    if (ec || size > kScriptMaximumBytes) {
        script.error = ec ? "cannot read the script " + path.string() : "the script is larger than 1 MiB";
        return script;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        script.error = "cannot read the script " + path.string();
        return script;
    }
    std::string text;
    text.reserve(size);
    // Read one byte past the limit, so a file that grew meanwhile is still refused.
    char buffer[8192];
    // The last, short block makes read fail although its bytes are in the buffer, so gcount
    // decides whether to go on. A file of 10000 bytes comes as 8192, then 1808 with a failed read,
    // then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kScriptMaximumBytes) {
            script.error = "the script is larger than 1 MiB";
            return script;
        }
    }
    // The steps hold their own copies of names and texts, so the result outlives this local text.
    return parseScript(text);
}

} // namespace kit::host
