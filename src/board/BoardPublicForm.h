#pragma once
// BoardPublicForm: what the market's and the lost-and-found board's publishing forms share: four
// text fields and a detail of 10 to 100 characters with its counter, photo tiles uploaded as soon
// as they are chosen, one after the other, the picture viewer that removes a photo, the leaving
// question, and "发布" (or "保存" when editing) that checks the form and sends it with the ids of
// the uploaded photos, once every tile shown has its photo. A tile whose upload failed offers retry
// and delete and holds no other upload up.

#include "base/BSViewController.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "widgets/PWMainView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
class ScrollView;
} // namespace kit

namespace pellak {

class PhotoChooseTool;
class YYPlaceholderTextView;

class BoardPublicForm : public BSViewController,
                        public kit::TextFieldDelegate,
                        public kit::TextViewDelegate,
                        public kit::ActionSheetDelegate,
                        public UploadUpdateTableDelegate {
public:
    static constexpr std::size_t kDetailLimit = 100;
    static constexpr int kTileTagBase = 101010;

    std::string titleText;
    std::function<void()> TapBackBlock;

    // The inputs by tag (1 to 4) and the detail (tag 5), and the photo tiles.
    std::vector<std::shared_ptr<kit::TextField>> fields;
    std::shared_ptr<YYPlaceholderTextView> mainBodyTextView;
    std::shared_ptr<kit::Label> surplusLabel;
    std::shared_ptr<kit::Button> uploadImagButton;
    std::vector<std::shared_ptr<PWMainView>> upLoadViewList;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The field with the tag (1 to 4).
    std::shared_ptr<kit::TextField> fieldWithTag(int tag) const;
    void selectImag();
    void addPictures(const std::vector<kit::ImagePtr>& pictures);
    void addStoredPhoto(const std::optional<std::string>& url, const std::optional<std::string>& photoId);
    void showMaxImage(long index);
    void removeTile(const std::shared_ptr<PWMainView>& tile);
    void submit();
    void leaveForm();
    // Lays the tiles out and starts the next upload when none runs.
    void layoutTiles();

    void uploadUpdateTable() override;
    bool shouldChangeCharactersInRange(kit::TextField& field, kit::Range range,
                                       const std::string& replacement) override;
    bool textFieldShouldReturn(kit::TextField&) override;
    bool shouldChangeTextInRange(kit::TextView& view, kit::Range range,
                                 const std::string& replacement) override;
    void textViewDidChange(kit::TextView& view) override;
    void clickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex) override;

protected:
    struct FieldSpec {
        const char* label;
        const char* placeholder;
        kit::KeyboardType keyboard;
    };
    // What each form decides.
    virtual bool editing() const = 0;
    virtual std::vector<FieldSpec> fieldSpecs() const = 0;
    virtual std::size_t maxPhotos() const = 0;
    virtual bool photosRequired() const = 0;
    virtual const char* uploadPath() const = 0;
    virtual const char* leaveMessage() const = 0;
    // The typing limit of a field (none: unlimited).
    virtual std::optional<std::size_t> limitOf(int) const { return std::nullopt; }
    // Whether the photo button puts the keyboard away before its sheet.
    virtual bool endsEditingForPhotos() const { return true; }
    // The checks of the fields; false when one refused (its toast shown).
    virtual bool validateFields() = 0;
    // Sends the form with the photo ids; the blocks end the sending.
    virtual void send(const std::vector<std::string>& imageIds, std::function<void(const std::string&)> done,
                      std::function<void()> failed) = 0;
    // After the dismissal of a successful send.
    virtual void published(const std::string& newId) = 0;
    // Another sheet of the form answered (the category list of the market).
    virtual void otherSheetAnswered(kit::ActionSheet&, long) {}
    std::shared_ptr<kit::View> card;
    std::shared_ptr<kit::Label> captionOf(int tag) const;

private:
    void buildForm();
    void watchUploads();
    std::shared_ptr<kit::ScrollView> form_;
    std::vector<std::shared_ptr<kit::Label>> captions_;
    std::shared_ptr<PhotoChooseTool> photoTool_;
    std::shared_ptr<kit::ActionSheet> sourceSheet_;
    std::shared_ptr<kit::ActionSheet> tileSheet_;
    std::weak_ptr<PWMainView> tileInQuestion_;
    bool watching_ = false;
    bool sending_ = false;
};

} // namespace pellak
