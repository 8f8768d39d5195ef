#pragma once
// kit::TableViewCell: one row of a table. It holds a content view (where the app puts its own
// subviews), and for the standard styles a text label, a detail label and an image view, made on
// first access and laid out as the phone does:
//  - the content view fills the cell left of the accessory (the accessory sits 15 points from the
//    right edge, vertically centred, with 10 points between it and the content view), less the
//    separator's half point at the bottom while the table draws a separator under the cell; while
//    editing with a delete or insert control it starts 38 points in, and while swipe actions show
//    it moves left by their width;
//  - inside it the image view (when it has an image) sits 15 points from the left, vertically
//    centred at the image's size, and the labels start 15 points right of it (else 15 points from
//    the left); labels keep 15 points from the right edge when there is no accessory;
//  - Default: the text label over the whole height. Value1: the text on the left and the detail
//    right-aligned on the right, both at their text widths, detail in grey. Value2: a 67-point
//    column with the text right-aligned in the tint colour, then the detail 6 points on. Subtitle:
//    the text over the detail, the pair vertically centred.
// Fonts: the text 18 points (12 in Value2), the detail 18 points in Value1, 15 in Value2 and 12 in
// Subtitle.
//
// Selection: a selected or highlighted cell (selection style other than None) shows a light grey
// background of its own behind the content, and highlights the
// labels and image views inside the content view.
//
// Standard accessories (disclosure indicator 8x13, checkmark 14x11, detail button 22x22, detail
// disclosure button 40x22) are drawn by the renderer in accessoryFrame(); an accessoryView is a
// real subview in that place instead.

#include "kit/graphics/Color.h"
#include "kit/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Button;
class ImageView;
class Label;
struct IndexPath;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType {
    None,
    DisclosureIndicator,
    DetailDisclosureButton,
    Checkmark,
    DetailButton
};
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewRowActionStyle { Default, Destructive = Default, Normal };

// One button of a row's swipe actions.
struct TableViewRowAction {
    TableViewRowActionStyle style = TableViewRowActionStyle::Default;
    std::string title;
    // Red for Default and Destructive, grey for Normal, unless set.
    std::optional<Color> backgroundColor;
    std::function<void(const TableViewRowAction&, const IndexPath&)> handler;

    Color effectiveBackgroundColor() const;
};

class TableViewCell : public View {
public:
    // Margins and sizes of the standard layout.
    static constexpr double margin = 15;
    static constexpr double accessoryGap = 10;
    static constexpr double editingIndent = 38;
    static constexpr double value2Column = 67;

    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});
    explicit TableViewCell(const Rect& frame);
    void didCreate() override;

    TableViewCellStyle style() const { return style_; }
    // Cells with an identifier go back to their table's pool when they scroll out of sight.
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

    const std::shared_ptr<View>& contentView() const { return contentView_; }
    // Made on first access and added to the content view.
    std::shared_ptr<Label> textLabel();
    // Nothing for the Default style.
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);
    // Where the accessory (view or standard one) is, in the cell's coordinates; empty when none
    // shows (none set, or editing).
    Rect accessoryFrame() const;

    TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::Default;
    void setBackgroundView(std::shared_ptr<View> view);
    // The grey of the cell's own selected background.
    static Color defaultSelectedBackgroundColor();

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    // The control shown while editing (set by the table from its delegate).
    TableViewCellEditingStyle editingStyle() const { return editingStyle_; }
    void setEditingStyle(TableViewCellEditingStyle style);
    // Where the delete or insert control is drawn while editing; empty otherwise.
    Rect editingControlFrame() const;

    // Separator under the cell, as the table sets it; drawn by the renderer.
    Color separatorColor() const { return separatorColor_; }
    const EdgeInsets& separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& insets);
    // The separator's rectangle in the cell's coordinates (empty when not drawn).
    Rect separatorFrame() const;
    // Called by the table.
    void setSeparator(bool visible, Color color, const EdgeInsets& tableInset);

    // Swipe actions, shown by the table (swipeToDelete): buttons right of the content, which moves
    // left by their width. The callback runs with the index of the tapped action.
    bool isShowingDeleteConfirmation() const { return !swipeActions_.empty(); }
    const std::vector<TableViewRowAction>& swipeActions() const { return swipeActions_; }
    const std::vector<std::shared_ptr<Button>>& swipeActionButtons() const { return swipeButtons_; }
    void showSwipeActions(std::vector<TableViewRowAction> actions, std::function<void(std::size_t)> onTap);
    void hideSwipeActions();
    double swipeActionsWidth() const;

    // Called by a table before it hands the cell out again; the default clears the highlighted,
    // selected and swipe states. Subclasses call the base.
    virtual void prepareForReuse();

    void layoutSubviews() override;

private:
    bool layoutParts();
    double layoutImage(double contentHeight);
    void layoutLabels(double textLeft, double textRight, double contentHeight);
    void refreshSelectionBackground();
    void highlightContent(const std::shared_ptr<View>& view, bool highlighted);
    Size accessorySize() const;
    double separatorHeight() const;

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> defaultSelectedBackground_;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::Delete;
    bool separatorVisible_ = false;
    Color separatorColor_;
    EdgeInsets separatorInset_{0, margin, 0, 0};
    bool customSeparatorInset_ = false;
    std::vector<TableViewRowAction> swipeActions_;
    std::vector<std::shared_ptr<Button>> swipeButtons_;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

} // namespace kit
