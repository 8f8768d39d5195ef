#include "activity/ListScreenView.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "base/BSViewController.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/RefreshTableView.h"
#include "widgets/GradualColorLayerTool.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

PagedListView listScreenView(const std::shared_ptr<BSViewController>& screen,
                             std::function<std::shared_ptr<kit::RefreshTableView>(BSViewController&)> table,
                             ListScreenLook look) {
    // The screen's table while both are there.
    auto tableOf = kit::weakly(screen, table);
    PagedListView view;
    view.reload = [tableOf] {
        if (auto shown = tableOf()) {
            shown->reloadData();
        }
    };
    view.endLoading = [tableOf] {
        if (auto shown = tableOf()) {
            shown->endRefreshing();
        }
    };
    view.setAtEnd = [tableOf](bool end) {
        if (auto shown = tableOf()) {
            end ? shown->noticeNoMoreData() : shown->resetNoMoreData();
        }
    };
    view.showWait = [](const std::string& text) { MyMBProgressHUD::show(text); };
    view.hideWait = [] { MyMBProgressHUD::hidden(); };
    view.toast = kit::weakly(screen, [](const std::shared_ptr<BSViewController>& me,
                                        const std::string& text) { HUD::showToast(me, text); });
    view.showEmpty =
        kit::weakly(screen, [tableOf, look](const std::shared_ptr<BSViewController>& me, bool empty) {
            if (empty) {
                // Drawn afresh: a failed state before it may have left its tap on the container.
                HUD::hideBGLoading(me);
                HUD::showBGLoadEmptyWithMessage(me, look.emptyText);
            } else {
                HUD::hideBGLoading(me);
            }
            if (look.hideTableWhenEmpty) {
                if (auto shown = tableOf()) {
                    shown->setHidden(empty);
                }
            }
        });
    view.screen = screen;
    if (look.hideTableWhenEmpty) {
        view.failed = [tableOf] {
            if (auto shown = tableOf()) {
                shown->setHidden(true);
            }
        };
    }
    view.online = kit::weakly(screen, [](BSViewController& me) { return me.isConnectNet(false); });
    if (look.scrollsToTop) {
        view.scrollToTop = [tableOf] {
            auto shown = tableOf();
            if (shown && shown->numberOfRowsInSection(0) > 0) {
                shown->scrollToRowAtIndexPath(kit::IndexPath(0, 0), kit::TableViewScrollPosition::Middle,
                                              true);
            }
        };
    }
    return view;
}

void pullFirstPage(const std::shared_ptr<PagedList>& list) {
    kit::dispatch::main(kit::weakly(list, [](PagedList& shown) { shown.loadFirst(false); }));
}

void pullNextPage(const std::shared_ptr<PagedList>& list) {
    kit::dispatch::main(kit::weakly(list, [](PagedList& shown) { shown.loadMore(); }));
}

// ---- The lists' top bar -------------------------------------------------------------------------

namespace {

constexpr double kBackWidth = 44;

kit::Color barHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// The title colour of a tab not chosen.
kit::Color restingTab() {
    return barHex("4c8772");
}

} // namespace

std::shared_ptr<ActivityTabBar> ActivityTabBar::make(ActivityBarSpec spec, double width) {
    auto bar = kit::create<ActivityTabBar>(kit::Rect(0, 0, width, kHeight));
    bar->spec_ = std::move(spec);
    bar->setBackgroundColor(
        GradualColorLayerTool::BgImageFromColors({barHex("#32cbbb"), barHex("#42de8e")}, bar->bounds()));
    bar->build();
    return bar;
}

void ActivityTabBar::build() {
    const auto self = sharedAs<ActivityTabBar>();
    auto button = [&](const std::string& title, std::function<void(ActivityTabBar&)> tapped) {
        auto made = kit::create<kit::Button>(kit::ButtonType::Custom);
        if (!title.empty()) {
            made->setTitle(title);
            made->titleLabel()->setFont(kit::Font::systemFont(15));
            made->setTitleColor(restingTab());
        }
        made->addTarget(kit::ControlEventTouchUpInside,
                        kit::weakly(self, [tapped = std::move(tapped)](ActivityTabBar& me, kit::Control&) {
                            tapped(me);
                        }));
        addSubview(made);
        return made;
    };
    backButton = button({}, [](ActivityTabBar& me) {
        if (me.spec_.back) {
            me.spec_.back();
        }
    });
    backButton->setImage(kit::Image::named(BSViewController::kBackImage));
    for (std::size_t i = 0; i < spec_.tabs.size(); ++i) {
        tabButtons.push_back(button(spec_.tabs[i].title, [i](ActivityTabBar& me) { me.chooseTab(i); }));
    }
    if (!tabButtons.empty()) {
        tabButtons.front()->setTitleColor(kit::Color::whiteColor());
    }
    if (spec_.button) {
        rightButton = button(spec_.button->title, [](ActivityTabBar& me) {
            if (me.spec_.button->open) {
                me.spec_.button->open();
            }
        });
        rightButton->setTitleColor(kit::Color::whiteColor());
    }
    line = kit::create<kit::View>();
    line->setBackgroundColor(kit::Color::whiteColor());
    addSubview(line);
}

double ActivityTabBar::rightRoom() const {
    return rightButton ? spec_.buttonWidth : kBackWidth;
}

void ActivityTabBar::layoutSubviews() {
    kit::View::layoutSubviews();
    const double width = bounds().width();
    backButton->setFrame(kit::Rect(0, 20, kBackWidth, 44));
    if (tabButtons.empty()) {
        return;
    }
    const double tabWidth = (width - kBackWidth - rightRoom()) / static_cast<double>(tabButtons.size());
    for (std::size_t i = 0; i < tabButtons.size(); ++i) {
        tabButtons[i]->setFrame(kit::Rect(kBackWidth + tabWidth * static_cast<double>(i), 20, tabWidth, 40));
    }
    if (rightButton) {
        rightButton->setFrame(kit::Rect(width - spec_.buttonWidth, 20, spec_.buttonWidth, 44));
    }
    // Under the first tab until a tab is chosen.
    if (line->frame().width() == 0) {
        line->setFrame(kit::Rect(kBackWidth + tabWidth / 2 - spec_.lineWidth / 2, 60, spec_.lineWidth, 2));
    }
}

void ActivityTabBar::chooseTab(std::size_t index) {
    if (index >= spec_.tabs.size()) {
        return;
    }
    if (spec_.tabs[index].open) {
        spec_.tabs[index].open();
    }
    mark(index);
}

void ActivityTabBar::mark(std::size_t index) {
    for (std::size_t i = 0; i < tabButtons.size(); ++i) {
        tabButtons[i]->setTitleColor(i == index ? kit::Color::whiteColor() : restingTab());
    }
    const auto frame = tabButtons[index]->frame();
    const double lineWidth = spec_.lineWidth;
    kit::View::animate(0.25, [line = line, frame, lineWidth] {
        line->setFrame(kit::Rect(frame.midX() - lineWidth / 2, 60, lineWidth, 2));
    });
}

} // namespace pellak
