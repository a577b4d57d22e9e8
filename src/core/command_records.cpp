/*
 * Cuts the buffered bytes at each ";" and decodes whole records only, so a character whose bytes
 * arrive in two reads is not decoded in halves.
 */
#include "core/command_records.h"

#include "platform/process_info.h"

QStringList CommandRecordBuffer::takeRecords() {
    QStringList records;
    const int nul = pending_.indexOf('\0');
    const int usable = nul < 0 ? pending_.size() : nul;
    int position = 0;
    int end = 0;
    while ((end = pending_.indexOf(';', position)) >= 0 && end < usable) {
        records.append(Platform::local8BitCodec()->toUnicode(pending_.mid(position, end - position)));
        position = end + 1;
    }
    // For "a;b;c" position is 4 here, which leaves "c" for the next call.
    if (position > 0) {
        pending_.remove(0, position);
    }
    return records;
}
