#include "webbroswer/webfile_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace WebFileJson {
namespace {

// The toolkit's own bytes of one value, for the rare values whose written
// form is not plain: the array brackets are cut off.
void appendAsTheToolkit(QByteArray& out, const QJsonValue& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    out.append(array.constData() + 1, array.size() - 2);
}

// Texts with quotes, backslashes, control characters or surrogates take
// the toolkit's escaping.
bool isPlain(const QString& text) {
    for (const QChar c : text) {
        const ushort unit = c.unicode();
        if (unit < 0x20 || unit == '"' || unit == '\\' || (unit >= 0xd800 && unit <= 0xdfff)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void appendString(QByteArray& out, const QString& text) {
    if (!isPlain(text)) {
        appendAsTheToolkit(out, text);
        return;
    }
    out.append('"').append(text.toUtf8()).append('"');
}

void appendNumber(QByteArray& out, qint64 number) {
    // Doubles hold every whole number up to 2^53 exactly; beyond, the
    // toolkit writes the nearest double's shortest digits.
    const qint64 exact = qint64(1) << 53;
    if (number >= -exact && number <= exact) {
        char digits[24];
        char* at = digits + sizeof digits;
        quint64 rest = number < 0 ? quint64(-number) : quint64(number);
        do {
            *--at = char('0' + rest % 10);
            rest /= 10;
        } while (rest);
        if (number < 0) {
            *--at = '-';
        }
        out.append(at, int(digits + sizeof digits - at));
    } else {
        appendAsTheToolkit(out, QJsonValue(number));
    }
}

void appendBool(QByteArray& out, bool value) {
    out.append(value ? "true" : "false");
}

void appendMemberName(QByteArray& out, const char* name, bool first) {
    if (!first) {
        out.append(',');
    }
    out.append('"').append(name).append("\":");
}

}  // namespace WebFileJson
