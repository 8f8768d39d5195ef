#pragma once
// kit::PickerView: spinning wheels (components) of rows.
//
// The data source gives the number of components and rows; the delegate the titles, sizes and
// hears the user's picks. The picker keeps the counts it read until reloadAllComponents /
// reloadComponent. Selecting in code (selectRow) tells nobody; a user's spin (pickRow, as the
// host or a test drives it) selects and tells didSelectRow. Selections are clamped to the rows a
// component has (a component with no rows has selection -1).
//
// Touches spin the wheels (kit/ui/WheelSpin.h): a drag turns the component under the
// finger a row per row height and picks where it stops; a tap on a row above or below the middle
// picks that row. Either tells didSelectRow only when the selection changed.

#include "kit/ui/View.h"
#include "kit/ui/WheelSpin.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponents(PickerView&) = 0;
    virtual int numberOfRowsInComponent(PickerView&, int component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    // Empty: not implemented (the row shows "?", as on the phone).
    virtual std::optional<std::string> titleForRow(PickerView&, int /*row*/, int /*component*/) {
        return std::nullopt;
    }
    virtual void didSelectRow(PickerView&, int /*row*/, int /*component*/) {}
    virtual std::optional<double> rowHeightForComponent(PickerView&, int /*component*/) {
        return std::nullopt;
    }
    virtual std::optional<double> widthForComponent(PickerView&, int /*component*/) { return std::nullopt; }
};

class PickerView : public View {
public:
    static constexpr double defaultHeight = 216;
    static constexpr double defaultRowHeight = 32;

    PickerView();
    explicit PickerView(const Rect& frame);

    std::weak_ptr<PickerViewDataSource> dataSource;
    std::weak_ptr<PickerViewDelegate> delegate;
    bool showsSelectionIndicator = false;

    int numberOfComponents() const;
    int numberOfRowsInComponent(int component) const;
    void reloadAllComponents();

    void selectRow(int row, int component, bool animated = false);
    // -1 when the component has no rows or does not exist.
    int selectedRowInComponent(int component) const;
    // A user's spin to a row: selects it and tells the delegate.
    void pickRow(int row, int component);

    // What the wheels show (for the renderer and tests).
    std::string titleForRow(int row, int component) const;
    double rowHeightForComponent(int component) const;
    // Explicit width, else an equal share of the bounds.
    double widthForComponent(int component) const;

    // The component whose wheel spans the x coordinate (in bounds), or -1.
    int componentAtX(double x) const;

    Size sizeThatFits(Size size) const override;

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

private:
    void loadIfNeeded() const;
    int clampRow(int row, int component) const;

    mutable bool loaded_ = false;
    mutable std::vector<int> rows_; // per component
    mutable std::vector<int> selected_;
    detail::WheelSpin spin_;
    int spinStartRow_ = -1;
};

} // namespace kit
