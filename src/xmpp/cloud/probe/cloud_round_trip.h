#pragma once

#include "kxmpp/kxmppconfiguration.h"

#include <QObject>
#include <QString>

// One round trip of a file: sign in, (for a secure chat) fetch both key
// bundles, upload, download to a scratch file beside nothing of the user's,
// compare. Prints one line per step; ends with exit code 0 when the same
// bytes came back, else 1 after the reason. Never prints a token or key.
class CloudRoundTrip : public QObject
{
    Q_OBJECT

public:
    CloudRoundTrip(KXmppConfiguration configuration, QString file, QString peer, bool secure, int timeoutMs);

    void start();

signals:
    void finished(int exitCode);

private:
    void onSignedIn();
    void upload();
    void fail(const QString &reason);

    KXmppConfiguration m_configuration;
    QString m_file;
    QString m_peer;
    bool m_secure;
    int m_timeoutMs;
    bool m_signedIn = false;
    bool m_done = false;
};
