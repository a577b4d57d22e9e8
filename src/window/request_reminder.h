#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// The tray reminder of a friend or group-join application: shown at once,
// then again every minute with the newest text until the applications are
// seen (their box shows, or the title bar finds none left to announce). A
// later application replaces the text without restarting the minute. The
// text rides on the timer as its "messagge" property. GUI thread.
class RequestReminder : public QObject {
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 60000;
    using Show = std::function<void(const QString& text)>;

    RequestReminder(QObject* parent, Show show);

    void remind(const QString& text);
    void stop();
    bool running() const { return timer_.isActive(); }
    // The timer, for a test to run it on its own clock.
    QTimer* timer() { return &timer_; }

private slots:
    void onSubscribedReqeustPop();

private:
    QTimer timer_;
    Show show_;
};
