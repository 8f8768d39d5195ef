#pragma once
// kit::SearchBar: a bar holding a search text field.
//
// The bar is its field's delegate and passes the field's events on to its own delegate: editing
// begins and ends through searchBarShouldBeginEditing / searchBarTextDidBeginEditing /
// searchBarShouldEndEditing / searchBarTextDidEndEditing; every typed change (and the clear
// button) is asked of shouldChangeTextInRange and reported by textDidChange; the keyboard's Search
// key calls searchButtonClicked. Setting the text in code reports nothing. The bar is 44 points high.

#include "kit/foundation/Range.h"
#include "kit/graphics/Image.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {

class SearchBar;
class TextField;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    virtual bool shouldChangeTextInRange(SearchBar&, Range /*range*/, const std::string& /*replacement*/) {
        return true;
    }
    virtual void textDidChange(SearchBar&, const std::string& /*searchText*/) {}
    virtual void searchButtonClicked(SearchBar&) {}
};

enum class SearchBarStyle { Default, Prominent, Minimal };

class SearchBar : public View {
public:
    static constexpr double defaultHeight = 44;
    static constexpr double fieldHeight = 28;
    static constexpr double margin = 8;

    SearchBar();
    explicit SearchBar(const Rect& frame);
    ~SearchBar() override;
    void didCreate() override;

    std::string text() const;
    void setText(std::string text);
    std::optional<std::string> placeholder() const;
    void setPlaceholder(std::optional<std::string> placeholder);
    std::optional<std::string> prompt;

    std::weak_ptr<SearchBarDelegate> delegate;

    BarStyle barStyle = BarStyle::Default;
    SearchBarStyle searchBarStyle = SearchBarStyle::Default;
    const std::optional<Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<Color> color);
    const ImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(ImagePtr image);
    bool translucent = true;

    // The parts (for the renderer, tests, and the app's own styling of the field).
    const std::shared_ptr<TextField>& searchField() const { return field_; }

    // Editing is the field's.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isEditing() const;

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;

private:
    class FieldDelegate;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<FieldDelegate> fieldDelegate_;
    std::optional<Color> barTintColor_;
    ImagePtr backgroundImage_;
};

using SearchBarPtr = std::shared_ptr<SearchBar>;

} // namespace kit
