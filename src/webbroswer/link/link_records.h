#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

// The framing of the browser link, the same for both programs. A record is
// kind ":" name ":" value ";" where the value is the standard base64 text
// of the payload bytes; all record text is ASCII. Writers always write the
// three fields, so an empty payload gives an empty value field.
namespace BrowserLink {

// One record ready to write.
QByteArray encodeRecord(const char* kind, const QByteArray& name, const QByteArray& payload);
// The payload is the UTF-8 bytes of the text.
QByteArray encodeTextRecord(const char* kind, const QByteArray& name, const QString& text);

// A run of bytes of one read, kept by sharing the read.
struct RecordSlice {
    QByteArray read;
    int from;
    int length;
};

}  // namespace BrowserLink

// Moved by its bytes when the slices grow: no reference counts touched.
Q_DECLARE_TYPEINFO(BrowserLink::RecordSlice, Q_MOVABLE_TYPE);

namespace BrowserLink {

// The bytes of one record as the reader cut them: slices of the reads they
// came in, shared with those reads and never copied, so a record of
// megabytes that arrived in thousands of reads costs no join. Small records
// are one slice. Callers that need one array join it; the payload of a
// parsed record is decoded straight from the slices.
class RecordText {
public:
    RecordText() = default;
    // The whole array as one slice (shared, not copied).
    RecordText(const QByteArray& bytes);  // NOLINT(google-explicit-constructor): a record may be given as one array

    int size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    // The bytes as one array (a whole read is shared, not copied).
    QByteArray join() const;
    // The offset of the first c at or after from, or -1.
    int indexOf(char c, int from = 0) const;
    // length bytes from offset from (to the end when length is negative).
    RecordText mid(int from, int length = -1) const;
    // Without white space at both ends, as QByteArray::trimmed.
    RecordText trimmed() const;
    // Calls visit(const char* data, int length) for each slice in order.
    template <typename Visit>
    void forEachSlice(Visit&& visit) const {
        for (const Slice& slice : slices_) {
            visit(slice.read.constData() + slice.from, slice.length);
        }
    }

private:
    friend class RecordReader;
    using Slice = RecordSlice;
    void append(const QByteArray& read, int from, int length);

    // Shared, so that handing a record on copies no slice.
    QVector<Slice> slices_;
    int size_ = 0;
};

// One record split at ":" (empty fields kept). Fields after the third are
// ignored; fieldCount still counts them, up to 3.
struct Record {
    int fieldCount = 0;  // 1, 2 or 3 (3 for three or more)
    QByteArray kind;
    QByteArray name;
    RecordText value;  // the third field, base64 text; empty with fewer fields

    // The value decoded leniently, slice by slice: characters outside the
    // base64 alphabet are skipped and an empty value gives no bytes.
    QByteArray payload() const;
    // The payload read as UTF-8 text, ending at its first NUL byte.
    QString payloadText() const;
};

Record parseRecord(const RecordText& text);

// Text as "true" and "false", and read back: true when, trimmed and in lower
// case, it is "true".
QByteArray flagText(bool value);
bool readFlag(const QString& text);

// Cuts what arrives on the socket into records. Each feed is the bytes of
// one read: they end at their first NUL byte (the rest of that read is
// lost), complete records are returned in order without their ";" (empty
// parts between two ";" included), and what follows the last ";" waits for
// the next read. Each byte is looked at once and none is copied: records
// and the unfinished tail are slices of the reads (a raw-data read is
// copied once, its owner may reuse its buffer).
class RecordReader {
public:
    QList<RecordText> feed(const QByteArray& bytes);
    // Forgets an unfinished record (the connection went away).
    void clear();
    // The unfinished tail, joined.
    QByteArray pending() const { return pending_.join(); }
    int pendingSize() const { return pending_.size(); }

private:
    RecordText pending_;
};

}  // namespace BrowserLink
