#pragma once

#include <QString>
#include <QtGlobal>

class QLocalServer;

// Where the two programs meet. Both compute the same link name from the
// browser program's folder; on this system the name is too long for a Unix
// socket path, so the socket itself lives in the user's private runtime
// folder under a short name derived from it.
namespace BrowserLink {

// The installation identifier compiled into both programs: a GUID in braces,
// kept exactly as written. A different value in either program means the
// browser program never finds the messenger.
QString installationGuid();

// "Global\" + the MD5 (32 lowercase hex digits) of the folder's local 8-bit
// bytes + "-ChannelWebBroswerProcess-" + guid. browserFolder is the folder
// holding the browser program as the toolkit reports application folders:
// forward slashes, no trailing slash (the messenger passes its own
// application folder + "/webview").
QString linkSocketName(const QString& browserFolder, const QString& guid = installationGuid());

// The user's runtime folder ($XDG_RUNTIME_DIR) when it is a folder of this
// user that nobody else may enter; else empty.
QString privateRuntimeFolder();

// "<runtime folder>/tnx-<MD5 hex of the name's bytes>.sock"; empty when
// there is no private runtime folder.
QString linkSocketPath(const QString& socketName);

// Starts listening at the path, after removing a socket file a crashed
// messenger left there; only this user may connect. False (the server's
// error string says why) when the path is empty or listening fails.
bool listenAt(QLocalServer& server, const QString& socketPath);

// Who is at the other end of a connected local socket.
struct PeerCredentials {
    bool known = false;
    qint64 processId = 0;
    quint32 userId = 0;
};
PeerCredentials peerCredentials(qintptr socketDescriptor);

// The user id this process runs as.
quint32 currentUserId();

}  // namespace BrowserLink
