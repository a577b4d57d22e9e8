#pragma once

#include "kxmpp/kxmpplogger.h"

#include <QObject>

// Base of the layer's objects that log. Its signals rise to a Qt parent that
// is itself loggable, so messages of the SASL mechanism, the extensions and
// the stream reach the client, which feeds one KXmppLogger.
class KXmppLoggable : public QObject
{
    Q_OBJECT

public:
    explicit KXmppLoggable(QObject *parent = nullptr);

signals:
    void setGauge(const QString &gauge, double value);
    void logMessage(KXmppLogger::MessageType type, const QString &msg);
    void updateCounter(const QString &counter, qint64 amount);
    void updateCounter(const QString &counter);

public:
    void debug(const QString &message) { emit logMessage(KXmppLogger::DebugMessage, message); }
    void info(const QString &message) { emit logMessage(KXmppLogger::InformationMessage, message); }
    void warning(const QString &message) { emit logMessage(KXmppLogger::WarningMessage, message); }
    void logReceived(const QString &message) { emit logMessage(KXmppLogger::ReceivedMessage, message); }
    void logSent(const QString &message) { emit logMessage(KXmppLogger::SentMessage, message); }

protected:

    void childEvent(QChildEvent *event) override;
};
