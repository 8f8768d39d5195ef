/*
 * Asks the server about a page package and brings one in through a chain of steps: download into a
 * file, unpack on a worker, report on the main queue. Each step hands the next a closure holding
 * the optional progress panel and the caller's block, so no global state tracks a running
 * download. The zip has one fixed path, which each download clears before it starts. A download
 * error and a failed unpacking both end as false.
 */
#include "net/PortAPI+PagePackage.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Text.h"
#include "kit/graphics/Font.h"
#include "kit/net/HTTPRequestOperation.h"
#include "kit/net/OperationQueue.h"
#include "kit/net/RequestSerializer.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "net/PagePackage.h"
#include "net/internal/PortAPIFrame.h"
#include "util/PellakUitlCommon.h"

#include <memory>

namespace pellak::PortAPI {

namespace {

// The progress panel of a download: the title, the percentage and a bar.
struct ProgressPanel {
    // After show() the window displays this view. The references kept here let progress() reach
    // the label and the bar, and let the end of the download take the panel down.
    std::shared_ptr<kit::View> panel;
    std::shared_ptr<kit::Label> percent;
    std::shared_ptr<kit::ProgressView> bar;

    // Returns null when the app has no key window; the download then runs without a panel, so
    // callers must test the result.
    static std::shared_ptr<ProgressPanel> show() {
        auto window = kit::Application::shared().keyWindow();
        if (!window) {
            return nullptr;
        }
        const kit::Rect screen = kit::Screen::main().bounds();
        auto made = std::make_shared<ProgressPanel>();
        // Leaves 30 points at each side. On a 375 by 667 screen the panel starts at x 30 and y
        // 258.5 and measures 315 by 130.
        made->panel = kit::create<kit::View>(
            kit::Rect{30, (screen.size.height - 150) / 2, screen.size.width - 60, 130});
        made->panel->setBackgroundColor(kit::Color::whiteColor());
        made->panel->setAlpha(0.9);
        PellakUitlCommon::setFlat(made->panel, 5);
        const double width = made->panel->frame().size.width;
        // Creates a centred line of text and adds it to the panel at once. With a 315 point panel
        // its x is (315 - 150) / 2 = 82.5. The title's result is dropped because that text does
        // not change; the percentage label is kept for updates.
        const auto label = [&](double y, const char* text) {
            auto view = kit::create<kit::Label>();
            view->setFrame({(width - 150) / 2, y, 150, 35});
            view->setText(std::string(text));
            view->setTextAlignment(kit::TextAlignment::Center);
            view->setFont(kit::Font::systemFont(17));
            view->setTextColor(Custom::colorWithHexString(kit::Value("666666")));
            made->panel->addSubview(view);
            return view;
        };
        label(15, kUpdatingText);
        made->percent = label(50, "0%");
        made->bar = kit::create<kit::ProgressView>(kit::Rect{30, 105, width - 60, 10});
        made->bar->trackTintColor = Custom::colorWithHexString(kit::Value("E3E1E2"));
        made->bar->progressTintColor = Custom::colorWithHexString(kit::Value("3DC8B4"));
        // Scales the height only, which thickens the bar and leaves its width as set.
        made->bar->setTransform(kit::AffineTransform::scale(1, 3.5));
        made->panel->addSubview(made->bar);
        window->addSubview(made->panel);
        return made;
    }

