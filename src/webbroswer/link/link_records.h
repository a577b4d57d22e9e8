#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

// The framing of the browser link, the same for both programs. A record is
// kind ":" name ":" value ";" where the value is the standard base64 text
// of the payload bytes; all record text is ASCII. Writers always write the
// three fields, so an empty payload gives an empty value field.
namespace BrowserLink {

// One record ready to write.
QByteArray encodeRecord(const char* kind, const QByteArray& name, const QByteArray& payload);
// The payload is the UTF-8 bytes of the text.
QByteArray encodeTextRecord(const char* kind, const QByteArray& name, const QString& text);

// One record split at ":" (empty fields kept). Fields after the third are
// ignored; fieldCount still counts them, up to 3.
struct Record {
    int fieldCount = 0;  // 1, 2 or 3 (3 for three or more)
    QByteArray kind;
    QByteArray name;
    QByteArray value;  // the third field, base64 text; empty with fewer fields

    // The value decoded leniently: characters outside the base64 alphabet
    // are skipped and an empty value gives no bytes.
    QByteArray payload() const;
    // The payload read as UTF-8 text, ending at its first NUL byte.
    QString payloadText() const;
};

Record parseRecord(const QByteArray& text);

// Text as "true" and "false", and read back: true when, trimmed and in lower
// case, it is "true".
QByteArray flagText(bool value);
bool readFlag(const QString& text);

// Cuts what arrives on the socket into records. Each feed is the bytes of
// one read: they end at their first NUL byte (the rest of that read is
// lost), complete records are returned in order without their ";" (empty
// parts between two ";" included), and what follows the last ";" waits for
// the next read. Each byte is looked at once; the unfinished tail is kept
// as shared references to the reads it came in (raw-data reads are copied,
// their owner may reuse them) and a long record arriving in many reads is
// copied once, when its ";" arrives.
class RecordReader {
public:
    QList<QByteArray> feed(const QByteArray& bytes);
    // Forgets an unfinished record (the connection went away).
    void clear();
    // The unfinished tail, joined.
    QByteArray pending() const;
    int pendingSize() const { return pendingSize_; }

private:
    struct Piece {
        QByteArray read;
        int from;
        int length;
    };
    void keep(const QByteArray& bytes, int from, int length);
    // The kept tail followed by length bytes at data, as one record.
    QByteArray join(const char* data, int length);

    std::vector<Piece> pieces_;
    int pendingSize_ = 0;
};

}  // namespace BrowserLink
