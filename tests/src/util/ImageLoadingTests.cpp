/*
 * Drives picture loading into an image view against a loopback server and records what each
 * completion reports. The loader sets the placeholder during the call, and the outcome arrives
 * later through the main loop, so the tests pump that loop before they look at results. A view has
 * one current load: a newer one, a cancel or the end of the view silences the older. To prove that
 * something did not happen, the tests first drain the pending deliveries and then check that the
 * result list is still empty.
 */
#include "support/Helpers.h"
#include "util/ImageLoading.h"

#include "kit/net/HTTPRequestOperation.h"
#include "kit/net/URLError.h"
#include "kit/ui/ImageView.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace pellak;
using kit::testing::ServerReply;

using kit::testing::pngBytes;

class ImageLoadingTest : public kit::testing::ServerTest {
protected:
    // One completion call: a loaded picture comes without an error, a failure with an error and a
    // null image.
    struct Result {
        kit::ImagePtr image;
        std::optional<kit::Error> error;
    };

    // The completion keeps a reference to the vector, so the vector must outlive any load that can
    // still report. Its size counts the completions.
    ImageLoading::Completion recordInto(std::vector<Result>& results) {
        return [&results](const kit::ImagePtr& image, const std::optional<kit::Error>& error) {
            results.push_back({image, error});
        };
    }
    // Everything started has ended and reached the main loop.
    static bool drained() {
        // The order matters: network deliveries must first be queued on the main loop, and then
        // the loop runs until it has nothing left.
        return kit::net::HTTPRequestOperation::waitForPendingDeliveries(10) && kit::testing::runUntilIdle();
    }

    std::shared_ptr<kit::ImageView> view = kit::create<kit::ImageView>(kit::Rect(0, 0, 40, 40));
    kit::ImagePtr placeholder = kit::Image::imageWithColor(kit::Color::whiteColor(), {2, 2});
};

TEST_F(ImageLoadingTest, ThePlaceholderShowsUntilThePictureArrives) {
    server.route("GET", "/a.png", ServerReply::text(pngBytes(kit::Color::blueColor()), "image/png"));
    std::vector<Result> results;
    ImageLoading::setImageWithURL(view, server.url("/a.png"), placeholder, recordInto(results));
    // The main loop has not run since the call, so this sees what the call itself set.
    EXPECT_EQ(view->image(), placeholder);
    ASSERT_TRUE(kit::testing::runUntil([&] { return !results.empty(); }));
    ASSERT_TRUE(results[0].image);
    EXPECT_FALSE(results[0].error);
    EXPECT_EQ(view->image(), results[0].image);
    EXPECT_EQ(view->image()->colorAt(0, 0), kit::Color::blueColor());
}

TEST_F(ImageLoadingTest, FailuresKeepThePlaceholderAndReportTheError) {
    // The reply has status and type of a picture but no picture bytes, so it fails at decoding,
    // while the unrouted address fails on the server's answer.
    server.route("GET", "/text.png", ServerReply::text("hello", "image/png"));
    std::vector<Result> results;
    ImageLoading::setImageWithURL(view, server.url("/missing.png"), placeholder, recordInto(results));
    // The first failure must be in before the next load starts; otherwise the second load would
    // replace the first, whose completion would never come.
    ASSERT_TRUE(kit::testing::runUntil([&] { return results.size() == 1; }));
    ImageLoading::setImageWithURL(view, server.url("/text.png"), placeholder, recordInto(results));
    ASSERT_TRUE(kit::testing::runUntil([&] { return results.size() == 2; }));
    for (const auto& result : results) {
        EXPECT_FALSE(result.image);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->domain(), kit::net::URLErrorDomain);
    }
    EXPECT_EQ(results[0].error->code(), kit::net::URLError::BadServerResponse);
    EXPECT_EQ(results[1].error->code(), kit::net::URLError::CannotDecodeContentData);
    EXPECT_EQ(view->image(), placeholder);
}

