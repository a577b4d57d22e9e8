#pragma once

#include "storage/filekey.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

namespace Local {

class AuthKey;
struct FileReadDescriptor;

// One enciphered record. For writing, data starts with 4 bytes reserved for
// the record's length and stream writes after them; after a successful
// decryptLocal, stream reads the content after those 4 bytes.
class EncryptedDescriptor {
public:
    EncryptedDescriptor();
    // For writing, with a capacity hint for the content (what it reserves
    // is capped; the record still grows past it).
    explicit EncryptedDescriptor(qint64 sizeHint);
    ~EncryptedDescriptor();
    EncryptedDescriptor(const EncryptedDescriptor&) = delete;
    EncryptedDescriptor& operator=(const EncryptedDescriptor&) = delete;

    // Detaches the stream and closes the buffer.
    void finish();
    // Takes the plaintext and opens it for reading at offset 4.
    void openForReading(const QByteArray& plaintext);

    QByteArray data;
    QBuffer buffer;
    QDataStream stream;
};

// Finishes the record and returns its stored form: the 16-byte message key
// (SHA-1 prefix of the padded plaintext) and the padded plaintext enciphered
// with AES-256-IGE. False when the key was never created.
bool prepareEncrypted(EncryptedDescriptor& record, const AuthKey& key, QByteArray* stored);

// Deciphers and checks a stored record into result; false with a log line for
// a wrong size, a wrong key or an impossible length.
bool decryptLocal(EncryptedDescriptor& result, const QByteArray& stored, const AuthKey& key);

// readFile, then the file's single block deciphered with the local key; the
// file descriptor's stream then reads the record's content. On failure the
// descriptor is emptied, its status telling why (Damaged also for a record
// that does not decipher).
bool readEncryptedFile(FileReadDescriptor& result, const QString& name, FileOptions options);
bool readEncryptedFile(FileReadDescriptor& result, FileKey key, FileOptions options);

}  // namespace Local
