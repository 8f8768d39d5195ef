#pragma once
// kit::Pasteboard: the general pasteboard the app copies texts to. It keeps the last text copied;
// the desktop window installs a writer that hands every copied text to the system clipboard too.

#include <functional>
#include <optional>
#include <string>

namespace kit {

class Pasteboard {
public:
    static Pasteboard& general();

    void setString(const std::string& text);
    // The last text copied, or nothing.
    std::optional<std::string> string() const;

    // Called with each text copied (none: the text stays within the app).
    void setSystemWriter(std::function<void(const std::string&)> writer);

    // Forgets the text and the writer.
    void reset();

private:
    std::optional<std::string> text_;
    std::function<void(const std::string&)> writer_;
};

} // namespace kit
