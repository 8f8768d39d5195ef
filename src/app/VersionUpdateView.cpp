/*
 * Decides whether a server reply describes a newer version than the running one and, if so, builds
 * the dialog that offers it. dialogFor only fills in the fields; updateUI turns them into the
 * card, so it has to run after dialogFor. The gap between the two version numbers, kept in the
 * dialog, settles whether the update can be put off. The buttons then lead to updateClick, which
 * opens the link, or cancleClick, which fades the dialog out.
 */
#include "app/VersionUpdateView.h"

#include "CoreLib/Color+Custom.h"
#include "Entity/ServerTexts.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

#include <cstdlib>

namespace pellak {

namespace {

constexpr const char* kMain = "32cbbb";

std::shared_ptr<kit::Label> line(const std::string& text, double y, double width) {
    auto label = kit::create<kit::Label>(kit::Rect(10, y, width, 17));
    label->setText(text);
    label->setTextColor(Custom::colorWithHexString(kit::Value("666666")));
    label->setFont(kit::Font::systemFont(17));
    return label;
}

std::shared_ptr<kit::Button> button(const std::string& title, const kit::Rect& frame, bool filled) {
    auto b = kit::Button::buttonWithType(kit::ButtonType::Custom);
    b->setFrame(frame);
    b->setTitle(title);
    b->titleLabel()->setFont(kit::Font::systemFont(17));
    b->layer.cornerRadius = 8;
    const auto main = Custom::colorWithHexString(kit::Value(kMain));
    if (filled) {
        b->setTitleColor(kit::Color::whiteColor());
        b->setBackgroundColor(main);
    } else {
        b->setTitleColor(main);
        b->setBackgroundColor(kit::Color::whiteColor());
        b->layer.borderWidth = 1;
        b->layer.borderColor = main;
    }
    return b;
}

} // namespace

// Cuts at each newline: "a\nb" gives "a", then start is 2 and no newline follows, so the rest,
// "b", is the last entry. Text that ends in a newline leaves one more piece, without characters,
// after it.
std::vector<std::string> VersionUpdateView::updateLines(std::string_view notes) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; !notes.empty();) {
        const std::size_t end = notes.find('\n', start);
        // The list can be full here only when a newline followed the last line taken, since text
        // without one has already left the loop below.
        if (lines.size() == ServerTexts::kMostUpdateLines) {
            // More lines than the card holds: the last one shown ends in "…", as a line cut before
            // the break that passes its bound does.
            lines.back() = boundedText(lines.back() + "\n", {ServerTexts::kUpdateLine.bytes, 1});
            break;
        }
        lines.push_back(boundedText(notes.substr(start, end == std::string_view::npos ? end : end - start),
                                    ServerTexts::kUpdateLine));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

// 2.1.3 gives 2 x 100 + 1 x 10 + 3 = 213, and a fourth part is ignored. strtol stops at the first
// character that is no digit, so "3b" counts as 3 and "b" as 0.
std::optional<long> VersionUpdateView::versionNumber(const std::string& version) {
    const auto parts = kit::text::componentsSeparatedBy(version, ".");
    if (parts.size() < 3) {
        return std::nullopt;
    }
    // Each part as an integer; a part too large to read saturates rather than overflowing the sum.
    auto part = [&](std::size_t i) { return std::strtol(parts[i].c_str(), nullptr, 10) % 10000000; };
    // The remainder keeps each part below 10,000,000, so the sum is at most 9,999,999 x 111 =
    // 1,109,999,889, which fits even a 32-bit long.
    return part(0) * 100 + part(1) * 10 + part(2);
}

std::shared_ptr<VersionUpdateView> VersionUpdateView::dialogFor(const kit::Value& reply,
                                                                const std::string& appVersion) {
    const auto local = versionNumber(appVersion);
    const auto dictionary = reply.dictionary();
    if (!local || !dictionary) {
        return nullptr;
    }
    auto text = [&](const char* key) {
        const auto* value = dictionary->find(key);
        return value && value->text() ? *value->text() : std::string();
    };
    // A server version that cannot be read counts as 0 and so offers nothing. With 213 running,
    // 213 gives no dialog and 214 does.
    const long remote = versionNumber(text("version")).value_or(0);
    if (*local >= remote) {
        return nullptr;
    }
    auto dialog = kit::create<VersionUpdateView>(kit::Screen::main().bounds());
    dialog->updateVerSion = text("version");
    dialog->updateContent = updateLines(text("description"));
    dialog->updateStr = text("resource");
    dialog->localeVersion = *local;
    dialog->remoteVersion = remote;
    dialog->setBackgroundColor(kit::Color(0, 0, 0, 0.5));
    return dialog;
}

void VersionUpdateView::updateUI() {
    const auto screen = kit::Screen::main().bounds();
    const double width = screen.width();
    const double height = screen.height();
    const double cw = 0.7 * width;
    // This height is provisional: the room needed is known only once y has passed all the notes,
    // and the setFrame at the end then sets the height and centres the card.
    card = kit::create<kit::View>(kit::Rect(0.15 * width, 0.35 * height, cw, 0.3 * height));
    card->setBackgroundColor(kit::Color::whiteColor());
    card->layer.cornerRadius = 8;
    card->layer.masksToBounds = true;
    const std::string running = kit::UserDefaults::standard().stringForKey("appVersion").value_or("");
    card->addSubview(line("发现新版本", 10, cw));
    card->addSubview(line(kit::format("最新版本:%@", updateVerSion), 57, cw));
    card->addSubview(line(kit::format("当前版本:%@", running), 82, cw));
    card->addSubview(line("更新内容：", 129, cw));
    double y = 148;
    for (std::size_t i = 0; i < updateContent.size(); ++i) {
        card->addSubview(line(kit::format("%ld:%@", static_cast<long>(i + 1), updateContent[i]), y, cw));
        // Notes lie 19 apart, and 47 after the last sets the buttons off. Three notes sit at 148,
        // 167 and 186, the buttons at 233, and the card becomes 233 + 40 = 273 high. Without notes
        // the buttons stay at 148.
        y += i + 1 == updateContent.size() ? 47 : 19;
    }
    // From 213 to 222 the gap is 9 and the update can wait; from 213 to 223 it is 10 and cannot.
    // laterButton then stays null, which the choice of Escape handling below relies on.
    if (remoteVersion - localeVersion <= 9) {
        laterButton = button("以后再说", kit::Rect(0.1 * cw, y, 0.35 * cw, 30), false);
        laterButton->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<VersionUpdateView>(),
                        [](VersionUpdateView& self, kit::Control&) { self.cancleClick(); }));
        card->addSubview(laterButton);
        updateButton = button("更新", kit::Rect(0.55 * cw, y, 0.35 * cw, 30), true);
    } else {
        updateButton = button("更新", kit::Rect(0.225 * cw, y, 0.55 * cw, 30), true);
    }
    updateButton->addTarget(kit::ControlEventTouchUpInside,
                            kit::weakly(sharedAs<VersionUpdateView>(),
                                        [](VersionUpdateView& self, kit::Control&) { self.updateClick(); }));
    card->addSubview(updateButton);
    // Escape puts the update off as 以后再说 does; a forced update keeps the key to itself.
    if (laterButton) {
        kit::markOverlay(*this, laterButton);
    } else {
        kit::markOverlay(*this, std::function<void()>());
    }
    card->setFrame(kit::Rect(card->frame().minX(), (bounds().height() - (y + 40)) / 2, cw, y + 40));
    addSubview(card);
}

void VersionUpdateView::updateClick() {
    if (!updateStr.empty()) {
        kit::Application::shared().openURL(updateStr);
    }
}

void VersionUpdateView::cancleClick() {
    if (CancleButtonClick) {
        CancleButtonClick();
    }
    // Both blocks hold this pointer, so the dialog lives until the fade has ended even if its
    // owner lets go of it meanwhile.
    auto self = sharedAs<VersionUpdateView>();
    kit::View::animate(
        0.5,
        [self] {
            self->setTransform(kit::AffineTransform::scale(1.2, 1.2));
            self->setAlpha(0);
        },
        [self](bool) { self->removeFromSuperview(); });
}

} // namespace pellak
