#pragma once

#include <QByteArray>
#include <QString>

class QDomElement;

// Conversions of paths and texts to the byte forms libraries and peers
// expect. Pure; any thread.
namespace App {

// Not empty, "." or "..", and free of separators and control characters:
// a name that stays inside the folder it is put in.
bool isPlainFileName(const QString& name);

// A file name not yet present in the folder: the name itself, else
// name + " (2)", " (3)", ... (after any extension). The name is taken at once
// by creating the empty file exclusively (mode 0600, never through a link),
// so two callers never get the same one. The name unchanged when the folder
// does not exist. Empty for a name that is no plain file name (empty, ".",
// "..", a separator or a control character in it).
QString uniqueFilePath(const QString& folder, const QString& name);

// The path in the system's 8-bit encoding (for libraries that take char paths);
// characters without a mapping become the encoding's substitute.
QByteArray nativePathBytes(const QString& path);

// Lowercase hex of the base64 of the UTF-8 text: the form links carry data in.
QString hexBase64(const QString& text);

// The element as UTF-8 XML without indentation or line breaks.
QByteArray xmlBytes(const QDomElement& element);

}  // namespace App

// MD5 of the text's bytes in the local 8-bit encoding, 32 lowercase hex digits.
QString hashMd5HexOfText(const QString& text);
