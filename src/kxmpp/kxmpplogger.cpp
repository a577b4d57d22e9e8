#include "kxmpp/kxmpplogger.h"

#include "core/logline/control_escapes.h"
#include "kxmpp/kxmpptrafficmask.h"

#include <QFile>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// The characters of a logged text or attribute value kept when payloads are.
constexpr int kTrafficValueLimit = 256;

// The traffic log keeps one file for the whole run, and a run lasts weeks:
// the stanzas peers and the server choose to send must not fill the disk.
constexpr qint64 kDefaultFileLimit = 64LL * 1024 * 1024;

// The head's "MM-dd hh:mm:ss.zzz " of the local time now (the year is in the
// file's name). QDateTime's local clock reads the zone's rules again at
// every call, a file check each time, and a burst logs a line per stanza;
// the C library keeps the rules it read first.
QString localStamp()
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local = {};
    localtime_r(&now.tv_sec, &local);
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof(buffer), "%02d-%02d %02d:%02d:%02d.%03d ", local.tm_mon + 1,
                                     local.tm_mday, local.tm_hour, local.tm_min, qMin(local.tm_sec, 59),
                                     int(now.tv_nsec / 1000000));
    return QString::fromLatin1(buffer, qBound(0, length, int(sizeof(buffer)) - 1));
}

} // namespace

class KXmppLoggerPrivate
{
public:
    KXmppLogger::LoggingType loggingType = KXmppLogger::NoLogging;
    std::unique_ptr<QFile> logFile;
    QString logFilePath = QStringLiteral("KXmppClientLog.log");
    KXmppLogger::MessageTypes messageTypes = KXmppLogger::AnyMessage;
    bool logPayloads = false;
    KXmppLogger::FileOpener openFile;
    qint64 fileLimit = kDefaultFileLimit;
    // Of the open file, with what it held when opened.
    qint64 fileBytes = 0;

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

void KXmppLogger::setFileLimit(qint64 bytes) { d->fileLimit = bytes; }

void KXmppLogger::log(MessageType type, const QString &text)
{
    if (!d->accepts(type))
        return;

    const bool traffic = type == SentMessage || type == ReceivedMessage;
    if (d->loggingType == SignalLogging) {
        emit message(type, traffic ? KXmppTrafficMask::maskedCopy(text, d->logPayloads) : text);
        return;
    }
    if (d->loggingType != FileLogging && d->loggingType != StdoutLogging)
        return;
    // Traffic is written a line per stanza, long values cut: a burst's
    // chunks would make the file grow by their whole size.
    QStringList texts = traffic ? KXmppTrafficMask::maskedStanzas(text, d->logPayloads, kTrafficValueLimit)
                                : QStringList{text};
    if (texts.isEmpty())
        texts.append(QString());
    const QString head = localStamp() + messageTypeName(type) + QLatin1Char(' ');
    QString lines;
    // A peer picks ids and texts that the server passes on with bare line
    // breaks, and the server its error texts: escaped, none of them starts a
    // line of its own.
    for (const QString &piece : qAsConst(texts))
        lines += head + Logs::escapeControls(piece) + QLatin1Char('\n');

    if (d->loggingType == StdoutLogging) {
        const QByteArray bytes = lines.toLocal8Bit();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
        return;
    }
    // A file that could not be opened is tried again with the next line.
    if (!d->logFile || !d->logFile->isOpen()) {
        d->logFile = std::make_unique<QFile>(d->logFilePath);
        const bool opened = d->openFile ? d->openFile(*d->logFile)
                                        : d->logFile->open(QIODevice::WriteOnly | QIODevice::Append);
        if (!opened)
            return;
        d->fileBytes = d->logFile->size();
    }
    const QByteArray bytes = lines.toUtf8();
    if (d->fileBytes + bytes.size() > d->fileLimit) {
        // Said once: a file reopened past its limit already says it.
        if (d->fileBytes <= d->fileLimit) {
            const QString note = localStamp() + messageTypeName(WarningMessage)
                                 + QStringLiteral(" log file full, lines dropped until the next file\n");
            d->logFile->write(note.toUtf8());
            d->logFile->flush();
            d->fileBytes = d->fileLimit + 1;
        }
        return;
    }
    d->fileBytes += bytes.size();
    d->logFile->write(bytes);
    d->logFile->flush();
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
