/*
 * Draws a picture from a small command language onto a kit::Canvas and returns it as an image.
 * paint() sets up the canvas, the variables and a Painter; Painter::run() splits the text into
 * commands and words, and perform() carries out one command at a time. Numbers inside a command go
 * through Expression and path data through PathData, while macros are expanded as text and fed
 * back into run(). Fill and stroke colours live in the Painter and the other drawing state in the
 * canvas, so save and restore must move both together. Bad input stops the drawing with an
 * exception that carries a message.
 */
#include "Painter.h"

#include "kit/graphics/Canvas.h"
#include "kit/graphics/TextMeasurer.h"

#include <cctype>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace imagegen {

namespace {

using kit::Point;

constexpr double pi = std::numbers::pi;
// run() starts at depth 0 and compares with >, so sixteen macros may be nested inside one another
// and the seventeenth is refused. A macro that uses itself therefore ends in a message and not in
// a stack overflow.
constexpr int maxDepth = 16;

// Being noreturn, both overloads may stand at the end of a function that returns a value, as in
// primary() or point(), without a dummy return after them.
[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

// The message from its parts (joined without building temporaries in front of one another).
[[noreturn]] void fail(std::initializer_list<std::string_view> parts) {
    std::string message;
    for (std::string_view part : parts) {
        message += part;
    }
    throw std::runtime_error(message);
}

// The variables an expression can name. All are doubles, so f/n or i/2 divides without truncation.
// Readers hold a reference to the Env, so a change to i by a repeat is seen by the next expression
// evaluated.
struct Env {
    double W = 0, H = 0, i = 0, f = 0, n = 1;
};

// ---- Expressions

class Expression {
public:
    // A recursive descent parser that computes while it reads: sum() calls product(), which calls
    // unary(), which calls primary(), each level binding tighter than the one before. It keeps
    // only a view of the text and a reference to env, so both must outlive it. The position is not
    // reset, so one object evaluates once.
    Expression(std::string_view text, const Env& env) : text_(text), env_(env) {}

    double evaluate() {
        double v = sum();
        skipSpace();
        // Whatever is left after a complete sum is an error. "2 3" stops after the 2 and "1.2.3"
        // after the 1.2, and both are refused instead of being cut short silently.
        if (pos_ != text_.size()) {
            fail({"cannot read the number \"", text_, "\""});
        }
        return v;
    }

private:
    void skipSpace() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
    }
    bool take(char c) {
        // Spaces are skipped even when the character does not match, which is harmless because
        // space between tokens has no meaning here.
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    double sum() {
        double v = product();
        // Looping, not recursing on the right, keeps equal operators left to right: "10-4-3" gives
        // 6, then 3.
        for (;;) {
            if (take('+')) {
                v += product();
            } else if (take('-')) {
                v -= product();
            } else {
                return v;
            }
        }
    }
    double product() {
        double v = unary();
        for (;;) {
            if (take('*')) {
                v *= unary();
            } else if (take('/')) {
                double d = unary();
                // Tested before dividing so that a bad formula names itself in the message;
                // floating point division would go on with an infinity or a NaN and put it into
                // the drawing.
                if (d == 0) {
                    fail({"division by zero in \"", text_, "\""});
                }
                v /= d;
            } else if (take('%')) {
                double d = unary();
                if (d == 0) {
                    fail({"division by zero in \"", text_, "\""});
                }
                // std::fmod keeps the sign of its first operand, so the divisor is added and the
                // remainder taken again. For -1 % 4 the steps are -1, then 3, then 3, which lets a
                // positive divisor wrap an animation offset without a jump at zero.
                v = std::fmod(std::fmod(v, d) + d, d);
            } else {
                return v;
            }
        }
    }
    double unary() {
        // Recursion allows several signs in a row, which macro arguments can produce: "4-$1" with
        // -3 becomes "4--3" and gives 7. The sign binds tighter than the operators, so -1 % 4 is
        // (-1) % 4.
        if (take('-')) {
            return -unary();
        }
        if (take('+')) {
            return unary();
        }
        return primary();
    }
    double primary() {
        skipSpace();
        if (take('(')) {
            double v = sum();
            if (!take(')')) {
                fail({"missing ')' in \"", text_, "\""});
            }
            return v;
        }
        std::size_t start = pos_;
        // The whole run of letters and digits is taken as one name before it is looked up, so "W2"
        // is an unknown variable and not W followed by 2.
        if (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) {
            while (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_]))) {
                ++pos_;
            }
            std::string_view name = text_.substr(start, pos_ - start);
            if (name == "sin" || name == "cos") {
                if (!take('(')) {
                    fail({"\"", name, "\" needs parentheses in \"", text_, "\""});
                }
                double v = sum();
                if (!take(')')) {
                    fail({"missing ')' in \"", text_, "\""});
                }
                // Angles are in degrees, so "sin(30)" gives 0.5. The closing parenthesis has been
                // consumed by now, and the caller carries on right after it.
                return name == "sin" ? std::sin(v * pi / 180) : std::cos(v * pi / 180);
            }
            if (name == "W") {
                return env_.W;
            }
            if (name == "H") {
                return env_.H;
            }
            if (name == "i") {
                return env_.i;
            }
            if (name == "f") {
                return env_.f;
            }
            if (name == "n") {
                return env_.n;
            }
            fail({"unknown variable \"", name, "\""});
        }
        // An unsigned decimal: signs were handled in unary(), and there is no exponent form. A
        // second dot ends the number and is left for evaluate() to refuse.
        bool dot = false;
        while (pos_ < text_.size() &&
               (std::isdigit(static_cast<unsigned char>(text_[pos_])) || (text_[pos_] == '.' && !dot))) {
            dot = dot || text_[pos_] == '.';
            ++pos_;
        }
        if (start == pos_) {
            fail({"cannot read the number \"", text_, "\""});
        }
        return std::stod(std::string(text_.substr(start, pos_ - start)));
    }

    std::string_view text_;
    const Env& env_;
    std::size_t pos_ = 0;
};

