#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Tells when the time the toolkit's timers count fell out of step: the
// machine slept (elapsedMs counts the sleep, the toolkit's clock does not),
// or the wall clock was set. It looks every interval; the application turns
// jumped() into its adjustSingleTimers() signal. Thread of its maker.
class ClockJumpWatcher : public QObject {
    Q_OBJECT

public:
    // Each clock in milliseconds from any origin.
    struct Clocks {
        std::function<qint64()> timers;   // the one the toolkit's timers run on
        std::function<qint64()> elapsed;  // elapsedMs
        std::function<qint64()> wall;     // the wall clock
    };
    // The real clocks, looked at every two seconds.
    explicit ClockJumpWatcher(QObject* parent = nullptr);
    // The given clocks, looked at only when check() is called.
    ClockJumpWatcher(Clocks clocks, QObject* parent);

    // Compares what each clock moved since the last look.
    void check();

signals:
    void jumped();

private:
    void takeReadings();

    Clocks clocks_;
    QTimer timer_;
    qint64 lastTimers_ = 0;
    qint64 lastElapsed_ = 0;
    qint64 lastWall_ = 0;
};
