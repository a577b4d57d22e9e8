/*
 * Gives the application's services a link object that forwards its calls to the browser process
 * object.
 */
#include "webbroswer/browser_link_seam.h"

#include "app/services.h"
#include "webbroswer/channel_webbroswer_process.h"

namespace {

class LinkSeam : public App::BrowserLinkSeam {
public:
    void closeBrowserSocket() override { ChannelWebBroswerProcess::ensureCreated()->closeClient(); }
    void shutDown() override {
        // The instance may be null; then there is nothing to shut down.
        if (ChannelWebBroswerProcess* process = ChannelWebBroswerProcess::instance()) {
            process->shutDown();
        }
    }
};

}  // namespace

void installBrowserLinkSeam() {
    static LinkSeam link;
    App::services().browserLink = &link;
}
