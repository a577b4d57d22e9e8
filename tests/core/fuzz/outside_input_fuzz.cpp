// Start arguments come from links clicked anywhere and records from other
// local processes: neither may crash the program or lose its own state.

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QList>

#include "core/command_records.h"
#include "core/command_text.h"
#include "core/start_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<int>(size));

    QList<QByteArray> args{"Tarnovelix"};
    for (const QByteArray& part : input.split('\n')) {
        args.append(part);
    }
    StartOptions options;
    parseStartArgs(args, QStringLiteral("/opt/tarnovelix/Tarnovelix"), options);

    CommandRecordBuffer buffer;
    const int half = input.size() / 2;
    buffer.append(input.left(half));
    QStringList records = buffer.takeRecords();
    buffer.append(input.mid(half));
    records += buffer.takeRecords();
    for (const QString& record : records) {
        const QString decoded = decodeCommandText(record);
        if (decodeCommandText(encodeCommandText(decoded)) != decoded) {
            __builtin_trap();
        }
    }
    return 0;
}
