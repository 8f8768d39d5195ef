/*
 * Builds bare table cells from a variant index, which ends up both in the reuse identifier and in
 * index_. The index is not checked against a range, and the weak outlets stay empty until a screen
 * sets them.
 */
#include "widgets/FindLostDetailCell.h"

#include "kit/foundation/Format.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace pellak {

std::string FindLostDetailCell::identifierOf(int index) {
    return kit::format("FindLostDetailCell%d", index);
}

// identifierOf is static, so it can be called here before the object exists. Index 5 gives
// "FindLostDetailCell5", the string a table must use to dequeue it.
FindLostDetailCell::FindLostDetailCell(int index)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, identifierOf(index)), index_(index) {}

std::shared_ptr<FindLostDetailCell> FindLostDetailCell::variant(int index) {
    auto cell = kit::create<FindLostDetailCell>(index);
    cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    return cell;
}

std::string SchoolActivityDatailCell::identifierOf(int index) {
    return kit::format("SchoolActivityDatailCell%d", index);
}

SchoolActivityDatailCell::SchoolActivityDatailCell(int index)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, identifierOf(index)), index_(index) {}

std::shared_ptr<SchoolActivityDatailCell> SchoolActivityDatailCell::variant(int index) {
    auto cell = kit::create<SchoolActivityDatailCell>(index);
    cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    return cell;
}

} // namespace pellak
