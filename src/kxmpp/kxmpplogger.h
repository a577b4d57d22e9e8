#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QFile;

class KXmppLoggerPrivate;

// Sink of the XMPP layer's log messages: filters them by kind and writes them
// to a file, to standard output or out through the message signal.
//
// Sent and received traffic is masked before it is written: SASL payloads,
// passwords, digests and token-like values never reach the log; message
// bodies and custom IQ and presence payloads only when logPayloads is set
// (off by default, a debugging aid).
class KXmppLogger : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString logFilePath READ logFilePath WRITE setLogFilePath)
    Q_PROPERTY(LoggingType loggingType READ loggingType WRITE setLoggingType)
    Q_PROPERTY(MessageTypes messageTypes READ messageTypes WRITE setMessageTypes)
    Q_PROPERTY(bool logPayloads READ logPayloads WRITE setLogPayloads)

public:
    enum LoggingType {
        NoLogging = 0,
        FileLogging = 1,
        StdoutLogging = 2,
        SignalLogging = 4,
    };
    Q_ENUM(LoggingType)

    enum MessageType {
        NoMessage = 0,
        DebugMessage = 1,
        InformationMessage = 2,
        WarningMessage = 4,
        ReceivedMessage = 8,
        SentMessage = 16,
        AnyMessage = 31,
    };
    Q_DECLARE_FLAGS(MessageTypes, MessageType)
    Q_FLAG(MessageTypes)

    explicit KXmppLogger(QObject *parent = nullptr);
    ~KXmppLogger() override;

    // The process-wide logger, made on first use and never deleted.
    static KXmppLogger *defaultLogger();

    // The name of a kind in a log line ("DEBUG", "INFO", ...); empty for
    // NoMessage, AnyMessage and combinations.
    static QString messageTypeName(MessageType type);

    QString logFilePath() const;
    // A different path closes the open file; the next message opens the new one.
    void setLogFilePath(const QString &path);
    LoggingType loggingType() const;
    // A different type closes the open file.
    void setLoggingType(LoggingType type);
    MessageTypes messageTypes() const;
    void setMessageTypes(MessageTypes types);
    bool logPayloads() const;
    void setLogPayloads(bool logPayloads);
    // Opens the log file (named already) for appending; false when it
    // cannot. Unset, the file is opened with the process's default rights.
    using FileOpener = std::function<bool(QFile &file)>;
    void setFileOpener(FileOpener opener);
    // A file takes lines up to this many bytes, counting what it held when
    // opened; then one line says the rest is dropped until another file.
    void setFileLimit(qint64 bytes);

public slots:
    void log(KXmppLogger::MessageType type, const QString &text);
    virtual void setGauge(const QString &gauge, double value);
    virtual void updateCounter(const QString &counter, qint64 amount);
    // Closes the file; the next file message opens it again.
    void reopen();

signals:
    // Accepted messages under SignalLogging (traffic already masked).
    void message(KXmppLogger::MessageType type, const QString &text);

private:
    KXmppLoggerPrivate *const d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(KXmppLogger::MessageTypes)
Q_DECLARE_METATYPE(KXmppLogger::MessageType)
