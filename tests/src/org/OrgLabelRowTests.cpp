// The application label row with a recording host: what it reports on each tap, and that the host
// hears of a tap before the row's flag changes.

#include "org/OrgCommon.h"
#include "org/OrgDetailApplyLabelChoseController.h"
#include "org/OrgModels.h"

#include "kit/testing/Fixture.h"
#include "kit/ui/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellak {
namespace {

// Keeps each report of the row as a line of text, in the order the calls came. The row's flag is
// read inside the callback, so the text shows whether the flag had changed by then: "was out" on a
// "lit" report means the host ran before the flip.
struct Host : LabelChoseCellDelegate {
    void labelBtnChoseAction(LabelChoseCell& cell) override { heard.push_back(said("lit", cell)); }
    void labelBtnUnChoseAction(LabelChoseCell& cell) override { heard.push_back(said("out", cell)); }
    // Goes through the row's label model without a null check, so a row needs its label before it
    // is tapped. A label with no id gives an empty id in the text.
    static std::string said(const char* what, LabelChoseCell& cell) {
        return std::string(what) + " " + cell.labelModel()->labelId.value_or("") +
               (cell.isLabelBtnClicked ? " (was lit)" : " (was out)");
    }
    std::vector<std::string> heard;
};

class OrgLabelRow : public kit::testing::Test {};

TEST_F(OrgLabelRow, ATapTellsTheHostFirstAndTwoTapsEndGrey) {
    auto host = std::make_shared<Host>();
    auto row = kit::create<LabelChoseCell>(kit::TableViewCellStyle::Default, "LabelCellId");
    auto label = OrgDetailApplyLabelModel::create();
    label->labelId = std::string("607");
    label->name = std::string("有表演经验");
    row->setLabelModel(label, false);
    row->delegate = host;
    EXPECT_EQ(row->labelBtn->currentTitle().value_or(""), "有表演经验");
    EXPECT_EQ(row->labelBtn->layer.borderColor, orgHex("#959595"));
    row->labelBtnClicked();
    EXPECT_TRUE(row->isLabelBtnClicked);
    EXPECT_EQ(row->labelBtn->layer.borderColor, orgHex("#32CBBA"));
    EXPECT_EQ(row->labelBtn->currentTitleColor(), orgHex("#32CBBA"));
    row->labelBtnClicked();
    EXPECT_FALSE(row->isLabelBtnClicked);
    EXPECT_EQ(row->labelBtn->layer.borderColor, orgHex("#959595"));
    // Comparing the whole list checks count and order as well as wording: one report for each tap,
    // with the flag still false at the first and still true at the second.
    EXPECT_EQ(host->heard, (std::vector<std::string>{"lit 607 (was out)", "out 607 (was lit)"}));
}

} // namespace
} // namespace pellak
