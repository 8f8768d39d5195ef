/*
 * Sets the background image of the toolbar owned by a screen's navigation controller, so the other
 * screens in that controller get it too.
 */
#include "CoreLib/ViewController+ToolBar.h"

#include "kit/ui/NavigationController.h"
#include "kit/ui/Toolbar.h"

namespace pellak::ToolBar {

void setToolbarBgImage(const std::shared_ptr<kit::ViewController>& controller, const kit::ImagePtr& image) {
    if (!controller) {
        return;
    }
    if (auto navigation = controller->navigationController()) {
        navigation->toolbar()->setBackgroundImage(image);
    }
}

} // namespace pellak::ToolBar
