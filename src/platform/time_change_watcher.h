#pragma once

#include <QObject>

class QSocketNotifier;

namespace Platform {

// Tells at once when the wall clock is set (by hand, by NTP stepping it, or
// to the same time again): a timer on the real-time clock armed far in the
// future, which the kernel cancels on every discontinuous set. Each set
// emits changed() once and re-arms the timer. Thread of its maker.
class TimeChangeWatcher : public QObject {
    Q_OBJECT

public:
    explicit TimeChangeWatcher(QObject *parent = nullptr);
    ~TimeChangeWatcher() override;

    // False when the system gave no such timer; then changed() never comes.
    bool watching() const { return fd_ >= 0; }

signals:
    void changed();

private:
    bool arm();
    void readTimer();

    int fd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
};

}  // namespace Platform
