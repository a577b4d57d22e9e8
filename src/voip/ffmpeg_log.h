#pragma once

// Sends FFmpeg's own messages of warning level and above to the process
// log; the rest are dropped unformatted. Once per process, any thread.
void routeFfmpegLog();
