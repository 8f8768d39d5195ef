#pragma once
// PickData: one entry of the bottom picker: the text shown and the number sent to the server.
// Registration's identity list and the profile's lists are made of them.

#include "widgets/CustomPickView.h"

#include <memory>
#include <string>

namespace pellak {

class PickData : public PickViewRow {
public:
    std::string strContent_;
    long type = 0;

    std::string strContent() const override { return strContent_; }

    static std::shared_ptr<PickData> create(const std::string& content, long type) {
        auto entry = std::make_shared<PickData>();
        entry->strContent_ = content;
        entry->type = type;
        return entry;
    }
};

} // namespace pellak
