#pragma once
// MarketDetailCon: one good of the market, titled "宝贝详情": its photos, name, view count and
// price with the collect button, the seller with call and message buttons, the description, and
// the comments with paging, replies and the comment input bar. The seller of a good on sale gets
// a menu to edit it, take it off sale or mark it sold.

#include "board/BoardDetailCon.h"
#include "board/MarketLists.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct CommentVO;
struct MarketDatailEntity;

class MarketDetailCon : public BoardDetailCon<MarketDatailEntity> {
public:
    static constexpr const char* kTitle = "宝贝详情";

    std::shared_ptr<MarketFilterMaps> datasDic;
    std::vector<std::string> datasType;

    void viewDidLoad() override;

    void initData();
    void initFoundLostDetail() override;
    void rightConfig() override;
    void changeStatus(long index);

protected:
    const char* screenTitle() const override { return kTitle; }
    std::int64_t boardModule() const override { return 1; }
    const char* descriptionTitle() const override { return "宝贝描述"; }
    std::size_t summaryRows() const override { return 4; }
    double summaryHeight(std::size_t row) override;
    std::shared_ptr<kit::TableViewCell> summaryCell(kit::TableView& table, std::size_t row) override;
    std::size_t collectRow() const override { return 1; }
    bool offersMenu() const override;
    // Calling a seller needs a bound school-records account.
    bool mayCall() override;
    void recordShown() override;
    void retryAfterFailure() override;
    void prepareForCaller() override;
};

} // namespace pellak