TEST_F(ImageLoadingTest, ALaterLoadReplacesAnEarlierOne) {
    server.route("GET", "/red.png", ServerReply::text(pngBytes(kit::Color::redColor()), "image/png"));
    server.route("GET", "/green.png", ServerReply::text(pngBytes(kit::Color::greenColor()), "image/png"));
    std::vector<Result> first;
    std::vector<Result> second;
    ImageLoading::setImageWithURL(view, server.url("/red.png"), placeholder, recordInto(first));
    // A null placeholder clears the view, so the red load's placeholder does not stay behind.
    ImageLoading::setImageWithURL(view, server.url("/green.png"), nullptr, recordInto(second));
    EXPECT_EQ(view->image(), nullptr);
    ASSERT_TRUE(kit::testing::runUntil([&] { return !second.empty(); }));
    // Green has arrived, but red may still be on its way; draining gives it the chance to show up
    // wrongly.
    ASSERT_TRUE(drained());
    EXPECT_TRUE(first.empty()) << "the replaced load never completes";
    EXPECT_EQ(view->image()->colorAt(0, 0), kit::Color::greenColor());

    ImageLoading::setImageWithURL(view, server.url("/red.png"), placeholder, recordInto(first));
    // Cancelling stops the load without a completion and leaves the placeholder on the view.
    ImageLoading::cancel(view);
    ASSERT_TRUE(drained());
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(view->image(), placeholder);

    // Both calls must accept a null view.
    ImageLoading::setImageWithURL(nullptr, server.url("/red.png"), placeholder, recordInto(first));
    ImageLoading::cancel(nullptr);
}

// Cells filled again and again with a few addresses (a list scrolled): each address is fetched
// and decoded once, the cells asking at once share the fetch, and a later fill shows the kept
// picture at once.
TEST_F(ImageLoadingTest, APictureIsFetchedOnceForEveryViewThatShowsIt) {
    server.route("GET", "/red.png", ServerReply::text(pngBytes(kit::Color::redColor()), "image/png"));
    std::vector<std::shared_ptr<kit::ImageView>> cells;
    std::vector<Result> results;
    for (int i = 0; i < 4; ++i) {
        cells.push_back(kit::create<kit::ImageView>(kit::Rect(0, 0, 40, 40)));
        ImageLoading::setImageWithURL(cells.back(), server.url("/red.png"), placeholder, recordInto(results));
    }
    ASSERT_TRUE(kit::testing::runUntil([&] { return results.size() == 4; }));
    for (const auto& cell : cells) {
        EXPECT_EQ(cell->image()->colorAt(0, 0), kit::Color::redColor());
    }
    // Compares pointers, not pixels: the first and last cell hold the same decoded object.
    EXPECT_EQ(results[0].image, results[3].image) << "decoded once";

    // Filled again: no placeholder in between, no request.
    ImageLoading::setImageWithURL(cells[0], server.url("/red.png"), placeholder, recordInto(results));
    // No loop has run since the call, so the fifth completion came from within it.
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(cells[0]->image(), results[0].image);
    ASSERT_TRUE(drained());
    // Counted after draining, so a late second request would be seen.
    EXPECT_EQ(server.requests("/red.png").size(), 1u);
}

TEST_F(ImageLoadingTest, AViewThatWentAwayIsLeftAlone) {
    server.route("GET", "/red.png", ServerReply::text(pngBytes(kit::Color::redColor()), "image/png"));
    std::vector<Result> results;
    ImageLoading::setImageWithURL(view, server.url("/red.png"), placeholder, recordInto(results));
    // Drops the test's reference while the load is under way; the loader must not keep the view
    // alive or complete for it.
    view.reset();
    // Short waits of 0.01 s let the main loop turn between polls instead of blocking it until the
    // network is done.
    ASSERT_TRUE(kit::testing::runUntil(
        [] { return kit::net::HTTPRequestOperation::waitForPendingDeliveries(0.01); }));
    ASSERT_TRUE(drained());
    EXPECT_TRUE(results.empty());
}

} // namespace
