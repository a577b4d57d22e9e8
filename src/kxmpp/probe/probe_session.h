#pragma once

#include "kxmpp/kxmppclient.h"
#include "kxmpp/kxmppconfiguration.h"
#include "kxmpp/kxmpplogger.h"

#include <QObject>
#include <QTimer>

// One sign-in attempt: reports "connected as <JID>" or the first reason it
// failed, then finishes with the exit code.
class ProbeSession : public QObject
{
    Q_OBJECT

public:
    explicit ProbeSession(const KXmppConfiguration &configuration, int timeoutMs);
    void start();

signals:
    void finished(int exitCode);

private:
    void succeed();
    void fail(const QString &reason);

    KXmppConfiguration m_configuration;
    KXmppClient m_client;
    KXmppLogger m_logger;
    QTimer m_timeout;
    QString m_lastWarning;
    bool m_done = false;
};
