#pragma once

#include <QByteArray>

// The widget application the picture fuzzers decode and paint under, on the
// offscreen platform, with the program's pictures registered.
void startFuzzApplication();

// Whether the bytes announce a picture small enough to decode within the
// fuzzer's time and memory per input. Larger ones are refused by the size
// limit (tested with fixtures) or cost only time; the fuzzer skips them.
bool fuzzPictureSizeFits(const QByteArray &bytes);
