/*
 * Cuts a file into the ranges a chunk store wants, writes the JSON and multipart bodies that go
 * up, and checks the JSON that comes back. planChunks' slices are what chunkListJson lists, and
 * the two answer checks compare a store's reply with what was sent. Nothing is kept between calls.
 */
#include "xmpp/cloud/storeforms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace cloudFile {

// Size 10 with chunk size 4 needs three ids and gives (0, 4), (4, 4) and (8, 2). Size 0 needs
// none, so any id given with it ends in nullopt.
std::optional<QList<ChunkSlice>> planChunks(qint64 size, quint64 chunkSize, const QStringList &chunkIds)
{
    QList<ChunkSlice> slices;
    if (chunkSize == 0 || chunkIds.isEmpty())
        return slices;
    if (size < 0)
        return std::nullopt;
    const quint64 bytes = quint64(size);
    // Rounded up through the remainder, since adding chunkSize - 1 first could overflow with a
    // huge chunk size.
    const quint64 needed = bytes / chunkSize + (bytes % chunkSize ? 1 : 0);
    if (needed != quint64(chunkIds.size()))
        return std::nullopt;
    for (int k = 0; k < chunkIds.size(); ++k) {
        // The count check above keeps every offset below size, so neither the product nor the
        // subtraction can wrap.
        const qint64 offset = qint64(quint64(k) * chunkSize);
        // Unsigned: a chunk size beyond the signed range still cuts right.
        slices.append({chunkIds.at(k), offset, qint64(qMin(chunkSize, quint64(size - offset)))});
    }
    return slices;
}

QByteArray chunkListJson(const QList<ChunkSlice> &chunks, qint64 total)
{
    QJsonArray list;
    for (const ChunkSlice &chunk : chunks)
        list.append(QJsonObject{{QStringLiteral("fid"), chunk.fid},
                                {QStringLiteral("offset"), double(chunk.offset)},
                                {QStringLiteral("size"), double(chunk.size)}});
    return QJsonDocument(QJsonObject{{QStringLiteral("chunks"), list}, {QStringLiteral("size"), double(total)}})
        .toJson(QJsonDocument::Compact);
}

QByteArray multipartForm(const QList<QPair<QByteArray, QByteArray>> &fields, const QByteArray &fileField,
                         const QByteArray &fileName, const QByteArray &data, QByteArray *contentType)
{
    // Random and long enough never to occur in the file by chance.
    const QByteArray boundary = "tvx-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
        + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray body;
    body.reserve(data.size() + 512);
    for (const auto &field : fields) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.first + "\"\r\n\r\n";
        body += field.second + "\r\n";
    }
    QByteArray safeName = fileName;
    // A quote or line break would end the file name or its header line early: a"b.txt goes out as
    // a_b.txt.
    safeName.replace('"', '_').replace('\r', '_').replace('\n', '_');
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + fileField + "\"; filename=\""
        + safeName + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    body += data;
    body += "\r\n--" + boundary + "--\r\n";
    *contentType = "multipart/form-data; boundary=" + boundary;
    return body;
}

std::optional<QString> bucketAnswerKey(const QByteArray &answer, const QString &sentKey)
{
    // Bytes that are not a JSON object give an empty object here, so the key is missing and the
    // answer is turned down.
    const QJsonObject object = QJsonDocument::fromJson(answer).object();
    const QJsonValue key = object.value(QStringLiteral("key"));
    if (!key.isString() || key.toString().isEmpty() || key.toString() != sentKey)
        return std::nullopt;
    return key.toString();
}

bool chunkAnswerMatches(const QByteArray &answer, const QString &fid, qint64 size)
{
    const QJsonObject object = QJsonDocument::fromJson(answer).object();
    const QJsonValue size_ = object.value(QStringLiteral("size"));
    return object.value(QStringLiteral("fid")).toString() == fid && size_.isDouble()
        && qint64(size_.toDouble()) == size;
}

}  // namespace cloudFile
