#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Tells the server when the user has been idle for ten minutes (away) and
// when the user is active again (back), while signed in. Activity comes
// from the application's event filter and, while away was sent, from the
// idle time of the whole display read every few seconds. GUI thread.
class AwayPresence : public QObject {
    Q_OBJECT

public:
    // The session's part: its progress value (10 is online) and the two
    // requests, each giving the request id or an empty text when unsent.
    struct Session {
        std::function<int()> progress;
        std::function<QString()> sendAway;
        std::function<QString()> sendBack;
        // The process's session manager; without one, offline and unsent.
        static Session ofManager();
    };
    // Milliseconds on one monotonic scale.
    using Clock = std::function<quint64()>;
    // Milliseconds the person has been idle; negative when it cannot tell,
    // and then the time since the last activity seen here counts.
    using IdleSource = std::function<qint64()>;

    static constexpr int kActivityThrottleMs = 3000;
    static constexpr int kAwayDelayMs = 600000;
    static constexpr int kDelayAfterLoginMs = 60000;
    static constexpr int kOnline = 10;

    // Defaults: the session manager, the program's clock and the X display.
    explicit AwayPresence(Session session = Session::ofManager(), Clock clock = Clock(),
                          IdleSource idle = IdleSource());
    ~AwayPresence() override;

    void onUserActivity();
    // After a sign-in: the back state, and a short away wait unless one runs.
    void sendBackAfterLogin();

    bool awaySent() const { return awaySent_; }
    const QTimer& awayTimer() const { return awayTimer_; }

public slots:
    void onAwayTimeout();
    // The session's progress changed.
    void onUpdateStatus();

private:
    qint64 idleMs() const;
    void setAwaySent(bool sent);

    Session session_;
    Clock clock_;
    IdleSource idle_;
    QTimer awayTimer_;
    // Reads the idle source while away was sent.
    QTimer idleWatch_;
    quint64 lastActivity_ = 0;
    bool awaySent_ = false;
};
