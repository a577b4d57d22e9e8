#pragma once

#include <QObject>
#include <QSocketNotifier>

// Turns SIGTERM, SIGINT and SIGHUP (the session's terminal or log-in going
// away) into a normal end of the event loop, so that a copy stopped from
// outside still runs its shutdown, writes a pending map and closes its log.
// One instance, created on the GUI thread after the application object.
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