// ---- Words of a command

std::vector<std::string> words(std::string_view command) {
    // Quotes count only where a word begins; further inside a word they are ordinary characters. A
    // quoted word loses its quotes and keeps its spaces, "" yields an empty word, and a missing
    // closing quote takes the rest of the command.
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < command.size()) {
        if (std::isspace(static_cast<unsigned char>(command[i]))) {
            ++i;
            continue;
        }
        std::string word;
        if (command[i] == '"') {
            ++i;
            while (i < command.size() && command[i] != '"') {
                word += command[i++];
            }
            ++i;
        } else {
            while (i < command.size() && !std::isspace(static_cast<unsigned char>(command[i]))) {
                word += command[i++];
            }
        }
        out.push_back(word);
    }
    return out;
}

// Commands split at ';' outside quotes.
std::vector<std::string> commands(std::string_view text) {
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    for (char c : text) {
        // The quote itself is still copied into the command, because words() needs it later to
        // keep the spaces together.
        if (c == '"') {
            quoted = !quoted;
        }
        if (c == ';' && !quoted) {
            out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last piece is pushed even when empty, so text ending in ';' gives one empty command at
    // the end. run() passes over commands that have no words.
    out.push_back(current);
    return out;
}

// A macro body with $1..$9 replaced. An argument that is an expression is put in parentheses so
// that "$1*2" keeps its meaning.
std::string substitute(const std::string& body, const std::vector<std::string>& args) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        // Only one digit is read, so "$10" is argument 1 followed by a 0. Replaced text goes
        // straight to the output and is not scanned again, so a '$' inside an argument stays as it
        // is.
        if (body[i] == '$' && i + 1 < body.size() && body[i + 1] >= '1' && body[i + 1] <= '9') {
            std::size_t k = static_cast<std::size_t>(body[i + 1] - '1');
            // An argument the caller left out becomes empty text, so a command in the body that
            // needs it fails later, when it counts or reads its words.
            std::string arg = k < args.size() ? args[k] : std::string();
            // Colours (# or %) and points (with a comma) must stay bare, since parentheses would
            // make them unreadable. The search starts at the second character, so a plain "-3" is
            // left alone while "W-2" turns into "(W-2)", and "$1*2" then means (W-2)*2.
            bool expression = !arg.empty() && arg[0] != '#' && arg[0] != '%' &&
                              arg.find_first_of("+-*/%", 1) != std::string::npos &&
                              arg.find(',') == std::string::npos;
            out += expression ? "(" + arg + ")" : arg;
            ++i;
        } else {
            out += body[i];
        }
    }
    return out;
}

// ---- SVG path data

