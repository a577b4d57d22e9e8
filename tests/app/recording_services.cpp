#include "recording_services.h"

#include "app/media_setup.h"
#include "app/window_pages.h"
#include "core/start_options.h"

#include <gtest/gtest.h>

using namespace App;

namespace {

QString idOf(MessageItem* item) {
    return item ? item->uniqueId() : QStringLiteral("null");
}

}  // namespace

struct RecordingServices::Widget : MainWidgetSeam {
    QStringList& calls;
    explicit Widget(QStringList& calls) : calls(calls) {}
    void securityModeChanged() override { calls << QStringLiteral("widget.securityModeChanged"); }
    void repaintChatList() override { calls << QStringLiteral("widget.repaintChatList"); }
    void resetState() override { calls << QStringLiteral("widget.resetState"); }
    void itemReplaced(MessageItem* oldItem, MessageItem* newItem) override {
        calls << QStringLiteral("widget.itemReplaced %1 %2").arg(idOf(oldItem), idOf(newItem));
    }
    void itemRemoved(MessageItem* item, bool fromOverview) override {
        calls << QStringLiteral("widget.itemRemoved %1 %2").arg(idOf(item)).arg(fromOverview);
    }
    void transferGroupOwner(const QString& group, const QString& newOwner) override {
        calls << QStringLiteral("widget.transferGroupOwner %1 %2").arg(group, newOwner);
    }
    void setChatBackground(const WallPaper& paper) override {
        calls << QStringLiteral("widget.setChatBackground %1").arg(paper.id);
    }
};

struct SettingsPage : WindowPage {
    QStringList& calls;
    explicit SettingsPage(QStringList& calls) : calls(calls) {}
    QWidget* pageWidget() override { return nullptr; }
    void slideIn(const QPixmap&, bool) override {}
    void stopAnimation() override {}
    void setInnerFocus() override {}
    void backgroundChosen() override { calls << QStringLiteral("settings.backgroundChosen"); }
};

struct RecordingServices::Window : MainWindowSeam {
    RecordingServices& owner;
    Widget widget;
    mutable SettingsPage settings;
    explicit Window(RecordingServices& owner) : owner(owner), widget(owner.calls), settings(owner.calls) {}
    ~Window() override { owner.calls << QStringLiteral("window.deleted"); }
    void record(const QString& call) { owner.calls << QStringLiteral("window.") + call; }
    MainWidgetSeam* mainWidget() override { return owner.mainWidgetShown ? &widget : nullptr; }
    WindowPage* settingsPage() const override { return owner.settingsShown ? &settings : nullptr; }
    void hookWindowSignals() override { record(QStringLiteral("hookWindowSignals")); }
    void setupMain(bool fromLogin) override { record(QStringLiteral("setupMain %1").arg(fromLogin)); }
    void showLogin(bool animated, bool skip) override {
        record(QStringLiteral("showLogin %1 %2").arg(animated).arg(skip));
    }
    void setupTrayMenu() override { record(QStringLiteral("setupTrayMenu")); }
    void startActivityCheck(int ms) override { record(QStringLiteral("startActivityCheck %1").arg(ms)); }
    void activate() override { record(QStringLiteral("activate")); }
    void quit() override { record(QStringLiteral("quit")); }
    void showTip(const QString& text) override { record(QStringLiteral("showTip ") + text); }
    void detachFromParent() override { record(QStringLiteral("detachFromParent")); }
    void forgetReloginBoxes() override { record(QStringLiteral("forgetReloginBoxes")); }
    void disconnectSession() override { record(QStringLiteral("disconnectSession")); }
    void startLocalClear(int mask) override { record(QStringLiteral("startLocalClear %1").arg(mask, 0, 16)); }
    void clearNotifications() override { record(QStringLiteral("clearNotifications")); }
    void updateTitleButtons() override { record(QStringLiteral("updateTitleButtons")); }
    void notifyItemRemoved(MessageItem* item) override { record(QStringLiteral("notifyItemRemoved ") + idOf(item)); }
    void openStartTargets() override {
        const StartOptions& options = startOptions();
        record(QStringLiteral("openStartTargets %1|%2|%3|%4")
                   .arg(options.startUrl, options.pendingUserTarget, options.pendingGroupTarget,
                        options.sendPaths.join(',')));
    }
};

struct RecordingServices::Session : SessionSeam {
    QStringList& calls;
    explicit Session(QStringList& calls) : calls(calls) {}
    void start() override { calls << QStringLiteral("session.start"); }
    void logout() override { calls << QStringLiteral("session.logout"); }
    void clearSessionData() override { calls << QStringLiteral("session.clearSessionData"); }
};

struct RecordingServices::Media : MediaSeam {
    QStringList& calls;
    explicit Media(QStringList& calls) : calls(calls) {}
    void initMedia() override { calls << QStringLiteral("media.initMedia"); }
    void deinitMedia(bool full) override { calls << QStringLiteral("media.deinitMedia %1").arg(full); }
    void releaseBackground() override { calls << QStringLiteral("media.releaseBackground"); }
};