    void progress(std::int64_t received, std::int64_t expected) {
        // Without a known total there is no fraction to compute, and zero would be a division by
        // zero. The panel then keeps its last state.
        if (expected <= 0) {
            return;
        }
        // The conversion to float comes before the division, as integers would give 0 until the
        // end. 512 of 2048 bytes give 0.25 and "25%"; the cast below cuts decimals, so 1999 of
        // 2000 still reads "99%".
        const float fraction = static_cast<float>(received) / static_cast<float>(expected);
        bar->setProgress(fraction);
        percent->setText(kit::format("%d%@", static_cast<int>(fraction * 100), kit::Value("%")));
    }
};

} // namespace

// Sends the stored version so that the server can compare. Failed has three forms: a nil value for
// a refusal, a bad-reply failure when "obj" is not a dictionary, and the transport failure, the
// last two passed on without described().
void getHtmlUpdateInfo(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed) {
    const kit::Value version = frame::stored(kHtmlVersion);
    const std::string url = serverURL(kRestServerSetting, "rest/system/isUpdateNew?version=") +
                            (version.isNil() ? std::string("0") : version.stringValue());
    frame::send(
        sender, frame::Transport::GET, url, kit::Value(),
        [url, success, failed](const kit::Value& reply) {
            if (!frame::restSucceeded(reply)) {
                frame::fail(failed, kit::Value());
            } else if (!reply["obj"].isDictionary()) {
                frame::fail(failed, frame::badReply(url));
            } else if (success) {
                success(reply["obj"]);
            }
        },
        failed);
}

// Each path through here ends in one call of finish. The error itself is not passed on; the caller
// learns only true or false.
void downHtmlZip(kit::Object& sender, const std::string& url, bool withProgress,
                 std::function<void(bool)> comple) {
    const auto finish = [comple](bool installed) {
        if (comple) {
            comple(installed);
        }
    };
    const auto zipPath = PagePackage::documentPath(PagePackage::kZipName);
    // Falls back to the address as given when its escapes cannot be decoded.
    const std::string address = kit::text::replacingPercentEscapes(url).value_or(url);
    kit::net::HTTPRequestSerializer serializer;
    auto request = serializer.requestWithMethod("GET", address, kit::Value());
    if (!request) {
        // Reported through the main queue like the other outcomes. At this point no file has been
        // touched and no panel shown, so there is nothing to undo.
        kit::dispatch::main([finish] { finish(false); });
        return;
    }
    // The folder has to exist before the operation writes its output file into it.
    kit::FileManager::createDirectory(zipPath.parent_path());
    // An earlier, partly written package never mixes with this one.
    kit::FileManager::remove(zipPath);

    const auto panel = withProgress ? ProgressPanel::show() : nullptr;
    auto operation = kit::net::HTTPRequestOperation::operationWithRequest(*request);
    // Sends the body to the file with an upper limit on its size. This and the blocks below are
    // set before the operation joins the queue, since it may start from then on.
    operation->setOutputFile(zipPath, PagePackage::kMaximumPackageBytes);
    if (panel) {
        // Installed only when a panel exists, so the block uses the pointer without a test.
        operation->setDownloadProgressBlock(
            [panel](std::int64_t, std::int64_t received, std::int64_t expected) {
                panel->progress(received, expected);
            });
    }
    const auto done = [panel, finish](bool downloaded) {
        // Takes the panel down before the caller's block runs, so whatever that block presents is
        // not covered by it. Not const, so that it can be moved into the worker below.
        auto end = [panel, finish](bool installed) {
            if (panel) {
                panel->panel->removeFromSuperview();
            }
            finish(installed);
        };
        if (!downloaded) {
            // Removes what a failed download left at the zip path, then ends without trying to
            // unpack.
            kit::FileManager::remove(PagePackage::documentPath(PagePackage::kZipName));
            end(false);
            return;
        }
        // Unpacking takes seconds for a large package: the window keeps answering meanwhile.
        // The panel's views are let go on the main thread only: the worker hands them on.
        kit::dispatch::global([end = std::move(end)]() mutable {
            // The result of unpacking decides the outcome: a complete download that cannot be
            // installed still reports false. The enclosing lambda is mutable because a const
            // capture would be copied by std::move instead of moved.
            const bool installed = PagePackage::unzipWithName(PagePackage::kFolderName);
            kit::dispatch::main([end = std::move(end), installed] { end(installed); });
        });
    };
    operation->setCompletionBlockWithSuccess([done](const auto&, const kit::Value&) { done(true); },
                                             [done](const auto&, const kit::Error&) { done(false); });
    HTTP::avaliableHttpOperationQueue(sender)->addOperation(operation);
}

} // namespace pellak::PortAPI
