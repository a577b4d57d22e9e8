#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The forms the object stores speak: what goes up and what their answers
// say. Pure functions over bytes, so that every answer a store (or an
// attacker in its place) can give is tried by the fuzzer.
namespace cloudFile {

struct ChunkSlice
{
    QString fid;
    qint64 offset = 0;
    qint64 size = 0;
};

// How a file of size bytes is cut under the server's chunk size and ids:
// empty (the file goes up whole) when chunkSize is 0 or there is no id;
// nullopt when the ids are not exactly ceil(size / chunkSize), in which case
// nothing may be sent. Chunk k starts at k * chunkSize; only the last one may
// be shorter.
std::optional<QList<ChunkSlice>> planChunks(qint64 size, quint64 chunkSize, const QStringList &chunkIds);

// The chunk list stored under the file's id: {"chunks": [{"fid", "offset",
// "size"}, ...], "size": total}.
QByteArray chunkListJson(const QList<ChunkSlice> &chunks, qint64 total);

// A multipart/form-data body of text fields and one file field last; the
// content type to send with it comes back in contentType.
QByteArray multipartForm(const QList<QPair<QByteArray, QByteArray>> &fields, const QByteArray &fileField,
                         const QByteArray &fileName, const QByteArray &data, QByteArray *contentType);

// The bucket store's answer to a form: the key it stored, when it names the
// key that was sent; nullopt for anything else.
std::optional<QString> bucketAnswerKey(const QByteArray &answer, const QString &sentKey);
// The chunk store's answer: true when it names the fid and the byte count
// that were sent.
bool chunkAnswerMatches(const QByteArray &answer, const QString &fid, qint64 size);

}  // namespace cloudFile