struct RecordingServices::Uploader : UploaderSeam {
    QStringList& calls;
    explicit Uploader(QStringList& calls) : calls(calls) {}
    ~Uploader() override { calls << QStringLiteral("uploader.deleted"); }
    void clear() override { calls << QStringLiteral("uploader.clear"); }
    void uploadAvatar(const QStringList& keys, const QStringList&, const AvatarDone&) override {
        calls << QStringLiteral("uploader.uploadAvatar ") + keys.join(',');
    }
};

struct RecordingServices::CloudFiles : CloudFilesSeam {
    QStringList& calls;
    explicit CloudFiles(QStringList& calls) : calls(calls) {}
    void init() override { calls << QStringLiteral("cloudFiles.init"); }
    void clear() override { calls << QStringLiteral("cloudFiles.clear"); }
    std::unique_ptr<UploaderSeam> createUploader() override {
        calls << QStringLiteral("cloudFiles.createUploader");
        return std::make_unique<Uploader>(calls);
    }
    QString downloadUrl(const QString& objectKey) override { return QStringLiteral("https://store.test/") + objectKey; }
};

struct RecordingServices::Animations : AnimationsSeam {
    QStringList& calls;
    explicit Animations(QStringList& calls) : calls(calls) {}
    void recreate() override { calls << QStringLiteral("animations.recreate"); }
    void destroy() override { calls << QStringLiteral("animations.destroy"); }
};

struct RecordingServices::CrashReport : CrashReportSeam {
    QStringList& calls;
    explicit CrashReport(QStringList& calls) : calls(calls) {}
    void checkCrashReport() override { calls << QStringLiteral("crashReport.check"); }
};

struct RecordingServices::History : HistorySeam {
    QStringList& calls;
    explicit History(QStringList& calls) : calls(calls) {}
    void initStyleValues() override { calls << QStringLiteral("history.initStyleValues"); }
    void clearAll() override { calls << QStringLiteral("history.clearAll"); }
    ::History* historyLoaded(const QString& peer) override {
        calls << QStringLiteral("history.historyLoaded ") + peer;
        return nullptr;
    }
};

struct RecordingServices::Conference : ConferenceSeam {
    QStringList& calls;
    explicit Conference(QStringList& calls) : calls(calls) {}
    void shutDownSipAgent() override { calls << QStringLiteral("conference.shutDownSipAgent"); }
    void releaseEngine() override { calls << QStringLiteral("conference.releaseEngine"); }
};

struct RecordingServices::BrowserLink : BrowserLinkSeam {
    QStringList& calls;
    explicit BrowserLink(QStringList& calls) : calls(calls) {}
    void closeBrowserSocket() override { calls << QStringLiteral("browserLink.closeBrowserSocket"); }
    void shutDown() override { calls << QStringLiteral("browserLink.shutDown"); }
};

struct RecordingServices::SavedAccounts : SavedAccountsSeam {
    RecordingServices& owner;
    explicit SavedAccounts(RecordingServices& owner) : owner(owner) {}
    QString currentName() const override { return owner.savedAccount; }
    bool canAutoLogin(const QString&) const override { return owner.autoLogin; }
    QString lastAccount() const override { return owner.savedAccount; }
    void setPassword(const QString& name, const QString& password) override {
        owner.calls << QStringLiteral("accounts.setPassword %1 '%2'").arg(name, password);
    }
    void setLastAccount(const QString& name) override {
        owner.calls << QStringLiteral("accounts.setLastAccount '%1'").arg(name);
    }
};

RecordingServices::RecordingServices()
    : session(std::make_unique<Session>(calls)),
      media(std::make_unique<Media>(calls)),
      cloudFiles(std::make_unique<CloudFiles>(calls)),
      animations(std::make_unique<Animations>(calls)),
      crashReport(std::make_unique<CrashReport>(calls)),
      history(std::make_unique<History>(calls)),
      conference(std::make_unique<Conference>(calls)),
      browserLink(std::make_unique<BrowserLink>(calls)),
      savedAccounts(std::make_unique<SavedAccounts>(*this)) {}

void RecordingServices::install() {
    Services& s = services();
    s.createMainWindow = [this]() -> std::unique_ptr<MainWindowSeam> {
        calls << QStringLiteral("window.created");
        return std::make_unique<Window>(*this);
    };
    s.session = session.get();
    s.media = media.get();
    s.cloudFiles = cloudFiles.get();
    s.animations = animations.get();
    s.crashReport = crashReport.get();
    s.history = history.get();
    s.conference = conference.get();
    s.browserLink = browserLink.get();
    s.savedAccounts = savedAccounts.get();
}

RecordingServices::~RecordingServices() {
    services() = Services();
}

#include "running_application.h"

namespace {

class SharedApplication : public ::testing::Environment {
public:
    RunningApplication& get() {
        if (!running_) {
            running_ = std::make_unique<RunningApplication>();
            EXPECT_TRUE(running_->waitForStart());
        }
        return *running_;
    }
    void TearDown() override { running_.reset(); }

private:
    std::unique_ptr<RunningApplication> running_;
};

SharedApplication* const shared =
    static_cast<SharedApplication*>(::testing::AddGlobalTestEnvironment(new SharedApplication));

}  // namespace

RunningApplication& sharedApplication() {
    return shared->get();
}
