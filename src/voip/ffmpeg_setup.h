#pragma once

// The process-wide set-up of FFmpeg, once per process, any thread: its own
// messages of warning level and above go to the process log and the rest
// are dropped unformatted; no single allocation of FFmpeg's may pass
// kFfmpegMaxAllocation, so a media file from outside that claims a huge
// chunk (a RIFF INFO list of 900 MB, say) fails to open instead of taking
// that memory.
constexpr unsigned long kFfmpegMaxAllocation = 64ul * 1024 * 1024;
void setUpFfmpeg();
