#pragma once
// FindLostDetailCon: one notice of the lost-and-found board, titled "失物招领": its photos (when
// it has any), a summary with the kind badge, title, times and place and the collect button, the
// publisher with the publisher's organisation, call and message buttons, the description, and the
// comments with paging, replies and the comment input bar. While the notice is open its publisher
// gets a menu to edit it or to mark it returned.

#include "board/BoardDetailCon.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct CommentVO;
struct FindLostDatailEntity;

class FindLostDetailCon : public BoardDetailCon<FindLostDatailEntity> {
public:
    static constexpr const char* kTitle = "失物招领";

    // The notice was marked returned: the board drops it when the user comes back.
    std::function<void()> TapBackBlock4;

    void viewDidLoad() override;

    void initFoundLostDetail() override;
    void rightConfig() override;
    void markReturned();

protected:
    const char* screenTitle() const override { return kTitle; }
    std::int64_t boardModule() const override { return 0; }
    const char* descriptionTitle() const override { return "详细说明"; }
    std::size_t summaryRows() const override { return hasPhotos() ? 4 : 3; }
    double summaryHeight(std::size_t row) override;
    std::shared_ptr<kit::TableViewCell> summaryCell(kit::TableView& table, std::size_t row) override;
    std::size_t collectRow() const override { return hasPhotos() ? 1 : 0; }
    bool offersMenu() const override;
    // The notice shows without waiting for its comments; the failed row retries them.
    void firstCommentsFailed() override;
    bool reportedRemoval() override;

private:
    bool hasPhotos() const;
};

} // namespace pellak
