#include "kxmpp/kxmpplogger.h"

#include "kxmpp/kxmpptrafficmask.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <memory>

class KXmppLoggerPrivate
{
public:
    KXmppLogger::LoggingType loggingType = KXmppLogger::NoLogging;
    std::unique_ptr<QFile> logFile;
    QString logFilePath = QStringLiteral("KXmppClientLog.log");
    KXmppLogger::MessageTypes messageTypes = KXmppLogger::AnyMessage;
    bool logPayloads = false;
    KXmppLogger::FileOpener openFile;

    bool accepts(KXmppLogger::MessageType type) const
    {
        if (type == KXmppLogger::NoMessage)
            return messageTypes == KXmppLogger::NoMessage;
        return (messageTypes & type) == type;
    }
};

KXmppLogger::KXmppLogger(QObject *parent)
    : QObject(parent)
    , d(new KXmppLoggerPrivate)
{
    qRegisterMetaType<KXmppLogger::MessageType>("KXmppLogger::MessageType");
}

KXmppLogger::~KXmppLogger()
{
    delete d;
}

KXmppLogger *KXmppLogger::defaultLogger()
{
    static KXmppLogger *const logger = new KXmppLogger;
    return logger;
}

QString KXmppLogger::messageTypeName(MessageType type)
{
    switch (type) {
    case DebugMessage:
        return QStringLiteral("DEBUG");
    case InformationMessage:
        return QStringLiteral("INFO");
    case WarningMessage:
        return QStringLiteral("WARNING");
    case ReceivedMessage:
        return QStringLiteral("RECEIVED");
    case SentMessage:
        return QStringLiteral("SENT");
    default:
        return QString();
    }
}

QString KXmppLogger::logFilePath() const { return d->logFilePath; }

void KXmppLogger::setLogFilePath(const QString &path)
{
    if (path == d->logFilePath)
        return;
    d->logFilePath = path;
    reopen();
}

KXmppLogger::LoggingType KXmppLogger::loggingType() const { return d->loggingType; }

void KXmppLogger::setLoggingType(LoggingType type)
{
    if (type == d->loggingType)
        return;
    d->loggingType = type;
    reopen();
}

KXmppLogger::MessageTypes KXmppLogger::messageTypes() const { return d->messageTypes; }
void KXmppLogger::setMessageTypes(MessageTypes types) { d->messageTypes = types; }
bool KXmppLogger::logPayloads() const { return d->logPayloads; }
void KXmppLogger::setLogPayloads(bool logPayloads) { d->logPayloads = logPayloads; }

void KXmppLogger::setFileOpener(FileOpener opener)
{
    d->openFile = std::move(opener);
    reopen();
}

void KXmppLogger::log(MessageType type, const QString &text)
{
    if (!d->accepts(type))
        return;

    const bool traffic = type == SentMessage || type == ReceivedMessage;
    const QString safeText = traffic ? KXmppTrafficMask::maskedCopy(text, d->logPayloads) : text;
    const QString line = QDateTime::currentDateTime().toString() + QLatin1Char(' ') + messageTypeName(type)
                         + QLatin1Char(' ') + safeText;

    switch (d->loggingType) {
    case FileLogging: {
        // A file that could not be opened is tried again with the next line.
        if (!d->logFile || !d->logFile->isOpen()) {
            d->logFile = std::make_unique<QFile>(d->logFilePath);
            const bool opened = d->openFile ? d->openFile(*d->logFile)
                                            : d->logFile->open(QIODevice::WriteOnly | QIODevice::Append);
            if (!opened)
                return;
        }
        QTextStream stream(d->logFile.get());
        stream.setCodec("UTF-8");
        stream << line << "\n";
        stream.flush();
        break;
    }
    case StdoutLogging: {
        const QByteArray bytes = line.toLocal8Bit();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        break;
    }
    case SignalLogging:
        emit message(type, safeText);
        break;
    default:
        break;
    }
}

void KXmppLogger::setGauge(const QString &gauge, double value)
{
    Q_UNUSED(gauge)
    Q_UNUSED(value)
}

void KXmppLogger::updateCounter(const QString &counter, qint64 amount)
{
    Q_UNUSED(counter)
    Q_UNUSED(amount)
}

void KXmppLogger::reopen()
{
    d->logFile.reset();
}
