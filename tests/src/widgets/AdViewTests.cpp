/*
 * Exercises the endless picture carousel against pictures cached in memory, so the tests need no
 * network. The fixture gives the view a data source and a delegate, lets it build its pages and
 * puts it in a window. Three pictures take up five positions, because a copy of the last stands in
 * front and a copy of the first behind; picture n therefore sits at position n + 1. The tests move
 * the scroll offset, the simulated clock or the page control, and check that offset and current
 * page still agree. The last test goes through the inputs for which no interface may appear.
 */
#include "WidgetTestSupport.h"
#include "support/Helpers.h"
#include "widgets/AdView.h"

#include "kit/foundation/Timer.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/PageControl.h"

namespace {

using namespace pellak;

// Unset lists stand for a source that gives no answer, which is a different case from an empty
// list.
class ListSource : public AdViewDataSource {
public:
    std::optional<std::vector<std::string>> web;
    std::optional<std::vector<std::string>> local;
    std::optional<std::vector<std::string>> adViewWebDataSource() override { return web; }
    std::optional<std::vector<std::string>> adViewLocalDataSource() override { return local; }
};

class RecordingAdDelegate : public AdViewDelegate {
public:
    std::vector<long> taps;
    void adTapView(AdView&, const std::shared_ptr<kit::View>&, long index) override { taps.push_back(index); }
};

class CarouselTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        // The base fixture is set up before the pictures are stored and the source is filled.
        WidgetTest::SetUp();
        // Three cached pictures, so pages fill without the network.
        const kit::Color colors[] = {kit::Color::redColor(), kit::Color::greenColor(),
                                     kit::Color::blueColor()};
        for (int i = 0; i < 3; ++i) {
            kit::ImageLoader::shared().store("mem://" + std::to_string(i),
                                             kit::testing::bytes(kit::testing::pngBytes(colors[i])));
        }
        source->web = std::vector<std::string>{"mem://0", "mem://1", "mem://2"};
    }
    std::shared_ptr<AdView> build() {
        auto ad = kit::create<AdView>(kit::Rect(0, 64, 320, 150));
        ad->dataSource = source;
        ad->delegate = delegate;
        // The pages are built from the source's answer, so the source has to be assigned before
        // this call; without one nothing is built.
        ad->fetchDataSourceAndMakeInterface();
        window()->addSubview(ad);
        return ad;
    }
    static kit::Color colorAt(const std::shared_ptr<AdView>& ad, std::size_t position) {
        // One pixel is enough to tell the pictures apart, since each is a single plain colour.
        return ad->pageAt(position)->image()->colorAt(0, 0);
    }
    std::shared_ptr<ListSource> source = std::make_shared<ListSource>();
    std::shared_ptr<RecordingAdDelegate> delegate = std::make_shared<RecordingAdDelegate>();
};

TEST_F(CarouselTest, PagesRepeatTheEndsAndStartOnTheFirstPicture) {
    auto ad = build();
    ASSERT_TRUE(ad->myScrollView());
    // Five positions of 320 points make 1600 points for three pictures.
    EXPECT_EQ(ad->myScrollView()->contentSize(), kit::Size(320 * 5, 150));
    // Position p shows picture (p + 2) % 3: position 0 gives 2 (blue), position 1 gives 0 (red)
    // and position 4 gives 0 again.
    const kit::Color expected[] = {kit::Color::blueColor(), kit::Color::redColor(), kit::Color::greenColor(),
                                   kit::Color::blueColor(), kit::Color::redColor()};
    for (std::size_t p = 0; p < 5; ++p) {
        EXPECT_EQ(colorAt(ad, p), expected[p]) << p;
        EXPECT_EQ(ad->pageAt(p)->contentMode, kit::ContentMode::ScaleToFill);
    }
    // The offset starts one page in, because position 0 holds the copy of the last picture.
    EXPECT_EQ(ad->myScrollView()->contentOffset().x, 320);
    EXPECT_EQ(ad->pageControl()->currentPage(), 0);
    EXPECT_EQ(ad->pageControl()->numberOfPages(), 3);
    widgettest::writeGallery("AdView", ad);
}

