#pragma once

#include <QObject>
#include <QString>

#include <memory>

class AwayPresence;
class EventFilterForKeys;
class InstanceGuard;
class QApplication;
class QImage;
class Translator;

namespace App {
class AvatarUpload;
class MainWindowSeam;
class UpdateCheck;
}

// The messenger's application object: made once by main right after the
// toolkit application. Its constructor prepares what must exist before the
// first window and probes the single-instance socket; when this copy is
// the first, startApp makes the main window and the session and chooses
// the login route. Its destructor stops the services in a fixed order.
// GUI thread.
class Application : public QObject {
    Q_OBJECT

public:
    // instanceServerName names the single-instance socket. A copy that does
    // not hold the data folder only hands its command over: if no copy
    // answers within a few seconds (one of another session holds the folder) it ends.
    Application(QApplication& toolkit, const QString& instanceServerName, bool holdsDataFolder = true);
    ~Application() override;

    // Null until startApp, and always in a copy that hands over to another.
    App::MainWindowSeam* mainWindow() const { return mainWindow_.get(); }
    // Its signals tell the about box and the settings page how a check goes.
    App::UpdateCheck& updateCheck() const { return *updateCheck_; }
    AwayPresence& awayPresence() const { return *away_; }

    // A key press, mouse move or shown widget anywhere in the program.
    void onUserActivity();

    // Saves the picture and a thumbnail and uploads both as the new avatar
    // of the user or group; the server learns the addresses once connected.
    void uploadProfilePhoto(const QImage& image, const QString& peer);

signals:
    void seaweedCloudDiskFull();
    void seaweedUploadFileError(const QString& error);
    void seaweedGroupUploadFileError(const QString& error);
    void groupVoteExportFeedback(const QString& filePath);
    // The about box switched test mode.
    void changedTestMode();
    // The clocks jumped (the machine slept, the wall clock was set): every
    // single timer re-arms for the time it still has.
    void adjustSingleTimers();

public slots:
    // The session manager's discovery and login results: a check goes out
    // unless one is in flight.
    void onServerDiscoverSucceed();
    void onLoginSucceed();
    void closeApplication();
    void onChangedTestMode();
    // The session's progress changed: online starts the away wait.
    void onUpdateStatus();
    // An avatar upload's result (the number is not used).
    void photoUpdated(const QString& peer, const QString& fullKey, const QString& thumbKey, quint64 unused);

private slots:
    void startApp();

private:
    void activateWindow();
    // The main window acts on what the start options ask now.
    void openStartTargets();

    std::unique_ptr<App::UpdateCheck> updateCheck_;
    std::unique_ptr<AwayPresence> away_;
    EventFilterForKeys* activityFilter_ = nullptr;
    std::unique_ptr<InstanceGuard> guard_;
    std::unique_ptr<App::MainWindowSeam> mainWindow_;
    std::unique_ptr<Translator> translator_;
    std::unique_ptr<App::AvatarUpload> avatars_;
};

namespace App {

// The time format of the interface: the system's short time format when it
// has one, else "hh:mm".
QString timeFormat();

}  // namespace App
