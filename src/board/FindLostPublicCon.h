#pragma once
// FindLostPublicCon: the form that posts a lost notice (something the user lost) or a found one
// (something picked up), or edits one of the user's notices: title (20 characters), phone number,
// date, place (30 characters), a detail of 10 to 100 characters and up to three photos, which are
// optional.

#include "board/BoardPublicForm.h"

#include "kit/foundation/Date.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class DatePicker;
} // namespace kit

namespace pellak {

class FindLostMainCon;
struct FindLostDatailEntity;

class FindLostPublicCon : public BoardPublicForm {
public:
    static constexpr std::size_t kTitleLimit = 20;
    static constexpr std::size_t kPlaceLimit = 30;
    static constexpr std::size_t kMaxPhotos = 3;

    std::shared_ptr<FindLostDatailEntity> entity;
    // 1 a found notice, any other value a lost one.
    int type = 0;
    std::weak_ptr<FindLostMainCon> del;

    // The date field's input: a date-only picker from 2,190 days back up to the moment the form
    // was built; a picked date is shown and sent as "yyyy/MM/dd ".
    std::shared_ptr<kit::DatePicker> datePicker;
    static constexpr double kEarliestDate = 189216000;

    void viewDidLoad() override;
    // The date field's "完成": ends editing; an empty date becomes today's.
    void doneStartAction();
    // Today's date as the form shows and sends it ("yyyy/MM/dd ").
    static std::string todayText();
    static std::string dateText(kit::Date date);

protected:
    void setUpDateField();
    bool editing() const override { return entity != nullptr; }
    std::vector<FieldSpec> fieldSpecs() const override;
    std::size_t maxPhotos() const override { return kMaxPhotos; }
    bool photosRequired() const override { return false; }
    const char* uploadPath() const override { return "rest/lostFound/uploadLostImg"; }
    const char* leaveMessage() const override { return "确认取消发布吗？"; }
    std::optional<std::size_t> limitOf(int tag) const override;
    // The keyboard stays up under the photo sheet.
    bool endsEditingForPhotos() const override { return false; }
    bool validateFields() override;
    void send(const std::vector<std::string>& imageIds, std::function<void(const std::string&)> done,
              std::function<void()> failed) override;
    void published(const std::string& newId) override;
};

} // namespace pellak
