#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Requests of the cloud-notes categories, the upload tokens of the two file
// stores, the file-store capacity and the file and message queries of a
// session. Each returns the base64 text of its message. Numbers of the
// schema's enumerations (chat type, sort kind, content type) that the schema
// does not know leave their field out: the field cannot hold them. Answers
// are read with readMessage(): the Pelto*Response messages,
// GetUploadToketResponse, GetSeaweedfsUploadTokenResponse,
// GetSeaweedfsCapacityResponse, CapacityManagementGetResponse and
// MessageManagementGetResponse.
namespace Xmpp {

// A page of a category's messages is this long.
constexpr quint64 kCloudCategoryPageLength = 24;
// Upload tokens are asked for this many seconds.
constexpr quint64 kUploadTokenSeconds = 43200;

QByteArray buildPeltoDirectoryCreateRequest(const QString &name, quint64 parentId);
QByteArray buildPeltoDirectoryModifyRequest(quint64 categoryId, const QString &name);
QByteArray buildPeltoDirectoryDeleteRequest(quint64 categoryId);
QByteArray buildPeltoMessageDirectoryQueryRequest(quint64 categoryId, quint64 index);
QByteArray buildPeltoMessageSetRequest(quint64 categoryId, const QList<quint64> &seqNos);

QByteArray buildGetUploadTokeRequest(const QString &policy, const QString &receiver, int chatType,
                                     quint64 size);
// The chat type is sent only for channels and bots.
QByteArray buildGetSeaweedfsUploadTokenRequest(const QString &sessionId, quint64 size, int chatType);
QByteArray buildGetSeaweedfsCapacityRequest(const QString &sessionId);

// The chat type follows from the name: a user id ("u" and digits) is a
// single chat, anything else a group.
QByteArray buildCapacityManagementGetRequest(const QString &name, quint64 index, quint64 length,
                                             int sortType);
QByteArray buildMessageManagementGetRequest(const QString &sessionId, int contentType, quint64 index,
                                            quint64 length, const QString &filter);

}  // namespace Xmpp
