#pragma once
// KLTileView: the home screen's grid of equal module tiles, laid out row by row and paged
// sideways. A data source supplies the tiles; the grid reports its page count and current page to
// a delegate. In edit mode (a long press on a tile) every tile wobbles, shows its delete button and can be
// dragged to another place, the last one included; moves and removals are reported to the data
// source, which keeps its own list in step. MainCell is the tile.

#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
class LongPressGestureRecognizer;
class PageControl;
class PanGestureRecognizer;
} // namespace kit

namespace pellak {

class KLTileView;
class MainCell;

class KLTileViewDataSource {
public:
    virtual ~KLTileViewDataSource() = default;
    virtual int tileViewNumberOfCells(KLTileView&) = 0;
    virtual std::shared_ptr<MainCell> tileViewCellForIndex(KLTileView&, int index) = 0;
    virtual kit::Size tileViewSizeForCells(KLTileView&) = 0;
    virtual bool tileViewCanEditCellAtIndex(KLTileView&, int) { return true; }
    virtual void tileViewMoveCellAtIndex(KLTileView&, int, int) {}
    virtual void tileViewSeletctType(KLTileView&, const std::string&) {}
    virtual void tileViewDeleteType(KLTileView&, const std::string&) {}
};

class KLTileViewDelegate {
public:
    virtual ~KLTileViewDelegate() = default;
    virtual void changeSuperPageConPoint(int) {}
    virtual void changeSuperPageNum(int) {}
};

class MainCell : public kit::View {
public:
    explicit MainCell(const kit::Rect& frame = {});
    ~MainCell() override;
    void didCreate() override;
    static std::shared_ptr<MainCell> getInstanceWithNib();

    std::shared_ptr<kit::Button> imageButton;
    std::shared_ptr<kit::Button> titleButton;
    std::shared_ptr<kit::Button> contentButton;
    std::shared_ptr<kit::Button> deleteButton;
    std::shared_ptr<kit::Label> myNewLable;
    std::shared_ptr<kit::Label> schoolNumberLable;
    std::shared_ptr<kit::View> tapView;
    std::string type;
    std::string iconURL;
    std::weak_ptr<KLTileView> delegate;

    int state() const { return state_; }
    // 0 at rest; anything else edits: the delete button shows, the content button is off and the
    // tile wobbles.
    void setState(int state);
    void beginWobble();
    void endWobble();
    void setCellWithImage(const std::optional<std::string>& imageURL, const std::optional<std::string>& name,
                          const std::optional<std::string>& type);
    void addBoder(const kit::Color& color, double width);
    void layoutSubviews() override;
    // The confirmed delete (the alert's "确认").
    void clickDeleteButton();

private:
    int state_ = 0;
    // Bumped by each wobble start and end, so a late step of an earlier one does nothing.
    unsigned wobble_ = 0;
    std::shared_ptr<kit::LongPressGestureRecognizer> longPress_;
};

class KLTileView : public kit::View, public kit::ScrollViewDelegate {
public:
    explicit KLTileView(const kit::Rect& frame = {});
    void didCreate() override;

    std::weak_ptr<KLTileViewDataSource> dataSource;
    std::weak_ptr<KLTileViewDelegate> delegate;
    std::vector<std::shared_ptr<MainCell>> cells;
    std::shared_ptr<kit::ScrollView> scroller;
    std::shared_ptr<kit::PageControl> pageControl;
    kit::Size cellSize;
    int columnCount = 0;
    int rowCount = 0;
    int page = 0;
    int activeCellIndex = -1;
    bool editing = false;

    void reloadData();
    void setFrame(const kit::Rect& frame) override;
    void updateLayout(bool animated = false);
    void setEditing(bool editing);
    // A tile's long press: edit mode.
    void longPressAction();
    // The page dots follow the scroller.
    void scrollViewDidScroll();
    void scrollViewDidScroll(kit::ScrollView&) override { scrollViewDidScroll(); }

    // Hit testing in the scroller's content: the tile index under a point (-1 on an empty grid).
    int indexAtPoint(const kit::Point& point);
    // Dragging, in the scroller's content coordinates; only in edit mode.
    void beginDrag(const kit::Point& point);
    void dragTo(const kit::Point& point);
    void endDrag();
    void moveCellToIndex(int index);
    void tileViewItemRemove(const std::shared_ptr<MainCell>& cell);

private:
    int section_ = 0;
    kit::Size touchOffset_;
    std::shared_ptr<kit::PanGestureRecognizer> dragGr_;
};

} // namespace pellak
