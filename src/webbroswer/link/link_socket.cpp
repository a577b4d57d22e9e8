/*
 * Works out where two local programs meet and opens the socket there. linkSocketName hashes the
 * browser folder into a name, linkSocketPath hashes that name into a file name under the folder
 * privateRuntimeFolder accepts, and listenAt listens at the result. An empty string carries
 * failure along this path, so a refused runtime folder ends as false from listenAt.
 */
#include "webbroswer/link/link_socket.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BrowserLink {

QString installationGuid() {
    return QStringLiteral("{6F2A41C7-93B0-4E5D-8C1A-7D3E2B9F0A64}");
}

QString linkSocketName(const QString& browserFolder, const QString& guid) {
    // Through UTF-8 and back first, as both programs do; it changes nothing
    // for a valid path.
    const QString folder = QString::fromUtf8(browserFolder.toUtf8());
    const QByteArray digest = QCryptographicHash::hash(folder.toLocal8Bit(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("Global\\") + QString::fromLatin1(digest) + QStringLiteral("-ChannelWebBroswerProcess-") +
           guid;
}

QString privateRuntimeFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        return QString();
    }
    struct stat info = {};
    // lstat does not follow a symbolic link, so a link in the folder's place is refused. Mode 0700
    // passes; 0750 leaves 050 under the mask and is refused.
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & 077)) {
        return QString();
    }
    return folder;
}

QString linkSocketPath(const QString& socketName) {
    const QString folder = privateRuntimeFolder();
    if (folder.isEmpty()) {
        return QString();
    }
    const QByteArray digest = QCryptographicHash::hash(socketName.toUtf8(), QCryptographicHash::Md5).toHex();
    return folder + QStringLiteral("/tnx-") + QString::fromLatin1(digest) + QStringLiteral(".sock");
}

bool listenAt(QLocalServer& server, const QString& socketPath) {
    if (socketPath.isEmpty()) {
        return false;
    }
    // Only one messenger runs per installation, so a socket file already
    // there was left by one that crashed; listening would fail on it.
    QLocalServer::removeServer(socketPath);
    // Must come before listen, which applies the option while it creates the socket.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    return server.listen(socketPath);
}

PeerCredentials peerCredentials(qintptr socketDescriptor) {
    PeerCredentials peer;
    struct ucred credentials = {};
    socklen_t length = sizeof(credentials);
    if (socketDescriptor >= 0 &&
        ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
        length == sizeof(credentials)) {
        peer.known = true;
        peer.processId = credentials.pid;
        peer.userId = credentials.uid;
    }
    // On failure known stays false and userId stays 0, which is also root's id, so test known
    // before reading the ids.
    return peer;
}

quint32 currentUserId() {
    return quint32(::getuid());
}

}  // namespace BrowserLink
