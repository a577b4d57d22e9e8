/*
 * Converts log text from UTF-8 to UTF-16LE and appends it to a single file. The state is carried
 * by `file_`, which is set only between a successful open() and close(); write() does nothing
 * without it. Failures are shown through the shell rather than returned, so callers have nothing
 * to check.
 */
#include "updater/updater_log.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "updater/updater_shell.h"

namespace Updater {

std::string utf16le(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    const auto unit = [&out](unsigned value) {
        out.push_back(char(value & 0xff));
        out.push_back(char(value >> 8));
    };
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        unsigned code = 0xFFFD;
        size_t length = 1;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead >> 5) == 0x6 || (lead >> 4) == 0xE || (lead >> 3) == 0x1E) {
            length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
            // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for lengths
            // 2, 3 and 4.
            unsigned value = lead & (0x3F >> (length - 1));
            // A sequence cut short by the end of the text starts out bad, so the loop below reads
            // nothing past it.
            bool good = i + length <= utf8.size();
            for (size_t k = 1; good && k < length; ++k) {
                const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
                good = (next >> 6) == 0x2;
                value = (value << 6) | (next & 0x3F);
            }
            if (good && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
                code = value;
            } else {
                // Only the lead byte is consumed, so the bytes after it are examined afresh: E2 41
                // gives U+FFFD and then 'A'.
                length = 1;
            }
        }
        if (code >= 0x10000) {
            // Splits the code into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give
            // D83D and lower ten bits DE00.
            code -= 0x10000;
            unit(0xD800 + (code >> 10));
            unit(0xDC00 + (code & 0x3FF));
        } else {
            unit(code);
        }
        i += length;
    }
    return out;
}

void DebugLog::open() {
    if (opened_) {
        return;
    }
    // Set before the first attempt, so a failed open is not tried again and shows its message
    // once.
    opened_ = true;
    std::error_code error;
    std::filesystem::create_directory("DebugLogs", error);
    if (error) {
        shell_.showError("Failed to create log directory", error.value());
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::snprintf(name, sizeof name, "DebugLogs/%04d%02d%02d_%02d%02d%02d_upd.log", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // Closed on exec: the messenger started at the end must not hold it.
    file_ = std::fopen(name, "wbe");
    if (!file_) {
        shell_.showError("Failed to create log file", errno);
        return;
    }
    path_ = name;
}

void DebugLog::write(const std::string& entry) {
    if (!file_) {
        return;
    }
    const std::string bytes = utf16le(entry + "\n");
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        close();
        shell_.showError("Failed to write log entry '" + entry + "'", errno);
        return;
    }
    if (std::fflush(file_) != 0) {
        close();
        shell_.showError("Failed to flush log on entry '" + entry + "'", errno);
    }
}

void DebugLog::close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace Updater
