#pragma once
// Classes of the organisations area that carry no content of their own and that no screen of the
// app opens; they are registered under their names so that a layout or a tap action naming them
// finds them:
//  - OriginizationMoreController: a plain screen that shows the navigation bar each time it comes
//    into view;
//  - OrgDetailShowHeaderController: a plain screen;
//  - OrgDetailConCell: a plain table row.

#include "base/BSViewController.h"
#include "kit/ui/TableViewCell.h"

namespace pellak {

class OriginizationMoreController : public BSViewController {
public:
    void viewWillAppear(bool animated) override;
};

class OrgDetailShowHeaderController : public BSViewController {};

class OrgDetailConCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "OrgDetailConCell";
    OrgDetailConCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}
};

// Registers the two screens in the screen registry and the row as a layout, each under its name.
void registerOrgPlainScreens();

} // namespace pellak
