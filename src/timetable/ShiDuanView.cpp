#include "timetable/ShiDuanView.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "util/PellakUitlCommon.h"

#include <algorithm>
#include <cmath>

namespace pellak {

namespace {
kit::Color spareHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}
} // namespace

// ---- ShiDuanView -------------------------------------------------------------------------------

ShiDuanView::~ShiDuanView() {
    if (panel_) {
        panel_->removeFromSuperview();
    }
}

void ShiDuanView::didCreate() {
    kit::View::didCreate();
    const double w = kit::Screen::main().bounds().width();
    rowHeight = std::floor(frame().height() / 3);
    const double h = rowHeight;
    const char* titles[] = {"上课周数", "节数", "教室"};
    std::shared_ptr<kit::TextField>* fields[] = {&weekSelectTextField, &jieshuSelectTextField,
                                                 &jisoshiTextField};
    for (int r = 0; r < 3; ++r) {
        auto row = kit::create<kit::View>(kit::Rect(0, r * h, w, h));
        row->setBackgroundColor(kit::Color::whiteColor());
        PellakUitlCommon::setFlat(row, 0, spareHex("E3E1E2"), 0.6);
        auto title = kit::create<kit::Label>(kit::Rect(8, 0, w / 4, h));
        title->setText(std::string(titles[r]));
        title->setFont(kit::Font::systemFont(17));
        title->setBackgroundColor(kit::Color::clearColor());
        row->addSubview(title);
        auto field = kit::create<kit::TextField>(kit::Rect(0.3 * w, 0, 0.55 * w, h));
        field->tag = 10004 + r;
        if (r == 1) {
            field->setPlaceholder(std::string("点击选择"));
        } else if (r == 2) {
            field->setPlaceholder(std::string("未选择"));
        }
        row->addSubview(field);
        *fields[r] = field;
        if (r < 2) {
            auto arrow = kit::create<kit::ImageView>(kit::Rect(w - 32, (h - 22) / 2, 12, 22));
            arrow->setImage(kit::Image::named("checkGay"));
            row->addSubview(arrow);
            // The whole row opens its picker.
            auto cover = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, w, h));
            cover->setBackgroundColor(kit::Color::clearColor());
            cover->tag = r == 0 ? -2 : -1;
            cover->addTarget(
                kit::ControlEventTouchUpInside,
                kit::weakly(sharedAs<ShiDuanView>(), [](ShiDuanView& self, kit::Control& control) {
                    self.clickBtnFiled(control.tag);
                }));
            row->addSubview(cover);
        }
        addSubview(row);
    }
    weekPicker = kit::create<WeekSelectView>(kit::Rect(0, 0, w, 320));
    weekPicker->tag = 10001;
    weekPicker->delegate = std::static_pointer_cast<WeekSelectViewDelegate>(sharedAs<ShiDuanView>());
    periodPicker = kit::create<kit::PickerView>(kit::Rect(0, 0, w, 320));
    periodPicker->tag = 10002;
    periodPicker->dataSource = std::static_pointer_cast<kit::PickerViewDataSource>(sharedAs<ShiDuanView>());
    periodPicker->delegate = std::static_pointer_cast<kit::PickerViewDelegate>(sharedAs<ShiDuanView>());
    weekSelectTextField->setInputView(weekPicker);
    weekSelectTextField->setInputAccessoryView(weekSelectToolBar(kWeekBar));
    jieshuSelectTextField->setInputView(periodPicker);
    jieshuSelectTextField->setInputAccessoryView(weekSelectToolBar(kPeriodBar));
    initdata();
    for (int component = 0; component < 3; ++component) {
        periodPicker->selectRow(0, component);
    }
    setBackgroundColor(kit::Color::clearColor());
}

void ShiDuanView::initdata() {
    dataArrayXinQiShu.clear();
    dataArrayJieShuYi.clear();
    dataArrayJieShuEr.clear();
    for (int day = 1; day <= 7; ++day) {
        dataArrayXinQiShu.push_back(kit::format("%d", day));
    }
    for (int period = 1; period <= 15; ++period) {
        dataArrayJieShuYi.push_back(kit::format("%d", period));
        dataArrayJieShuEr.push_back(kit::format("%d", period));
    }
    strXinQi.clear();
    strJieShuYi.clear();
    strJieShuEr.clear();
}

std::shared_ptr<kit::View> ShiDuanView::weekSelectToolBar(int tag) {
    const double w = kit::Screen::main().bounds().width();
    auto bar = kit::create<kit::View>(kit::Rect(0, 0, w, 40));
    bar->setBackgroundColor(spareHex("F7F7F7"));
    auto done = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(w - 50, 0, 40, 40));
    done->setTitle(std::string("完成"));
    done->titleLabel()->setFont(kit::Font::systemFont(13));
    done->setTitleColor(kit::Color::blackColor());
    done->tag = tag;
    done->addTarget(kit::ControlEventTouchUpInside,
                    kit::weakly(sharedAs<ShiDuanView>(), [](ShiDuanView& self, kit::Control& control) {
                        self.hideKeyBoard(control.tag);
                    }));
    bar->addSubview(done);
    return bar;
}

void ShiDuanView::clickBtnFiled(int tag) {
    if (tag == -2) {
        showPanel(kWeekBar);
    } else if (tag == -1) {
        showPanel(kPeriodBar);
    }
}

