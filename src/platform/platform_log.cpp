#include "platform/platform_log.h"

namespace Platform {
namespace {

LogSink& sink() {
    static LogSink installed;
    return installed;
}

}  // namespace

void setLogSink(LogSink newSink) {
    sink() = std::move(newSink);
}

void writeLog(LogLevel level, LogCategory category, const QString& text, const QString& tag) {
    if (sink()) {
        sink()(level, category, tag, text);
    }
}

}  // namespace Platform
