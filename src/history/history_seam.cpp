/*
 * Adapts the application's history interface to the global histories registry, then installs that
 * adapter together with the media load slots.
 */
#include "history/history_seam.h"

#include "app/services.h"
#include "history/history.h"
#include "history/history_text_options.h"
#include "history/media_load_slots.h"

namespace {

class HistoriesSeam final : public App::HistorySeam {
public:
    void initStyleValues() override { initHistoryTextOptions(); }
    void clearAll() override { ::Histories::clear(); }
    History* historyLoaded(const QString& peerName) override { return ::Histories::find(peerName); }
};

}  // namespace

void installHistorySeam() {
    // Static, because the services object keeps this address after the function returns.
    static HistoriesSeam histories;
    App::services().history = &histories;
    installMediaLoadSlots();
}
