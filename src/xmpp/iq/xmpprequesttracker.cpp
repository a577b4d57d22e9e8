#include "xmpp/iq/xmpprequesttracker.h"

#include "core/logs.h"

#include "kxmpp/kxmppstanza.h"

#include <QUuid>

namespace Xmpp {

XmppRequestTracker::XmppRequestTracker(Writer writer, QObject *parent)
    : QObject(parent), m_writer(std::move(writer))
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &XmppRequestTracker::tick);
}

XmppRequestTracker::~XmppRequestTracker() = default;

bool XmppRequestTracker::send(std::unique_ptr<KXmppStanza> stanza, int timeoutSeconds, int retries, Finisher finish,
                              bool *registered)
{
    if (registered)
        *registered = false;
    if (!stanza)
        return false;
    if (timeoutSeconds < 0 || retries < 0 || (timeoutSeconds == 0 && retries > 0)) {
        LOG_WARNING(QStringLiteral("iq request timeout and retries params invalid."));
        return false;
    }
    if (stanza->id().isEmpty())
        stanza->setId(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString id = stanza->id();
    if (m_tasks.contains(id)) {
        // A second task under one id would take the first one's answer.
        LOG_WARNING(QStringLiteral("iq request id already waiting: %1").arg(id));
        return false;
    }

    auto task = std::make_shared<Task>();
    task->timeoutSeconds = timeoutSeconds;
    task->secondsLeft = timeoutSeconds;
    task->retriesLeft = retries;
    task->finish = std::move(finish);
    task->stanza = std::move(stanza);
    m_tasks.insert(id, task);
    if (registered)
        *registered = true;

    const bool written = write(*task->stanza);
    if (!written && timeoutSeconds == 0)
        this->finish(id, 1);
    updateTimer();
    return written;
}

KXmppStanza *XmppRequestTracker::waiting(const QString &id) const
{
    const auto it = m_tasks.constFind(id);
    return it == m_tasks.constEnd() ? nullptr : it.value()->stanza.get();
}

void XmppRequestTracker::finish(const QString &id, int result)
{
    // Taken out first: the finisher may send further requests or end the tracker's owner.
    const std::shared_ptr<Task> task = m_tasks.take(id);
    updateTimer();
    if (task && task->finish)
        task->finish(result, *task->stanza);
}

void XmppRequestTracker::dropAll()
{
    m_tasks.clear();
    updateTimer();
}

void XmppRequestTracker::setPaused(bool paused)
{
    m_paused = paused;
    updateTimer();
}

void XmppRequestTracker::setCountdownIntervalMs(int ms)
{
    m_timer.setInterval(qMax(1, ms));
}

bool XmppRequestTracker::write(const KXmppStanza &stanza)
{
    if (m_writer && m_writer(stanza))
        return true;
    LOG_WARNING(QStringLiteral("low level iq request send failed."));
    return false;
}

void XmppRequestTracker::tick()
{
    if (m_paused)
        return;
    QStringList expired;
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        Task &task = *it.value();
        // Without a time-out the task waits for its answer alone.
        if (task.timeoutSeconds == 0 || --task.secondsLeft > 0)
            continue;
        if (task.retriesLeft > 0) {
            --task.retriesLeft;
            task.secondsLeft = task.timeoutSeconds;
            write(*task.stanza);
        } else {
            expired << it.key();
        }
    }
    for (const QString &id : qAsConst(expired))
        finish(id, 2);
}

void XmppRequestTracker::updateTimer()
{
    // Only tasks that can run out keep the timer going.
    bool counting = false;
    for (const auto &task : qAsConst(m_tasks))
        counting = counting || task->timeoutSeconds > 0;
    if (counting && !m_paused) {
        if (!m_timer.isActive())
            m_timer.start();
    } else {
        m_timer.stop();
    }
}

}  // namespace Xmpp
