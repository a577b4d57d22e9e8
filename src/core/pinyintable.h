#pragma once

// The Mandarin readings of the ideographs U+4E00 to U+9FA5, indexed by code
// point minus U+4E00: readings with tone digits separated by single spaces
// ("zhong1 zhong4"), empty for an ideograph without one. Generated at build
// time from Unihan.
constexpr int kPinyinFirstCode = 0x4E00;
constexpr int kPinyinLastCode = 0x9FA5;
constexpr int kPinyinReadingCount = kPinyinLastCode - kPinyinFirstCode + 1;
extern const char *const kPinyinReadings[kPinyinReadingCount];
