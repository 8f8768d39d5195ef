#pragma once
// The member grid of a club's information tab (InfoSecondCell): the officers first, then the
// members, five tiles to a line. The club's officers switch it to edit mode ("编辑", back with
// "保存"), where each tile has a position button and a delete button; in normal mode a tile's
// picture opens the member's card. The grid sends nothing itself: every change goes through its
// delegate when it is made, so "保存" only leaves edit mode.
//
// Rights come from the role in the grid's own club record: outsiders and members see neither
// button; "1", "2" and "-1" edit. Positions are changed by "-1" on every tile and by "1" on every
// tile but its own officer tile; "2" changes no positions.

#include "kit/foundation/Value.h"
#include "kit/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

struct OrgDetailVCModel;
struct OrgDetailInfoTopLevelModel;
struct OrgDetailInfoNormalLevelModel;
class CollectionEditCell;

inline constexpr const char* kOrgInfoSaved = "保存成功";

class CollectionNormalCellDelegate {
public:
    virtual ~CollectionNormalCellDelegate() = default;
    virtual void headerPicClicked(const std::string& userId, const std::string& header,
                                  const std::string& name, const std::string& sex) = 0;
};

class CollectionEditCellDelegate {
public:
    virtual ~CollectionEditCellDelegate() = default;
    virtual void levelBtnAction(CollectionEditCell& tile, const kit::Value& positions) = 0;
    virtual void deleteBtnAction(CollectionEditCell& tile) = 0;
};

// A member's tile in normal mode: round picture, name, position.
class CollectionNormalCell : public kit::View {
public:
    static constexpr const char* kReuseId = "collectionCellId";
    void didCreate() override;
    void layoutSubviews() override;
    // 1 officer tile (reads `topModel`), 2 member tile (reads `normalModel`).
    int cellType = 2;
    const std::shared_ptr<OrgDetailInfoTopLevelModel>& topModel() const { return topModel_; }
    const std::shared_ptr<OrgDetailInfoNormalLevelModel>& normalModel() const { return normalModel_; }
    void setTopModel(const std::shared_ptr<OrgDetailInfoTopLevelModel>& record);
    void setNormalModel(const std::shared_ptr<OrgDetailInfoNormalLevelModel>& record);
    // The tile's member, whichever record it reads.
    std::string userId() const;
    std::string userName() const;
    // The member's record as the reply had it.
    kit::Value memberInfo() const;
    std::weak_ptr<CollectionNormalCellDelegate> delegate;

    std::shared_ptr<kit::ImageView> headerImage;
    std::shared_ptr<kit::Button> levelBtn;
    std::shared_ptr<kit::Label> nameLabel;

protected:
    void fill(const std::optional<std::string>& header, const std::optional<std::string>& name,
              const std::optional<std::string>& position);
    std::shared_ptr<OrgDetailInfoTopLevelModel> topModel_;
    std::shared_ptr<OrgDetailInfoNormalLevelModel> normalModel_;
};

// A member's tile in edit mode: the position button and the delete button.
class CollectionEditCell : public CollectionNormalCell {
public:
    static constexpr const char* kEditReuseId = "collectionEditCellId";
    void didCreate() override;
    void layoutSubviews() override;
    // The club's positions, handed back with the position button.
    kit::Value positionModel;
    std::weak_ptr<CollectionEditCellDelegate> editDelegate;
    std::shared_ptr<kit::Button> deleteBtn;
};

class InfoSecondCellDelegate {
public:
    virtual ~InfoSecondCellDelegate() = default;
    virtual void choseLevelBtnAction(CollectionEditCell& tile, const kit::Value& positions) = 0;
    virtual void deletePersonBtnAction(CollectionEditCell& tile) = 0;
    virtual void headerClicked(const std::string& userId, const std::string& header, const std::string& name,
                               const std::string& sex) = 0;
};

class InfoSecondCell : public kit::TableViewCell,
                       public CollectionNormalCellDelegate,
                       public CollectionEditCellDelegate {
public:
    static constexpr const char* kReuseId = "DetailInfoSecondCellId";
    InfoSecondCell();
    void didCreate() override;
    void layoutSubviews() override;

    // 1 normal mode, 2 edit mode.
    int cellType = 1;
    std::vector<std::shared_ptr<OrgDetailInfoTopLevelModel>> topModel;
    const std::vector<std::shared_ptr<OrgDetailInfoNormalLevelModel>>& normalModel() const {
        return normalModel_;
    }
    // Stores the members and lays the grid out again.
    void setNormalModel(std::vector<std::shared_ptr<OrgDetailInfoNormalLevelModel>> members);
    kit::Value positionModel;
    const std::shared_ptr<OrgDetailVCModel>& orgModel() const { return orgModel_; }
    // Stores the club and applies its rights to the buttons.
    void setOrgModel(const std::shared_ptr<OrgDetailVCModel>& record);
    std::weak_ptr<InfoSecondCellDelegate> delegate;

    void editButtonClicked();
    void saveButtonClicked();
    void reloadData();
    // The tiles shown, officers first.
    const std::vector<std::shared_ptr<CollectionNormalCell>>& tiles() const { return tiles_; }
    // The height the grid needs at a width.
    static double heightFor(std::size_t officers, std::size_t members, double width);

    void headerPicClicked(const std::string& userId, const std::string& header, const std::string& name,
                          const std::string& sex) override;
    void levelBtnAction(CollectionEditCell& tile, const kit::Value& positions) override;
    void deleteBtnAction(CollectionEditCell& tile) override;

    std::shared_ptr<kit::Label> titleLabel;
    std::shared_ptr<kit::Button> editButton;
    std::shared_ptr<kit::Button> saveButton;
    std::shared_ptr<kit::View> groupMemLine;

private:
    void applyButtonRule();
    std::vector<std::shared_ptr<OrgDetailInfoNormalLevelModel>> normalModel_;
    std::shared_ptr<OrgDetailVCModel> orgModel_;
    std::vector<std::shared_ptr<kit::View>> headings_;
    std::vector<std::shared_ptr<CollectionNormalCell>> tiles_;
};

} // namespace pellak
