#include "window_fixture.h"

#include "app/window_state.h"

#include <QCoreApplication>

namespace {

App::WindowPages::Factory recordingPage(const QString &name, QStringList *log) {
    return [name, log](QWidget *window) {
        log->append(name + " made");
        return new RecordingPage(window, name, log);
    };
}

}  // namespace

void WindowTest::start(int scale) {
    window_.reset();
    startGuiAt(scale);
    clock_ = std::make_unique<ManualClock>();
    App::setWideMode(true);
    App::WindowPages &pages = App::windowPages();
    pages.createIntro = recordingPage("intro", &log_);
    pages.createMain = recordingPage("main", &log_);
    pages.createSettings = recordingPage("settings", &log_);
    pages.createPasscode = recordingPage("lock", &log_);
    pages.createTitle = nullptr;
    if (recordingTitle_) {
        pages.createTitle = [this](QWidget *window) { return new RecordingTitle(window, &log_); };
    }
    window_ = std::make_unique<KWindow>();
    window_->prepareWindow();
    window_->prepareTray();
    log_.clear();
}

void WindowTest::TearDown() {
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    App::windowPages() = App::WindowPages();
    clock_.reset();
}

QStringList WindowTest::takeLog() {
    QStringList result;
    result.swap(log_);
    return result;
}