void ShiDuanView::showPanel(int tag) {
    closePanel();
    auto window = kit::Application::shared().keyWindow();
    if (!window) {
        return;
    }
    window->endEditing(true);
    std::shared_ptr<kit::View> picker = tag == kWeekBar ? std::static_pointer_cast<kit::View>(weekPicker)
                                                        : std::static_pointer_cast<kit::View>(periodPicker);
    const auto bounds = window->bounds();
    const double pickerHeight = std::min(picker->frame().height(), bounds.height() - 40);
    panel_ = kit::create<kit::View>(
        kit::Rect(0, bounds.height() - 40 - pickerHeight, bounds.width(), 40 + pickerHeight));
    panel_->setBackgroundColor(kit::Color::whiteColor());
    panel_->addSubview(weekSelectToolBar(tag));
    picker->setFrame(kit::Rect(0, 40, bounds.width(), pickerHeight));
    panel_->addSubview(picker);
    // Escape closes the picker and its bar, keeping what was chosen before; only 完成 takes the
    // new choice.
    kit::markOverlay(*panel_, kit::weakly(sharedAs<ShiDuanView>(), &ShiDuanView::closePanel));
    window->addSubview(panel_);
}

void ShiDuanView::closePanel() {
    if (panel_) {
        panel_->removeFromSuperview();
        panel_.reset();
    }
}

void ShiDuanView::hideKeyBoard(int tag) {
    auto listener = delegate.lock();
    if (tag == kWeekBar) {
        closePanel();
        weekSelectTextField->resignFirstResponder();
        selectedButtonArr.clear();
        for (const auto& week : weekPicker->selectedWeeks()) { // walked by tag: ascending
            selectedButtonArr.push_back(kit::Value(week).intValue());
        }
        if (listener) {
            listener->saveWeekSelecedResult(selectedButtonArr);
        }
    } else if (tag == kPeriodBar) {
        closePanel();
        jieshuSelectTextField->resignFirstResponder();
        if (listener) {
            listener->saveTimeSlelectResult({strXinQi, strJieShuYi, strJieShuEr});
        }
    }
}

int ShiDuanView::numberOfRowsInComponent(kit::PickerView&, int component) {
    return static_cast<int>(component == 0   ? dataArrayXinQiShu.size()
                            : component == 1 ? dataArrayJieShuYi.size()
                                             : dataArrayJieShuEr.size());
}

std::optional<std::string> ShiDuanView::titleForRow(kit::PickerView&, int row, int component) {
    const auto& titles = component == 0   ? dataArrayXinQiShu
                         : component == 1 ? dataArrayJieShuYi
                                          : dataArrayJieShuEr;
    return row >= 0 && static_cast<std::size_t>(row) < titles.size() ? std::optional(titles[row])
                                                                     : std::nullopt;
}

void ShiDuanView::didSelectRow(kit::PickerView& picker, int row, int component) {
    const std::string title = titleForRow(picker, row, component).value_or("");
    (component == 0 ? strXinQi : component == 1 ? strJieShuYi : strJieShuEr) = title;
    currentSelectIndex = {row, component};
    currentSelectString =
        kit::format("星期%@ %@-%@节", kit::Value(strXinQi), kit::Value(strJieShuYi), kit::Value(strJieShuEr));
    jieshuSelectTextField->setText(currentSelectString);
}

// ---- CourseCommentView -------------------------------------------------------------------------

std::shared_ptr<CourseCommentView> CourseCommentView::make(const kit::Rect& frame,
                                                           const std::vector<std::string>& titles) {
    auto view = kit::create<CourseCommentView>(frame);
    if (!titles.empty()) {
        view->titleArr = titles;
        view->initView();
    }
    return view;
}

void CourseCommentView::didCreate() {
    kit::View::didCreate();
    const auto given = frame();
    setFrame(kit::Rect(given.x(), given.y(), kit::Screen::main().bounds().width(), given.height()));
    titleArr = {"难易程度：", "兴趣程度：", "教学水平：", "教学态度："};
    initView();
}

void CourseCommentView::initView() {
    const auto children = subviews(); // removing changes the list
    for (const auto& child : children) {
        child->removeFromSuperview();
    }
    bars.clear();
    const double w = kit::Screen::main().bounds().width();
    cellHeight = frame().height() / static_cast<double>(titleArr.size() + 1);
    const double c = cellHeight;
    auto hint = kit::create<kit::Label>(kit::Rect(0, 0, w, c));
    hint->setText(std::string(kHint));
    hint->setFont(kit::Font::systemFont(15));
    hint->setTextColor(kit::Color::lightGrayColor());
    hint->setTextAlignment(kit::TextAlignment::Center);
    addSubview(hint);
    for (std::size_t i = 0; i < titleArr.size(); ++i) {
        auto line = kit::create<kit::View>(kit::Rect(0, c * static_cast<double>(i + 1), w, c));
        auto title = kit::create<kit::Label>(kit::Rect(15, 0, 80, c));
        title->setText(titleArr[i]);
        title->setFont(kit::Font::systemFont(15));
        title->setTextColor(kit::Color::blackColor());
        title->setTextAlignment(kit::TextAlignment::Left);
        line->addSubview(title);
        auto bar = kit::create<RatingBar>(kit::Rect(80, 0, w - 100, c));
        bar->setImageDeselected("courceUnSelectedStar", std::string("courceSelectedStar"),
                                "courceSelectedStar",
                                std::static_pointer_cast<RatingBarDelegate>(sharedAs<CourseCommentView>()));
        line->addSubview(bar);
        bars.push_back(bar);
        addSubview(line);
    }
}

} // namespace pellak
