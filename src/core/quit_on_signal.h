#pragma once

#include <QObject>
#include <QSocketNotifier>

// Turns SIGTERM, SIGINT and SIGHUP (the session's terminal or log-in going
// away) into a normal end of the event loop, so that a program stopped from
// outside still runs its shutdown: the messenger writes a pending map and
// closes its log, a tool removes its scratch folder. One instance, created
// on the main thread after the application object.
class QuitOnSignal : public QObject {
    Q_OBJECT

public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

    // False when the signal handlers could not be installed.
    bool installed() const { return notifier_ != nullptr; }

private:
    void signalArrived();

    QSocketNotifier* notifier_ = nullptr;
};
