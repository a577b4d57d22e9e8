#pragma once

#include <QHostInfo>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QNetworkConfigurationManager;

// Tells whether the internet can be reached by resolving a well-known host
// name. Every look-up ends with one internetStateChange; while the name does
// not resolve the look-up is repeated after a delay that grows with the
// failures in a row (1 to 4 s, then twice the count, then a minute). Lives on
// the GUI thread.
class NetworkMonitoring : public QObject
{
    Q_OBJECT

public:
    // Runs a retry after the given milliseconds; the default is a single-shot
    // timer on the monitor's thread. Tests pass their own clock.
    using RetryScheduler = std::function<void(int delayMs, std::function<void()> retry)>;

    explicit NetworkMonitoring(RetryScheduler scheduler = RetryScheduler(), QObject *parent = nullptr);
    ~NetworkMonitoring() override;

    // The process-wide monitor, made on first use (on the GUI thread).
    static NetworkMonitoring *instance();
    // Starts a look-up of the host on the process-wide monitor; an empty host
    // means the default host.
    static void startMonitoring(const QString &host = QString());

    // The host resolved when none is given: a large public web site expected
    // to resolve whenever the internet is reachable. A setting.
    static QString defaultHost();
    static void setDefaultHost(const QString &host);

    // Seconds before the retry that follows the given count of failures in a
    // row (counted from 1).
    static int retryDelaySeconds(int failures);

    // Aborts a pending look-up (its answer is ignored) and starts a new one.
    void startLookup(const QString &host);

    bool everReachable() const { return m_everReachable; }
    bool reachable() const { return m_reachable; }
    bool systemOnline() const { return m_systemOnline; }
    bool lookupPending() const { return m_lookupId >= 0; }
    int failures() const { return m_failures; }
    QString host() const { return m_host; }

signals:
    void internetStateChange(bool isAvailable);

public slots:
    // The operating system's own online signal is not trusted over a look-up.
    void onNetworkStateChanged(bool isAvailable);
    void onInternetlookedUp(const QHostInfo &host);

private:
    RetryScheduler m_scheduler;
    bool m_everReachable = false;
    bool m_reachable = false;
    bool m_systemOnline = false;
    int m_lookupId = -1;
    int m_failures = 0;
    // Look-ups started so far; a retry runs only when none started after it
    // was scheduled.
    quint64 m_lookupsStarted = 0;
    QString m_host;
    // The source of the system's online state; Qt 5 has no newer one.
    std::unique_ptr<QNetworkConfigurationManager> m_configurations;
};
