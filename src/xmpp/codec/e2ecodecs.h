#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Requests of the end-to-end key bundles, the encrypted-message envelope,
// the video conference invitation and the workspace application list. The
// answers are read with readMessage(): E2EKeyBundleQueryResponse,
// FriendE2EKeyBundleQueryResponse, MucroomE2EKeyBundleQueryResponse,
// E2EKeysPublicBundle, E2EKeysPrivateBundle, E2EMessage and
// ExternalApplicationsResponse; the decrypted head with readRawMessage()
// as E2EMessageHead.
namespace Xmpp {

QByteArray buildFriendE2EKeyBundleQueryRequest(const QString &username);
QByteArray buildMucroomE2EKeyBundleQueryRequest(const QString &group);

// The head of an encrypted chat message as raw bytes: they are encrypted
// before they travel. The two counters are widened without sign.
QByteArray buildE2EMessageHead(quint32 otkIndex, quint32 ratchetCount, const QByteArray &messageMF,
                               const QByteArray &signature, const QByteArray &hmac);
// The envelope around the encrypted head and content: the outgoing body.
QByteArray buildE2EMessage(const QByteArray &head, const QByteArray &content);

// A video conference invitation.
QByteArray buildMcuInviteRequest(const QString &callId, const QString &subject,
                                 const QStringList &members, const QStringList &pushList);
// The workspace applications of this platform.
QByteArray buildExternalApplicationsRequest();

}  // namespace Xmpp
