#include "activity/RestActivityList.h"

#include "kit/ui/Application.h"
#include "kit/ui/Window.h"

namespace pellak {

void restEndEditing() {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

kit::Value restRow(const std::shared_ptr<SchoolActivityEntity>& entity) {
    return kit::Value(
        kit::Dictionary{{"id", kit::Value(entity->idNumber.value_or(""))}, {"entity", kit::Value(entity)}});
}

std::shared_ptr<SchoolActivityEntity> restEntity(const kit::Value& row) {
    return row["entity"].objectAs<SchoolActivityEntity>();
}

std::vector<std::shared_ptr<SchoolActivityEntity>> restEntities(const std::vector<kit::Value>& rows) {
    std::vector<std::shared_ptr<SchoolActivityEntity>> entities;
    for (const auto& row : rows) {
        if (auto entity = restEntity(row)) {
            entities.push_back(entity);
        }
    }
    return entities;
}

std::optional<std::string> restParam(const kit::Value& params, const char* key) {
    const kit::Value value = params[key];
    return value.isText() ? std::optional<std::string>(value.stringValue()) : std::nullopt;
}

} // namespace pellak
