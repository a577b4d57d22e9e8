#pragma once

#include <cstdio>
#include <string>

namespace Updater {

class Shell;

// The Updater's debug log, "DebugLogs/<yyyyMMdd_hhmmss>_upd.log" below the
// current folder: each entry in UTF-16LE followed by a line feed, no
// byte-order mark, flushed at once. Opens only after "-debug" and only once;
// entries before that are dropped. A failed write or flush closes it.
class DebugLog {
public:
    explicit DebugLog(Shell& shell) : shell_(shell) {}
    ~DebugLog() { close(); }
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    // The local time names the file.
    void open();
    void write(const std::string& entry);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

private:
    Shell& shell_;
    std::FILE* file_ = nullptr;
    bool opened_ = false;
    std::string path_;
};

// UTF-8 text as UTF-16LE bytes; a broken sequence gives U+FFFD.
std::string utf16le(const std::string& utf8);

}  // namespace Updater