class PathData {
public:
    // Reads path data from left to right and appends to one kit::Path, tracking the current point,
    // the start of the subpath and the last control point. Like Expression it holds only a view
    // and a reference, so the text must live until build() returns.
    PathData(std::string_view text, const Env& env) : text_(text), env_(env) {}

    kit::Path build() {
        char command = 0;
        for (;;) {
            skipSeparators();
            if (pos_ >= text_.size()) {
                break;
            }
            char c = text_[pos_];
            // A letter sets the command and stays in force, so "L 1 2 3 4" draws two lines from
            // one letter. Where no letter stands, the previous command runs again with the next
            // numbers.
            if (std::string_view("MmLlHhVvCcSsQqTtAaZz").find(c) != std::string_view::npos) {
                command = c;
                ++pos_;
            } else if (command == 0) {
                fail({"path data must start with a command: \"", text_, "\""});
            }
            step(command);
            // After a move, further pairs are lines.
            if (command == 'M') {
                command = 'L';
            } else if (command == 'm') {
                command = 'l';
            }
        }
        return path_;
    }

private:
    void skipSeparators() {
        while (pos_ < text_.size() &&
               (std::isspace(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == ',')) {
            ++pos_;
        }
    }
    double number() {
        skipSeparators();
        if (pos_ >= text_.size()) {
            fail({"path data ends early: \"", text_, "\""});
        }
        std::size_t start = pos_;
        // An expression is cut out up to its matching parenthesis and evaluated with the
        // variables. Outside parentheses a minus has to start a new number, since path data may be
        // packed: "10-5" is the two numbers 10 and -5.
        if (text_[pos_] == '(') {
            int depth = 0;
            do {
                depth += text_[pos_] == '(' ? 1 : text_[pos_] == ')' ? -1 : 0;
                ++pos_;
            } while (pos_ < text_.size() && depth > 0);
            return Expression(text_.substr(start, pos_ - start), env_).evaluate();
        }
        if (text_[pos_] == '-' || text_[pos_] == '+') {
            ++pos_;
        }
        bool dot = false;
        // As in packed SVG data, a second dot begins the next number: "1.5.5" reads as 1.5 and
        // then .5.
        while (pos_ < text_.size() &&
               (std::isdigit(static_cast<unsigned char>(text_[pos_])) || (text_[pos_] == '.' && !dot))) {
            dot = dot || text_[pos_] == '.';
            ++pos_;
        }
        std::string_view token = text_.substr(start, pos_ - start);
        if (token.empty() || token == "-" || token == "+") {
            fail({"cannot read path data at \"", text_.substr(start), "\""});
        }
        return std::stod(std::string(token));
    }
    bool flag() {
        skipSeparators();
        // Exactly one character is consumed, because flags may be written without separators: in
        // "0110" the flags are 0 and 1 and the next number is 10.
        if (pos_ < text_.size() && (text_[pos_] == '0' || text_[pos_] == '1')) {
            return text_[pos_++] == '1';
        }
        fail({"an arc flag is 0 or 1: \"", text_, "\""});
    }
    Point point(bool relative) {
        // Two separate statements fix the reading order, x before y; as arguments of a single
        // function call the order would be unspecified.
        double x = number();
        double y = number();
        return relative ? Point{current_.x + x, current_.y + y} : Point{x, y};
    }

    void step(char command) {
        bool rel = std::islower(static_cast<unsigned char>(command));
        char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        // Default for commands without a control point. Curves overwrite it below, and reflected()
        // looks at the stored point only after a curve of the matching kind.
        Point control = current_;
        switch (upper) {
        case 'M':
            // The start of the subpath is remembered because Z moves the current point back to it,
            // and a relative command after Z counts from there.
            current_ = start_ = point(rel);
            path_.moveTo(current_);
            break;
        case 'L':
            current_ = point(rel);
            path_.lineTo(current_);
            break;
        case 'H': {
            double x = number();
            current_.x = rel ? current_.x + x : x;
            path_.lineTo(current_);
            break;
        }
        case 'V': {
            double y = number();
            current_.y = rel ? current_.y + y : y;
            path_.lineTo(current_);
            break;
        }
        case 'C': {
            // current_ must not change until all three points are read, since the relative ones
            // are measured from the start of the curve. The declarations are evaluated in order,
            // which matches the order in the data.
            Point c1 = point(rel), c2 = point(rel), end = point(rel);
            path_.curveTo(c1, c2, end);
            control = c2;
            current_ = end;
            break;
        }
        case 'S': {
            Point c1 = reflected('C');
            Point c2 = point(rel), end = point(rel);
            path_.curveTo(c1, c2, end);
            control = c2;
            current_ = end;
            break;
        }
        case 'Q': {
            Point c = point(rel), end = point(rel);
            path_.quadCurveTo(c, end);
            control = c;
            current_ = end;
            break;
        }
        case 'T': {
            Point c = reflected('Q');
            Point end = point(rel);
            path_.quadCurveTo(c, end);
            control = c;
            current_ = end;
            break;
        }
        case 'A': {
            double rx = number(), ry = number(), rotation = number();
            bool large = flag(), sweep = flag();
            Point end = point(rel);
            // arc() takes its start from current_, so the current point is moved only afterwards.
            arc(rx, ry, rotation, large, sweep, end);
            current_ = end;
            break;
        }
        case 'Z':
            path_.close();
            current_ = start_;
            break;
        default:
            break;
        }
        lastCommand_ = upper;
        lastControl_ = control;
    }

    Point reflected(char previous) const {
        // The control point is mirrored only if the previous command was a curve of the same
        // degree; otherwise the current point serves as control point.
        bool smooth = previous == 'C' ? (lastCommand_ == 'C' || lastCommand_ == 'S')
                                      : (lastCommand_ == 'Q' || lastCommand_ == 'T');
        if (!smooth) {
            return current_;
        }
        // Mirrors the last control point through the current point so that the curve goes on in
        // the same direction: current (10, 0) and control (8, 4) give (12, -4).
        return {2 * current_.x - lastControl_.x, 2 * current_.y - lastControl_.y};
    }

    // An elliptical arc from the current point to end, as cubic curves of at most a quarter turn.
    void arc(double rx, double ry, double rotationDegrees, bool large, bool sweep, Point end) {
        Point start = current_;
        // A zero radius would divide by zero below, and with equal end points no ellipse is
        // determined, so both cases become a line to the end.
        if (rx == 0 || ry == 0 || (start.x == end.x && start.y == end.y)) {
            path_.lineTo(end);
            return;
        }
        rx = std::fabs(rx);
        ry = std::fabs(ry);
        double phi = rotationDegrees * pi / 180, cp = std::cos(phi), sp = std::sin(phi);
        double dx = (start.x - end.x) / 2, dy = (start.y - end.y) / 2;
        // Half the chord, turned into the ellipse's own axes. In this frame the start is (x1, y1)
        // and the end (-x1, -y1), which makes the equations for the centre symmetric.
        double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
        double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
        // The radii are too small to reach both points, so they grow by the least factor that
        // fits. With radii 5 from (0, 0) to (20, 0), x1 is -10, lambda is 4 and both radii become
        // 10.
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        // Two ellipses pass through both points, and the flags choose the centre through the sign.
        // The quotient is 0 when the radii only just fit, so rounding could make it slightly
        // negative; max keeps the square root defined.
        double k = std::sqrt(std::max(0.0, num / den)) * (large == sweep ? -1 : 1);
        double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
        double cx = cp * cx1 - sp * cy1 + (start.x + end.x) / 2;
        double cy = sp * cx1 + cp * cy1 + (start.y + end.y) / 2;
        // The signed angle from u to v, between minus and plus pi. Dividing by the radii first
        // turns the ellipse into a unit circle, so these are the parameter angles that onEllipse()
        // expects.
        auto angle = [](double ux, double uy, double vx, double vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        double theta = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
        double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
        // The angle found is right up to a whole turn; the sweep flag decides which way round to
        // go, positive with sweep and negative without.
        if (!sweep && delta > 0) {
            delta -= 2 * pi;
        } else if (sweep && delta < 0) {
            delta += 2 * pi;
        }
        // The small subtraction absorbs rounding: a half turn divides to about 2, and a result a
        // hair above 2 would otherwise round up to 3 segments. At least one segment is kept for
        // very short arcs.
        int segments = static_cast<int>(std::ceil(std::fabs(delta) / (pi / 2) - 1e-9));
        segments = std::max(segments, 1);
        // Length of the control handles relative to the tangent, the usual cubic approximation of
        // an arc. For a quarter turn it is 4/3 * tan(22.5 degrees), about 0.552.
        double d = delta / segments, t = 4.0 / 3.0 * std::tan(d / 4);
        auto onEllipse = [&](double a) {
            return Point{cx + rx * std::cos(a) * cp - ry * std::sin(a) * sp,
                         cy + rx * std::cos(a) * sp + ry * std::sin(a) * cp};
        };
        auto tangent = [&](double a) {
            return Point{-rx * std::sin(a) * cp - ry * std::cos(a) * sp,
                         -rx * std::sin(a) * sp + ry * std::cos(a) * cp};
        };
        double a = theta;
        for (int s = 0; s < segments; ++s) {
            Point p1 = onEllipse(a), t1 = tangent(a);
            Point p2 = onEllipse(a + d), t2 = tangent(a + d);
            // The last curve ends on the given point itself and not on the computed one, so
            // rounding leaves no gap between the arc and what follows.
            Point e = s == segments - 1 ? end : p2;
            path_.curveTo({p1.x + t * t1.x, p1.y + t * t1.y}, {p2.x - t * t2.x, p2.y - t * t2.y}, e);
            a += d;
        }
    }

    std::string_view text_;
    const Env& env_;
    std::size_t pos_ = 0;
    kit::Path path_;
    Point current_, start_, lastControl_;
    char lastCommand_ = 0;
};

// ---- The interpreter

class Painter {
public:
    // env is copied because repeat changes i while drawing. Table and canvas are references and
    // must outlive the painter. Round joins and caps are the starting state until a join or cap
    // command changes them.
    Painter(const Table& table, kit::Canvas& canvas, Env env) : table_(table), canvas_(canvas), env_(env) {
        canvas_.setLineJoin(kit::LineJoin::Round);
        canvas_.setLineCap(kit::LineCap::Round);
    }

    void run(std::string_view text, int depth) {
        if (depth > maxDepth) {
            fail("macros nest too deep");
        }
        // Commands of a macro run on this same painter, so colours, transforms and clips that it
        // sets remain in force after it, unless its body has save and restore.
        for (const std::string& command : commands(text)) {
            auto w = words(command);
            if (!w.empty()) {
                perform(w, depth);
            }
        }
    }

private:
    // An empty colour means that this part is not painted. Both start empty, so a shape draws
    // nothing until a fill or stroke command has come.
    struct Paint {
        std::optional<kit::Color> fill;
        std::optional<kit::Color> stroke;
    };

    double num(const std::string& text) const { return Expression(text, env_).evaluate(); }

    Point point(const std::string& text) const {
        int depth = 0;
        // Splits at the first comma outside parentheses, then evaluates each half as an expression
        // of its own: "W/2,(H-4)" gives W/2 and H-4.
        for (std::size_t i = 0; i < text.size(); ++i) {
            depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
            if (text[i] == ',' && depth == 0) {
                return {num(text.substr(0, i)), num(text.substr(i + 1))};
            }
        }
        fail("a point is x,y: \"" + text + "\"");
    }

    std::optional<kit::Color> colour(const std::string& text) const {
        if (text == "none") {
            return std::nullopt;
        }
        std::string spec = text;
        double alpha = 1;
        // The alpha is cut off before the palette lookup, so "%bar/0.5" looks up "bar". The
        // palette value is not split again and must be a plain hex colour.
        if (auto slash = spec.find('/'); slash != std::string::npos) {
            alpha = num(spec.substr(slash + 1));
            spec.resize(slash);
        }
        if (!spec.empty() && spec[0] == '%') {
            auto it = table_.palette.find(spec.substr(1));
            if (it == table_.palette.end()) {
                fail("no palette colour \"" + spec + "\"");
            }
            spec = it->second;
        }
        if (spec.size() < 2 || spec[0] != '#') {
            fail("cannot read the colour \"" + text + "\"");
        }
        std::string hex = spec.substr(1);
        if (hex.size() == 3) {
            // Each digit is doubled: "f80" becomes "ff8800".
            hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
        }
        // Every character is checked before conversion because std::stoi would stop quietly at the
        // first bad one and read "1g" as 1.
        if ((hex.size() != 6 && hex.size() != 8) ||
            hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            fail("cannot read the colour \"" + text + "\"");
        }
        auto channel = [&](std::size_t i) { return std::stoi(hex.substr(i, 2), nullptr, 16) / 255.0; };
        double a = hex.size() == 8 ? channel(6) : 1;
        // The two opacities multiply: "#ff000080/0.5" has 128/255, about 0.502, from its last two
        // digits and ends at about 0.251.
        return kit::Color(channel(0), channel(2), channel(4), a * alpha);
    }

    void need(const std::vector<std::string>& w, std::size_t count) const {
        // count leaves out the command word itself. Branches call this before they touch w[1] and
        // beyond; words past the count are allowed, since several commands take optional ones.
        if (w.size() < count + 1) {
            fail("\"" + w[0] + "\" needs " + std::to_string(count) + " arguments");
        }
    }

    void draw(const kit::Path& path, bool fill = true) {
        if (fill && paint_.fill) {
            // The fill comes first so that the stroke lies on top of it and its inner half stays
            // visible. Open lines pass false and are left unfilled even when a fill colour is set.
            canvas_.setFillColor(*paint_.fill);
            canvas_.fillPath(path);
        }
        if (paint_.stroke) {
            canvas_.setStrokeColor(*paint_.stroke);
            canvas_.strokePath(path);
        }
    }

    kit::Path polygon(const std::vector<std::string>& w, std::size_t from, bool close) const {
        kit::Path p;
        for (std::size_t i = from; i < w.size(); ++i) {
            Point pt = point(w[i]);
            if (i == from) {
                p.moveTo(pt);
            } else {
                p.lineTo(pt);
            }
        }
        if (close) {
            p.close();
        }
        return p;
    }

    kit::Path shape(const std::vector<std::string>& w, std::size_t at) const {
        const std::string& kind = w[at];
        // Arguments are counted from the shape's own word, so the same code serves "rect 0 0 4 4"
        // with at = 0 and "clip rect 0 0 4 4" with at = 1.
        auto arg = [&](std::size_t k) {
            if (at + k >= w.size()) {
                fail("\"" + kind + "\" needs more arguments");
            }
            return num(w[at + k]);
        };
        if (kind == "rect") {
            kit::Rect r{arg(1), arg(2), arg(3), arg(4)};
            double radius = at + 5 < w.size() ? num(w[at + 5]) : 0;
            return radius > 0 ? kit::Path::roundedRect(r, radius) : kit::Path::rect(r);
        }
        if (kind == "circle") {
            double cx = arg(1), cy = arg(2), r = arg(3);
            return kit::Path::ellipse({cx - r, cy - r, 2 * r, 2 * r});
        }
        if (kind == "ellipse") {
            double cx = arg(1), cy = arg(2), rx = arg(3), ry = arg(4);
            return kit::Path::ellipse({cx - rx, cy - ry, 2 * rx, 2 * ry});
        }
        if (kind == "path") {
            std::string data;
            // Path data may be written without quotes; its words are joined again with spaces.
            // This also repairs an expression that was split, such as "(W - 2)".
            for (std::size_t i = at + 1; i < w.size(); ++i) {
                data += w[i] + " ";
            }
            return PathData(data, env_).build();
        }
        fail("cannot clip to \"" + kind + "\"");
    }

    void perform(const std::vector<std::string>& w, int depth) {
        const std::string& op = w[0];
        if (op == "fill") {
            need(w, 1);
            paint_.fill = colour(w[1]);
        } else if (op == "stroke") {
            need(w, 1);
            paint_.stroke = colour(w[1]);
        } else if (op == "lw") {
            need(w, 1);
            canvas_.setLineWidth(num(w[1]));
        } else if (op == "cap") {
            need(w, 1);
            canvas_.setLineCap(w[1] == "butt"     ? kit::LineCap::Butt
                               : w[1] == "square" ? kit::LineCap::Square
                                                  : kit::LineCap::Round);
        } else if (op == "join") {
            need(w, 1);
            canvas_.setLineJoin(w[1] == "miter"   ? kit::LineJoin::Miter
                                : w[1] == "bevel" ? kit::LineJoin::Bevel
                                                  : kit::LineJoin::Round);
        } else if (op == "dash") {
            need(w, 1);
            std::vector<double> lengths;
            // "none" leaves the list empty, which sets a dash pattern without lengths.
            if (w[1] != "none") {
                for (std::size_t i = 1; i < w.size(); ++i) {
                    lengths.push_back(num(w[i]));
                }
            }
            canvas_.setLineDash(lengths);
        } else if (op == "alpha") {
            need(w, 1);
            canvas_.setAlpha(num(w[1]));
        } else if (op == "rect" || op == "circle" || op == "ellipse" || op == "path") {
            draw(shape(w, 0));
        } else if (op == "poly") {
            need(w, 3);
            draw(polygon(w, 1, true));
        } else if (op == "pline") {
            need(w, 2);
            draw(polygon(w, 1, false), false);
        } else if (op == "line") {
            need(w, 4);
            kit::Path p;
            p.moveTo({num(w[1]), num(w[2])});
            p.lineTo({num(w[3]), num(w[4])});
            draw(p, false);
        } else if (op == "arc") {
            need(w, 5);
            Point c{num(w[1]), num(w[2])};
            double r = num(w[3]), a0 = num(w[4]) * pi / 180, a1 = num(w[5]) * pi / 180;
            kit::Path p;
            // The path begins on the arc's first point: for radius 10 around (0, 0) and start
            // angle 0 that is (10, 0). The last argument to arc() follows the order of the angles,
            // true for 0 to 90 and false for 90 to 0.
            p.moveTo({c.x + r * std::cos(a0), c.y + r * std::sin(a0)});
            p.arc(c, r, a0, a1, a1 >= a0);
            draw(p, false);
        } else if (op == "star") {
            need(w, 5);
            double cx = num(w[1]), cy = num(w[2]), outer = num(w[3]), inner = num(w[4]);
            int points = static_cast<int>(num(w[5]));
            double turn = w.size() > 6 ? num(w[6]) * pi / 180 : 0;
            if (points < 2 || points > 64) {
                fail("a star has 2 to 64 points");
            }
            kit::Path p;
            // Outer and inner corners alternate, so five points give ten corners 36 degrees apart.
            // The first is an outer one at -90 degrees, straight up because y grows downwards.
            for (int k = 0; k < 2 * points; ++k) {
                double a = -pi / 2 + turn + k * pi / points;
                double r = k % 2 == 0 ? outer : inner;
                Point pt{cx + r * std::cos(a), cy + r * std::sin(a)};
                if (k == 0) {
                    p.moveTo(pt);
                } else {
                    p.lineTo(pt);
                }
            }
            p.close();
            draw(p);
        } else if (op == "text") {
            need(w, 6);
            double cx = num(w[1]), cy = num(w[2]), size = num(w[3]);
            auto c = colour(w[4]);
            kit::FontWeight weight = w[5] == "b"   ? kit::FontWeight::Bold
                                     : w[5] == "m" ? kit::FontWeight::Medium
                                                   : kit::FontWeight::Regular;
            std::string text;
            for (std::size_t i = 6; i < w.size(); ++i) {
                // Unquoted words are joined with single spaces; text that needs wider gaps has to
                // be quoted.
                text += (i > 6 ? " " : "") + w[i];
            }
            kit::Font font = kit::Font::systemFont(size, weight);
            auto measurer = kit::TextMeasurer::current();
            double width = measurer->width(text, font);
            kit::LineMetrics m = measurer->lineMetrics(font);
            // drawText() is given the top left corner, so half the line height and half the
            // measured width are taken off the centre: with cy 50 and a line height of 20 the top
            // is 40.
            double top = cy - m.lineHeight / 2;
            if (c) {
                canvas_.drawText(text, Point{cx - width / 2, top}, font, *c);
            }
        } else if (op == "lgrad" || op == "rgrad") {
            bool linear = op == "lgrad";
            std::size_t first = linear ? 5 : 4;
            // Asks for two colours at least (six arguments for lgrad, five for rgrad), which also
            // keeps count - 1 below from being zero.
            need(w, first + 1);
            // Stops are spread evenly unless a colour says where it goes: "#000/0.2@0.8".
            std::vector<kit::GradientStop> stops;
            std::size_t count = w.size() - first;
            for (std::size_t k = 0; k < count; ++k) {
                std::string spec = w[first + k];
                // Three colours land at 0, 0.5 and 1. An explicit "@" moves only its own stop; the
                // others keep the place given by their index.
                double location = static_cast<double>(k) / static_cast<double>(count - 1);
                if (auto at = spec.find('@'); at != std::string::npos) {
                    location = num(spec.substr(at + 1));
                    spec.resize(at);
                }
                stops.push_back({location, colour(spec).value_or(kit::Color::clearColor())});
            }
            if (linear) {
                canvas_.drawLinearGradient(stops, {num(w[1]), num(w[2])}, {num(w[3]), num(w[4])}, true, true);
            } else {
                Point c{num(w[1]), num(w[2])};
                canvas_.drawRadialGradient(stops, c, 0, c, num(w[3]), true, true);
            }
        } else if (op == "clip") {
            need(w, 1);
            canvas_.clipToPath(shape(w, 1));
        } else if (op == "save") {
            canvas_.save();
            // Saved in step with the canvas, because the canvas knows nothing of paint_. The
            // matching restore takes one entry from each.
            saved_.push_back(paint_);
        } else if (op == "restore") {
            // Checked before canvas_.restore() so that the two stacks cannot drift apart.
            if (saved_.empty()) {
                fail("restore without save");
            }
            canvas_.restore();
            paint_ = saved_.back();
            saved_.pop_back();
        } else if (op == "translate") {
            need(w, 2);
            canvas_.translate(num(w[1]), num(w[2]));
        } else if (op == "rotate") {
            need(w, 1);
            double a = num(w[1]) * pi / 180;
            if (w.size() >= 4) {
                double cx = num(w[2]), cy = num(w[3]);
                // Moves the origin to the pivot, turns, and moves it back, so the point (cx, cy)
                // stays where it was. Without both coordinates the turn is about the current
                // origin.
                canvas_.translate(cx, cy);
                canvas_.rotate(a);
                canvas_.translate(-cx, -cy);
            } else {
                canvas_.rotate(a);
            }
        } else if (op == "scale") {
            need(w, 1);
            double sx = num(w[1]);
            canvas_.scaleBy(sx, w.size() > 2 ? num(w[2]) : sx);
        } else if (op == "shadow") {
            need(w, 4);
            auto c = colour(w[4]);
            canvas_.setShadow({num(w[1]), num(w[2])}, num(w[3]), c.value_or(kit::Color::clearColor()));
        } else if (op == "noshadow") {
            canvas_.clearShadow();
        } else if (op == "use" || op == "repeat") {
            bool repeat = op == "repeat";
            need(w, repeat ? 2 : 1);
            int times = repeat ? static_cast<int>(num(w[1])) : 1;
            const std::string& name = w[repeat ? 2 : 1];
            auto it = table_.macros.find(name);
            if (it == table_.macros.end()) {
                fail("no macro \"" + name + "\"");
            }
            std::vector<std::string> args(w.begin() + (repeat ? 3 : 2), w.end());
            // Arguments are inserted as text, once, and evaluated in each round, so they see the
            // index of this repeat: "repeat 3 dot i*10" puts (i*10) into the body and yields 0, 10
            // and 20. A count of zero or less runs nothing.
            std::string body = substitute(it->second, args);
            double outer = env_.i;
            for (int k = 0; k < times; ++k) {
                // A plain use leaves i alone, so a macro called inside a repeat still sees that
                // repeat's index.
                if (repeat) {
                    env_.i = k;
                }
                run(body, depth + 1);
            }
            // Gives the enclosing repeat its index back; otherwise its remaining commands would go
            // on with the last value of the inner loop.
            env_.i = outer;
        } else {
            fail("unknown command \"" + op + "\"");
        }
    }

    const Table& table_;
    kit::Canvas& canvas_;
    Env env_;
    Paint paint_;
    std::vector<Paint> saved_;
};

} // namespace

kit::ImagePtr paint(const Table& table, const Row& row, double scale, int frame) {
    // Commands and frame count come from the source row, but the size below comes from the row
    // asked for, so an alias draws the same commands with its own W and H.
    const Row& source = table.source(row);
    kit::Canvas canvas({row.width, row.height}, scale);
    Env env;
    env.W = row.width;
    env.H = row.height;
    env.f = frame;
    // At least 1, so that f/n also works for a picture without animation frames.
    env.n = std::max(1, source.frames);
    // The painter copies env, so all variables have to be set before this line.
    Painter painter(table, canvas, env);
    painter.run(source.commands, 0);
    kit::ImagePtr image = canvas.makeImage();
    if (!image) {
        fail("nothing was drawn");
    }
    return image;
}

} // namespace imagegen
