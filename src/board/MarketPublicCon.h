#pragma once
// MarketPublicCon: the form that puts a good on the market or edits one of the user's own goods:
// category, title (20 characters), price (a whole number up to 99999999), phone number, a detail
// of 10 to 100 characters and one to five photos.

#include "board/BoardPublicForm.h"
#include "board/MarketLists.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct MarketDatailEntity;

// The price as sent: one leading "0" taken off ("007" goes as "07"); nothing for none, and a
// price of "0" is no price.
std::optional<std::string> normalisedPrice(const std::string& typed);
// The first refusal of a price as typed, nothing when it passes (an empty price passes).
std::optional<std::string> priceRefusal(const std::string& typed);

class MarketPublicCon : public BoardPublicForm {
public:
    static constexpr std::size_t kTitleLimit = 20;
    static constexpr std::size_t kMaxPhotos = 5;

    std::shared_ptr<MarketDatailEntity> entity;
    std::weak_ptr<MarketMainCon> del;
    std::shared_ptr<MarketFilterMaps> datas;
    void setMyDatasType(const std::vector<std::string>& names);
    const std::vector<std::string>& datasType() const { return datasType_; }

    void viewDidLoad() override;
    bool textFieldShouldBeginEditing(kit::TextField& field) override;

protected:
    bool editing() const override { return entity != nullptr; }
    std::vector<FieldSpec> fieldSpecs() const override;
    std::size_t maxPhotos() const override { return kMaxPhotos; }
    bool photosRequired() const override { return true; }
    const char* uploadPath() const override { return "rest/schoolMarket/upload"; }
    const char* leaveMessage() const override { return "确认放弃当前填写的商品信息吗？"; }
    std::optional<std::size_t> limitOf(int tag) const override;
    bool validateFields() override;
    void send(const std::vector<std::string>& imageIds, std::function<void(const std::string&)> done,
              std::function<void()> failed) override;
    void published(const std::string& newId) override;
    void otherSheetAnswered(kit::ActionSheet& sheet, long index) override;

private:
    void chooseCategory();
    std::vector<std::string> datasType_;
    std::shared_ptr<kit::ActionSheet> categorySheet_;
};

} // namespace pellak
