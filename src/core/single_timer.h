#pragma once

#include <QTimer>

// A single-shot timer that remembers when it is due on the elapsedMs scale,
// so that adjust() can re-arm it for the time still left (for example after
// the machine slept). The application object, once it exists, connects its
// adjustSingleTimers signal to adjust(). Lives on the thread that made it.
class SingleTimer : public QTimer {
    Q_OBJECT

public:
    explicit SingleTimer(QObject* parent = nullptr);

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
    quint64 due_ = 0;
};
