/*
 * Builds a JSON reply from nothing but a count, so the same count gives the same text each time,
 * and lays records out in pairs on a table. The two halves meet only in the goods vector: the
 * reply is not parsed here, and the screen reads whatever records that vector holds. The table
 * asks the screen for a row count and then for cells, and both answers rest on the same pairing of
 * two records to a row.
 */
#pragma once
// The market's list as the benchmarks use it: the list reply as the server sends it, and the goods
// list screen (two goods a row) that shows the records made from it.

#include "Entity/MarketEntity.h"
#include "board/MarketMainCell.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace pellak::bench {

// The market list reply of `count` goods, each with three photos and its seller.
inline std::string makeMarketReply(int count) {
    std::string text = R"({"result":1,"message":"成功","commodityDTO":[)";
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            text += ',';
        }
        const std::string n = std::to_string(i);
        text += R"({"id":)" + std::to_string(50000 + i) + R"(,"name":"二手自行车九成新，价格可议)" + n +
                R"(","price":"128","listImg":"http://img.example.invalid/goods/)" + n +
                R"(/list.jpg","imgDTOList":[)";
        // Photo ids run on from one item to the next without overlap: item 2 gets 6, 7 and 8.
        for (int p = 0; p < 3; ++p) {
            text += std::string(p ? "," : "") + R"({"id":)" + std::to_string(i * 3 + p) +
                    R"(,"imgPath":"http://img.example.invalid/goods/)" + n + "/" + std::to_string(p) +
                    R"(.jpg"})";
        }
        // Only every fourth item from 4 on has a non-zero collectId (4, 8, 12), since item 0
        // yields 0 either way.
        text += R"(],"collectId":)" + std::to_string(i % 4 == 0 ? i : 0) + R"(,"userDTO":{"id":)" +
                std::to_string(100000 + i) + R"(,"name":"同学)" + n +
                R"(","headImgPath":"http://img.example.invalid/head/)" + n +
                R"(.jpg","year":"2023","organization":"学生会","sex":"1"},)"
                R"("gmtCreate":"2026-12-01 08:30:00","status":"在售","recommend":false,"seeNumber":")" +
                std::to_string(i * 7) +
                R"(","schoolId":"10","type":"2","detail":"在校内使用一年，车况良好，有意者私信联系。",)"
                R"("tel":"13800000000","location":"东区食堂门口","gmtModified":null,"commentNumber":3})";
    }
    text += "]}";
    return text;
}

class GoodsList : public kit::ViewController, public kit::TableViewDataSource, public kit::TableViewDelegate {
public:
    // In display order: records 2r and 2r + 1 share row r.
    std::vector<std::shared_ptr<MarketEntity>> goods;
    // Null until loadView has run.
    std::shared_ptr<kit::TableView> table;

    void loadView() override {
        table = kit::create<kit::TableView>(kit::Screen::main().bounds());
        table->setRowHeight(MarketMainCell::kRowHeight);
        table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(sharedAs<GoodsList>()));
        table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(sharedAs<GoodsList>()));
        setView(table);
    }
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override {
        // Rounds up so that an odd last record still gets a row: 5 goods make 3 rows, none make 0.
        return (goods.size() + 1) / 2;
    }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& path) override {
        // Null when there is no cell to reuse or it is of another type; both cases end in a new
        // cell.
        auto cell = std::dynamic_pointer_cast<MarketMainCell>(
            tableView.dequeueReusableCellWithIdentifier(MarketMainCell::kIdentifier));
        if (!cell) {
            cell = kit::create<MarketMainCell>();
        }
        const std::size_t left = path.row * 2;
        // A reused cell is filled again like a new one, so both sides are passed each time. With 5
        // goods, row 2 has record 4 on the left and a null right side, though index 5 is still
        // passed.
        cell->fill(static_cast<long>(left), goods[left], static_cast<long>(left + 1),
                   left + 1 < goods.size() ? goods[left + 1] : nullptr);
        return cell;
    }
};

} // namespace pellak::bench
