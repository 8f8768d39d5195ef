/*
 * Builds the icon, name and optional badge of one module entry as subviews placed by fixed offsets
 * from the entry's width and kHeight.
 */
#include "board/findMainFourNavView.h"

#include "CoreLib/Color+Custom.h"
#include "Entity/ModuleVO.h"
#include "kit/graphics/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "widgets/ImageView+WebCache.h"

namespace pellak {

std::shared_ptr<findMainFourNavView>
findMainFourNavView::returnFindMainFourNavView(const std::shared_ptr<ModuleVO>& module) {
    auto self = sharedAs<findMainFourNavView>();
    // Without a module the entry stays blank but is still returned, so the caller can place it
    // either way.
    if (!module) {
        return self;
    }
    // The frame must have its final width by now, as nothing is laid out again later. Call this
    // once per entry: it adds views and removes none.
    const double w = frame().width();
    auto icon = kit::create<kit::ImageView>(kit::Rect((w - 50) / 2, 10, 50, 50));
    icon->userInteractionEnabled = false;
    WebCache::setImageWithURL(icon, module->ic.value_or(""), nullptr);
    addSubview(icon);
    // The name starts at 91 - 28 = 63, just under the icon, which ends at 10 + 50 = 60.
    auto name = kit::create<kit::Label>(kit::Rect(0, kHeight - 28, w, 28));
    name->setText(module->name.value_or(""));
    name->setTextAlignment(kit::TextAlignment::Center);
    name->setFont(kit::Font::italicSystemFont(14));
    name->setTextColor(Custom::colorWithHexString(kit::Value("666666")));
    addSubview(name);
    if (kit::Value(module->isnew).boolValue()) {
        // The badge ends 2 points short of the right edge: w - 30 + 28.
        auto badge = kit::create<kit::Label>(kit::Rect(w - 30, 15, 28, 15));
        badge->setText(std::string("new"));
        badge->setTextAlignment(kit::TextAlignment::Center);
        badge->setTextColor(Custom::colorWithHexString(kit::Value("f74c30")));
        badge->setFont(kit::Font::systemFont(12));
        badge->setBackgroundColor(kit::Color::whiteColor());
        badge->layer.cornerRadius = 4;
        badge->layer.borderWidth = 1;
        badge->layer.borderColor = Custom::colorWithHexString(kit::Value("f74c30"));
        addSubview(badge);
    }
    return self;
}

} // namespace pellak
