#pragma once

#include <QByteArray>
#include <QString>

// One line of "kdata/dumps/crash.log" per crash: six fields, each its length
// in characters as a decimal number of at least two digits followed by the
// text, no separators, "\n" at the end, UTF-8.
namespace CrashReport {

struct CrashRecordFields {
    QString account = QStringLiteral("notlogin");
    QString time;  // local time, "yyyy-MM-dd hh:mm:ss zzz"
    QString version;
    QString server = QStringLiteral("notdiscover");
    QString platform;
    QString dumpId;
};

QByteArray crashRecordField(const QString& text);
QByteArray crashRecordLine(const CrashRecordFields& fields);

// The time field's length: the handler writes it into the line it prepared.
constexpr int kCrashTimeLength = 23;

}  // namespace CrashReport
