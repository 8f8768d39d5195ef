/*
 * Keeps one process-wide text: setString stores it before handing it to the writer, if one is set,
 * and string() reads back that stored copy.
 */
#include "kit/ui/Pasteboard.h"

namespace kit {

Pasteboard& Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

void Pasteboard::setString(const std::string& text) {
    text_ = text;
    if (writer_) {
        writer_(text);
    }
}

std::optional<std::string> Pasteboard::string() const {
    return text_;
}

void Pasteboard::setSystemWriter(std::function<void(const std::string&)> writer) {
    writer_ = std::move(writer);
}

void Pasteboard::reset() {
    text_.reset();
    writer_ = nullptr;
}

} // namespace kit
