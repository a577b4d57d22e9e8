#pragma once

#include <QPointer>
#include <QTimer>

// A single-shot timer that remembers when it is due on the elapsedMs scale,
// so that adjust() can re-arm it for the time still left (for example after
// the machine slept, which the toolkit's timers do not count). Each timer
// connects itself to the adjustSingleTimers() signal of the application
// object: when made, or at its first start if the application came later.
// Lives on the thread that made it.
class SingleTimer : public QTimer {
    Q_OBJECT

public:
    explicit SingleTimer(QObject* parent = nullptr);

    // The object whose adjustSingleTimers() signal re-arms every single
    // timer: the application, which sets itself here once it exists (null
    // when it goes). GUI thread.
    static void setAdjustSource(QObject* source);

    // Due time in elapsedMs milliseconds (0 before the first start).
    quint64 dueTime() const { return due_; }

public slots:
    // Arms the timer for msec milliseconds (negative counts as 0).
    void start(int msec);
    // Arms the timer unless it is already due no later than msec from now.
    void startIfNotActive(int msec);
    // Re-arms a running timer for the time left until its due time.
    void adjust();

private:
    void connectToAdjustSource();

    quint64 due_ = 0;
    // The application object connected to; null once it is gone.
    QPointer<QObject> connectedTo_;
};
