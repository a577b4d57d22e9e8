#pragma once

#include <QObject>
#include <QString>

namespace Xmpp {
class Message;
}

// Downloads the file of each received picture, video, file or voice
// message into one folder, deciphered for a secure chat, and prints
// "saved ID BYTES PATH" or "not saved ID: REASON". The file is named from
// the message id and the last part of the name the message gives, so no
// sender picks a path.
class ReceivedFiles : public QObject
{
    Q_OBJECT

public:
    explicit ReceivedFiles(QString folder, QObject *parent = nullptr);
    // Skips messages without a file.
    void take(const Xmpp::Message &message);

private:
    QString m_folder;
};
