#include "Entity/ClickIOSTransformer.h"

#include "kit/foundation/Text.h"

#include <string>
#include <vector>

namespace pellak {

namespace {

std::string piece(const std::optional<std::string>& field) {
    return field ? *field : "(null)";
}

} // namespace

kit::Data ClickIOSTransformer::transformedValue(const std::shared_ptr<ClickIOSVO>& action) const {
    if (!action) {
        return {};
    }
    const std::string text = piece(action->click_id) + "," + piece(action->type) + "," + piece(action->data) +
                             "," + piece(action->dataId) + "," + piece(action->descriptionC);
    return kit::Data(text.begin(), text.end());
}

std::shared_ptr<ClickIOSVO> ClickIOSTransformer::reverseTransformedValue(const kit::Data& bytes) const {
    const std::string text(bytes.begin(), bytes.end());
    if (!kit::text::isValidUtf8(text)) {
        return nullptr;
    }
    const std::vector<std::string> pieces = kit::text::componentsSeparatedBy(text, ",");
    if (pieces.size() < 5) {
        return nullptr;
    }
    auto action = ClickIOSVO::create();
    action->click_id = pieces[0];
    action->type = pieces[1];
    action->data = pieces[2];
    action->dataId = pieces[3];
    action->descriptionC = pieces[4];
    return action;
}

} // namespace pellak
