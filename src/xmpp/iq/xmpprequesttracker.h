#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class KXmppStanza;

namespace Xmpp {

// The waiting requests of one tracker, keyed by stanza id. Every tick of the
// countdown (a second by default; a setting, so tests can run time-outs in
// milliseconds) takes one second off each task's time-out; a task that runs
// out is written again while retries remain and then finishes as timed out.
// While paused (no connection) nothing counts down.
class XmppRequestTracker : public QObject
{
    Q_OBJECT

public:
    // Writes the stanza; true when the write succeeded.
    using Writer = std::function<bool(const KXmppStanza &)>;
    // Called once with the result kind and the request's stanza.
    using Finisher = std::function<void(int, KXmppStanza &)>;

    explicit XmppRequestTracker(Writer writer, QObject *parent = nullptr);
    ~XmppRequestTracker() override;

    // Registers the stanza (taking it) and writes it. False when refused or
    // when the write failed; a task whose write failed stays registered and
    // the countdown resends it, unless it has no time-out: then it finishes
    // at once with an error. registered, when given, tells whether the task
    // was taken (written or not), as opposed to refused.
    bool send(std::unique_ptr<KXmppStanza> stanza, int timeoutSeconds, int retries, Finisher finish,
              bool *registered = nullptr);

    bool isWaiting(const QString &id) const { return m_tasks.contains(id); }
    KXmppStanza *waiting(const QString &id) const;
    // Removes the task and calls its finisher once.
    void finish(const QString &id, int result);
    // Removes every task without calling its finisher.
    void dropAll();

    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);

    int countdownIntervalMs() const { return m_timer.interval(); }
    void setCountdownIntervalMs(int ms);

    int waitingCount() const { return m_tasks.size(); }

private:
    struct Task
    {
        std::unique_ptr<KXmppStanza> stanza;
        int timeoutSeconds = 0;
        int secondsLeft = 0;
        int retriesLeft = 0;
        Finisher finish;
    };

    bool write(const KXmppStanza &stanza);
    void tick();
    void updateTimer();

    Writer m_writer;
    QHash<QString, std::shared_ptr<Task>> m_tasks;
    QTimer m_timer;
    bool m_paused = false;
};

}  // namespace Xmpp
