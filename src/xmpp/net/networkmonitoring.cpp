/*
 * Finds out whether the internet can be reached by resolving a host name, again and again until it
 * succeeds. startMonitoring hands the host to the monitor's thread, startLookup replaces a look-up
 * under way, and onInternetlookedUp reports the result and plans the next attempt after a failure.
 * The look-up state has no lock and relies on staying on that thread, while the default host is
 * shared and guarded by a mutex.
 */
#include "xmpp/net/networkmonitoring.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
#include <QNetworkConfigurationManager>
#include <QTimer>

#include <mutex>

namespace {

QMutex defaultHostMutex;
QString configuredDefaultHost = QStringLiteral("www.baidu.com");

}  // namespace

NetworkMonitoring::NetworkMonitoring(RetryScheduler scheduler, QObject *parent)
    : QObject(parent), m_scheduler(std::move(scheduler)), m_configurations(new QNetworkConfigurationManager)
{
    if (!m_scheduler) {
        // With this as context object, the timer fires on the monitor's thread and is dropped if
        // the monitor is destroyed. A scheduler passed in must respect both, since the retry uses
        // this.
        m_scheduler = [this](int delayMs, std::function<void()> retry) {
            QTimer::singleShot(delayMs, this, std::move(retry));
        };
    }
}

NetworkMonitoring::~NetworkMonitoring() = default;

NetworkMonitoring *NetworkMonitoring::instance()
{
    static NetworkMonitoring *monitor = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        monitor = new NetworkMonitoring;
        // The first caller may be on another thread, so the monitor moves to the application's,
        // whose event loop delivers results and timers.
        if (QCoreApplication::instance())
            monitor->moveToThread(QCoreApplication::instance()->thread());
    });
    return monitor;
}

void NetworkMonitoring::startMonitoring(const QString &host)
{
    NetworkMonitoring *monitor = instance();
    const QString name = host.isEmpty() ? defaultHost() : host;
    QMetaObject::invokeMethod(monitor, [monitor, name] { monitor->startLookup(name); });
}

QString NetworkMonitoring::defaultHost()
{
    QMutexLocker lock(&defaultHostMutex);
    return configuredDefaultHost;
}

void NetworkMonitoring::setDefaultHost(const QString &host)
{
    QMutexLocker lock(&defaultHostMutex);
    configuredDefaultHost = host;
}

int NetworkMonitoring::retryDelaySeconds(int failures)
{
    // One to 4 failures wait as many seconds, 5 wait 10, 9 wait 18, and from 10 on the delay stays
    // at 60.
    if (failures <= 4)
        return failures;
    if (failures <= 9)
        return 2 * failures;
    return 60;
}

void NetworkMonitoring::startLookup(const QString &host)
{
    m_host = host.isEmpty() ? defaultHost() : host;
    m_systemOnline = m_configurations->isOnline();
    ++m_lookupsStarted;
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
    m_lookupId = QHostInfo::lookupHost(m_host, this, SLOT(onInternetlookedUp(QHostInfo)));
}

void NetworkMonitoring::onNetworkStateChanged(bool isAvailable) { Q_UNUSED(isAvailable); }

void NetworkMonitoring::onInternetlookedUp(const QHostInfo &info)
{
    // A different id means the look-up has been replaced since, so its result no longer counts.
    if (info.lookupId() != m_lookupId)
        return;
    // Cleared before the signal: a handler may start a new look-up, and clearing afterwards would
    // wipe its id and lose its result.
    m_lookupId = -1;
    m_reachable = info.error() == QHostInfo::NoError;
    if (m_reachable)
        m_everReachable = true;
    emit internetStateChange(m_reachable);
    if (m_reachable) {
        m_failures = 0;
        return;
    }
    m_failures += 1;
    const QString host = m_host;
    // A look-up started meanwhile (the session starts one at every
    // reconnection) takes this retry's place; running both would add one
    // more retry loop each time the connection came back while offline.
    const quint64 started = m_lookupsStarted;
    m_scheduler(retryDelaySeconds(m_failures) * 1000, [this, host, started] {
        if (started == m_lookupsStarted)
            startLookup(host);
    });
}

QT_WARNING_POP
