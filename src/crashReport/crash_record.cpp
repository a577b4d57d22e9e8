/*
 * Builds crash record lines by joining length-prefixed fields in a fixed order.
 */
#include "crashReport/crash_record.h"

namespace CrashReport {

// The count is of QString's UTF-16 units, taken before the UTF-8 conversion: "notlogin" becomes
// "08notlogin", empty text "00".
QByteArray crashRecordField(const QString& text) {
    return QByteArray::number(text.size()).rightJustified(2, '0') + text.toUtf8();
}

QByteArray crashRecordLine(const CrashRecordFields& fields) {
    return crashRecordField(fields.account) + crashRecordField(fields.time) + crashRecordField(fields.version) +
           crashRecordField(fields.server) + crashRecordField(fields.platform) + crashRecordField(fields.dumpId) +
           '\n';
}

}  // namespace CrashReport