TEST_F(CarouselTest, WrapAroundAtBothEnds) {
    auto ad = build();
    auto scroll = ad->myScrollView();
    // Ends at position 0 (a swipe left from picture 0): jumps to position 3, page 2.
    scroll->setContentOffset({0, 0});
    // The end of the swipe is reported by hand, since setting the offset in code stands in for the
    // finger's movement.
    ad->scrollViewDidEndDecelerating(*scroll);
    EXPECT_EQ(scroll->contentOffset().x, 3 * 320);
    EXPECT_EQ(ad->pageControl()->currentPage(), 2);
    // Ends at position 4 (a swipe right from picture 2): jumps to position 1, page 0.
    scroll->setContentOffset({4 * 320, 0});
    ad->scrollViewDidEndDecelerating(*scroll);
    EXPECT_EQ(scroll->contentOffset().x, 320);
    EXPECT_EQ(ad->pageControl()->currentPage(), 0);
    // In between, the page follows the position and stays within the page control's range.
    scroll->setContentOffset({2 * 320, 0});
    // No end of scrolling is reported here, so the page has to follow from the offset alone:
    // position 2 less 1 is page 1.
    EXPECT_EQ(ad->pageControl()->currentPage(), 1);
    scroll->setContentOffset({4 * 320, 0});
    // Position 4 less 1 would be 3, past the last index of 2, so the page has to stay at 2.
    EXPECT_EQ(ad->pageControl()->currentPage(), 2);
}

TEST_F(CarouselTest, TheTimerAdvancesEveryIntervalAndWrapsAfterTheLast) {
    // An interval of zero or less has to behave like 2 seconds, so the three rounds share the same
    // expected times.
    for (float interval : {2.0f, 0.0f, -1.0f}) {
        SCOPED_TRACE(interval);
        auto ad = kit::create<AdView>(kit::Rect(0, 64, 320, 150));
        ad->dataSource = source;
        ad->timeInterval = interval;
        ad->fetchDataSourceAndMakeInterface();
        window()->addSubview(ad);
        // The clock stops just short of 2 s and then passes it at 2.01 s; the later steps land at
        // 4.01 s and 6.01 s, each just after a tick.
        kit::testing::advance(1.99);
        EXPECT_EQ(ad->pageControl()->currentPage(), 0);
        kit::testing::advance(0.02);
        EXPECT_EQ(ad->pageControl()->currentPage(), 1);
        kit::testing::advance(2);
        EXPECT_EQ(ad->pageControl()->currentPage(), 2);
        kit::testing::advance(2);
        EXPECT_EQ(ad->pageControl()->currentPage(), 0);
        // The third tick leads from the last picture to the first, and the offset must end on the
        // real first page at 320, not on its copy at 4 * 320.
        EXPECT_EQ(ad->myScrollView()->contentOffset().x, 320);
        // The timer is stopped and the view removed, so that this round's carousel does not run on
        // under the next one.
        ad->stopTimer();
        ad->removeFromSuperview();
    }
}

TEST_F(CarouselTest, TapsReportThePageAndThePageControlStopsTheTimer) {
    auto ad = build();
    // The point is the middle of the view, which starts at y = 64 and is 150 high. The page there
    // is at position 1, yet the delegate must hear picture index 0.
    kit::testing::tapAt(window(), {160, 64 + 75});
    EXPECT_EQ(delegate->taps, std::vector<long>{0});
    ad->pageControl()->setCurrentPage(2);
    // Turning the page by the page control scrolls to position 2 + 1 and drops the timer, so the
    // chosen page is still there 5 seconds later.
    ad->pageTurn();
    EXPECT_EQ(ad->myScrollView()->contentOffset().x, 3 * 320);
    EXPECT_FALSE(ad->myTimer());
    kit::testing::advance(5);
    EXPECT_EQ(ad->pageControl()->currentPage(), 2);
}

TEST_F(CarouselTest, NothingIsBuiltWithoutPictures) {
    struct Case {
        const char* name;
        int type;
        std::optional<std::vector<std::string>> web;
        bool withSource;
    };
    // Type 1 reads the web list and type 0 the local one, which stays unset here. The cases that
    // fill the web list and still expect nothing show that neither type 2 nor type 0 falls back on
    // it.
    const std::vector<Case> cases = {{"type 2", 2, std::vector<std::string>{"mem://0"}, true},
                                     {"empty list", 1, std::vector<std::string>{}, true},
                                     {"no answer", 1, std::nullopt, true},
                                     {"no source", 1, std::vector<std::string>{"mem://0"}, false},
                                     {"local without list", 0, std::vector<std::string>{"mem://0"}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source->web = c.web;
        auto ad = kit::create<AdView>(kit::Rect(0, 64, 320, 150));
        if (c.withSource) {
            ad->dataSource = source;
        }
        ad->resourceType = c.type;
        ad->fetchDataSourceAndMakeInterface();
        EXPECT_FALSE(ad->myScrollView());
        EXPECT_FALSE(ad->myTimer());
        EXPECT_TRUE(ad->subviews().empty());
    }
}

} // namespace
