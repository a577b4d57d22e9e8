#pragma once

#include <QByteArray>
#include <QStringList>

// Bytes received from one single-instance client, cut into ";"-ended
// records. An unfinished record stays until a later read completes it.
class CommandRecordBuffer {
public:
    void append(const QByteArray& bytes) { pending_ += bytes; }

    // The complete records so far (without their ";"), read as local 8-bit
    // text up to the first NUL; the bytes after the last ";" are kept.
    QStringList takeRecords();

    const QByteArray& pending() const { return pending_; }

private:
    QByteArray pending_;
};
