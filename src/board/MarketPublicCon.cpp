/*
 * Gives the shared BoardPublicForm its market side: the fields, the prefill of an edited good, the
 * checks and the request. Category, title, price and phone are reached by the tags 1 to 4, in the
 * order fieldSpecs lists them. entity, datas and the category names have to be set before
 * viewDidLoad, which reads them. validateFields judges the raw text, send turns it into a request,
 * and published reports the outcome to whoever waits for it.
 */
#include "board/MarketPublicCon.h"

#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/MarketEntity.h"
#include "board/BoardCommon.h"
#include "kit/ui/Application.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Market.h"
#include "util/PellakUitlCommon.h"
#include "widgets/YYPlaceholderTextView.h"

#include <algorithm>

namespace pellak {

namespace {

bool publicDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::optional<std::string> normalisedPrice(const std::string& typed) {
    // An empty text and a lone "0" both leave nothing here, so they are sent as no price instead
    // of as an empty one.
    const std::string sent = typed.starts_with('0') ? typed.substr(1) : typed;
    if (sent.empty()) {
        return std::nullopt;
    }
    return sent;
}

std::optional<std::string> priceRefusal(const std::string& typed) {
    if (typed.empty()) {
        return std::nullopt;
    }
    // The number a reader of the leading digits finds ("100000000a" reads as 100000000).
    std::size_t start = typed[0] == '-' || typed[0] == '+' ? 1 : 0;
    std::size_t end = start;
    while (end < typed.size() && typed[end] >= '0' && typed[end] <= '9') {
        ++end;
    }
    // The size is judged before the digits, so "100000000a" is refused as too large, while "12a"
    // passes this test and is refused as not a whole number.
    const std::string digits = typed.substr(start, end - start);
    const auto significant = digits.find_first_not_of('0');
    const bool negative = typed[0] == '-';
    // Leading zeros do not count: "00012345678" has 11 digits, the first significant one at 3, so
    // 8 count and it passes. Zeros alone have no significant digit and pass too. "-123456789"
    // skips this test and fails the next one, because a sign is not a digit.
    if (!negative && significant != std::string::npos && digits.size() - significant > 8) {
        return std::string("价格不能大于99999999，请重新输入");
    }
    if (!publicDigits(typed)) {
        return std::string("价格只能是整数，请重新输入");
    }
    return std::nullopt;
}

void MarketPublicCon::setMyDatasType(const std::vector<std::string>& names) {
    datasType_ = names;
}

std::vector<BoardPublicForm::FieldSpec> MarketPublicCon::fieldSpecs() const {
    return {{"分类", "请选择分类", kit::KeyboardType::Default},
            {"标题", "宝贝标题，最多20个字", kit::KeyboardType::Default},
            {"价格", "整数，可不填", kit::KeyboardType::NumberPad},
            {"电话", "联系电话", kit::KeyboardType::PhonePad}};
}

std::optional<std::size_t> MarketPublicCon::limitOf(int tag) const {
    return tag == 2 ? std::optional<std::size_t>(kTitleLimit) : std::nullopt;
}

void MarketPublicCon::viewDidLoad() {
    // "全部" is a filter choice, not a category of a good.
    if (auto all = std::find_if(datasType_.begin(), datasType_.end(),
                                [](const std::string& name) { return name.rfind("全部", 0) == 0; });
        all != datasType_.end()) {
        datasType_.erase(all);
    }
    // The base call comes before any fieldWithTag, since the lines below write straight into the
    // fields and the text view.
    BoardPublicForm::viewDidLoad();
    if (entity) {
        if (datas && !datas->empty() && entity->type) {
            // The good stores the key of its category; the first map gives the name to show, and
            // send goes the opposite way. If no name is found the field stays empty and
            // validateFields asks for a category.
            if (auto name = PellakUitlCommon::getValueForDic((*datas)[0], *entity->type)) {
                fieldWithTag(1)->setText(*name);
            }
        }
        fieldWithTag(2)->setText(entity->name.value_or(""));
        mainBodyTextView->setText(entity->detail.value_or(""));
        // Called by hand so that the prefilled detail goes through the same handling as a typed
        // one.
        textViewDidChange(*mainBodyTextView);
        if (PellakUitlCommon::trimming(entity->price)) {
            fieldWithTag(3)->setText(entity->price.value_or(""));
        }
        fieldWithTag(4)->setText(entity->tel.value_or(""));
        for (const auto& photo : entity->photos) {
            if (photo) {
                addStoredPhoto(photo->imgPath, photo->idNumber);
            }
        }
    }
    setDefaultPhone(fieldWithTag(4));
    layoutTiles();
}

bool MarketPublicCon::textFieldShouldBeginEditing(kit::TextField& field) {
    if (field.tag == 1) {
        // The category is chosen from the list, never typed.
        chooseCategory();
        return false;
    }
    return true;
}

void MarketPublicCon::chooseCategory() {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
    // The sheet is kept in a member because otherSheetAnswered recognises it by its address.
    categorySheet_ = kit::create<kit::ActionSheet>(
        std::string("选择分类"),
        std::static_pointer_cast<kit::ActionSheetDelegate>(sharedAs<MarketPublicCon>()), std::string("取消"),
        std::nullopt, datasType_);
    categorySheet_->showInView(view());
}

void MarketPublicCon::otherSheetAnswered(kit::ActionSheet& sheet, long index) {
    if (&sheet == categorySheet_.get() && index != sheet.cancelButtonIndex()) {
        if (auto title = sheet.buttonTitleAtIndex(index)) {
            fieldWithTag(1)->setText(*title);
        }
    }
}

bool MarketPublicCon::validateFields() {
    auto self = sharedAs<kit::ViewController>();
    auto refuse = [&](const std::string& text) {
        HUD::showToast(self, text);
        return false;
    };
    if (Formatter::isNullOrEmpty(kit::Value(fieldWithTag(1)->text()))) {
        return refuse("请选择分类");
    }
    if (Formatter::isNullOrEmpty(kit::Value(fieldWithTag(2)->text()))) {
        return refuse("标题不能为空");
    }
    // The only check without a refusal text of its own here; the answer of isPhoneNumber simply
    // stops the form.
    if (!isPhoneNumber(fieldWithTag(4)->text())) {
        return false;
    }
    if (auto refusal = priceRefusal(fieldWithTag(3)->text())) {
        return refuse(*refusal);
    }
    const std::string detail = mainBodyTextView->text();
    // The length counts UTF-16 units: a common Chinese character is 1, an emoji outside the basic
    // plane is 2.
    if (Formatter::isNullOrEmpty(kit::Value(detail)) || board::utf16Length(detail) < 10) {
        return refuse("详细说明不能少于10个字符");
    }
    return true;
}

void MarketPublicCon::send(const std::vector<std::string>& imageIds,
                           std::function<void(const std::string&)> done, std::function<void()> failed) {
    std::optional<std::string> typeKey;
    if (datas && !datas->empty()) {
        typeKey = PellakUitlCommon::getKeyForDic2((*datas)[0], fieldWithTag(1)->text());
    }
    // entity decides between the two uses: its id and 1 for an edit, no id and 0 for a new good.
    // The reason of a failure is dropped, as failed takes no argument.
    PortAPI::publicMarket(*this, entity ? entity->idNumber : std::nullopt, typeKey, entity ? 1 : 0,
                          fieldWithTag(2)->text(), normalisedPrice(fieldWithTag(3)->text()),
                          fieldWithTag(4)->text(), mainBodyTextView->text(), imageIds, std::move(done),
                          [failed](const PortAPI::Failure&) { failed(); });
}

void MarketPublicCon::published(const std::string& newId) {
    // An edit answers through TapBackBlock and ignores newId; only a new good is announced to the
    // list, if that list still exists.
    if (entity) {
        if (TapBackBlock) {
            TapBackBlock();
        }
        return;
    }
    if (auto list = del.lock()) {
        list->updateNewTable(newId);
    }
}

} // namespace pellak
