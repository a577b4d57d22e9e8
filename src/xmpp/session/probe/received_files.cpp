/*
 * Turns a received message that carries a file into a download request with a cleaned local file
 * name, hands it to the cloud file manager, and prints one result line when the transfer reports
 * back.
 */
#include "received_files.h"

#include "xmpp/cloud/cloudfilemanager.h"
#include "xmpp/cloud/velkcloudfiledownloader.h"
#include "xmpp/model/message.h"

#include <QDir>
#include <QRegularExpression>
#include <QTextStream>

namespace {

void say(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

bool carriesFile(Xmpp::Message::ChatMessageType type)
{
    return type == Xmpp::Message::Image || type == Xmpp::Message::Audio || type == Xmpp::Message::Video ||
           type == Xmpp::Message::File;
}

// Letters, digits, dots, dashes and underscores of the name's last part.
QString safePart(const QString &text)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    // Cutting at both kinds of slash drops any folders, and leading dots go last, so "../x/.my
    // pic.png" becomes "my_pic.png" and ".." becomes empty.
    QString part = text.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    part.replace(unsafe, QStringLiteral("_"));
    while (part.startsWith(QLatin1Char('.')))
        part.remove(0, 1);
    return part.left(100);
}

}  // namespace

ReceivedFiles::ReceivedFiles(QString folder, QObject *parent) : QObject(parent), m_folder(std::move(folder)) {}

void ReceivedFiles::take(const Xmpp::Message &message)
{
    if (!carriesFile(message.type()))
        return;
    const QString id = message.uniqueId();
    const Xmpp::Attachment attachment = message.attachment();
    const QString name = safePart(attachment.srcUri);
    // The message id leads, so equal file names from two messages get different targets. Each part
    // is cut to 100 characters, which keeps the name within 201.
    const QString target = QDir(m_folder).filePath(safePart(id) + (name.isEmpty() ? QString() : "-" + name));
    CloudDownloadRequest request;
    if (attachment.key.isEmpty() ||
        !mediaDownloadRequest({id, attachment.key}, target, message.security(), attachment.encryptHead,
                              attachment.size, &request)) {
        say(QStringLiteral("not saved %1: the message names no readable file").arg(id));
        return;
    }
    // The outcome may come after take() has returned, so the callback holds its own copies of id
    // and target and uses neither the message nor this object.
    CloudFileManager::instance()->download(request, [id, target](const CloudTransferOutcome &outcome) {
        if (outcome.result == CloudFileSucceeded)
            say(QStringLiteral("saved %1 %2 %3").arg(id).arg(outcome.bytes).arg(target));
        else
            say(QStringLiteral("not saved %1: %2").arg(id, outcome.description));
    });
}
