#pragma once
// The older likers screen, PraiseController, and its row, PariseCell: "有N人觉得很赞" beside the
// back arrow over a table of one row per person, each row a round head. It loads nothing and
// nothing in the app opens it; the likers list of a post is ThumbListViewController.

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class Button;
class Label;
} // namespace kit

namespace pellak {

struct CircleUserVO;

class PariseCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "PariseCell";
    PariseCell();
    void didCreate() override;
    // These fill nothing.
    void setCell() {}
    void clickHeadButton() {}
    void awakeFromNib() {}

    std::shared_ptr<kit::Button> headButton;
    std::shared_ptr<kit::Label> nameLable;
    std::shared_ptr<kit::Label> timeLable;
};

class PraiseController : public BSViewController,
                         public kit::TableViewDataSource,
                         public kit::TableViewDelegate {
public:
    static constexpr const char* kCountFormat = "有%ld人觉得很赞";

    std::int64_t number = 0;
    std::optional<std::vector<std::shared_ptr<CircleUserVO>>> peopleArray;
    std::shared_ptr<kit::TableView> tableview;

    void viewDidLoad() override;

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override {
        return peopleArray ? peopleArray->size() : 0;
    }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
};

} // namespace pellak
