#include "voip/ffmpeg_setup.h"

#include "core/logs.h"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <cstdarg>

namespace {

void writeFfmpegLine(void* context, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_WARNING || !Logs::isOpen()) {
        return;
    }
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof(line), &printPrefix);
    Logs::write(__FILE__, __LINE__, QStringLiteral("FFmpeg: %1").arg(QString::fromUtf8(line).trimmed()),
                LogCategory::None, QString(), level <= AV_LOG_ERROR ? LogLevel::Error : LogLevel::Warning);
}

}  // namespace

void setUpFfmpeg() {
    // Only warnings and errors are kept, so FFmpeg need not prepare the
    // per-packet trace lines either.
    av_log_set_level(AV_LOG_WARNING);
    av_log_set_callback(&writeFfmpegLine);
    av_max_alloc(kFfmpegMaxAllocation);
}
