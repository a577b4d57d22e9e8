#pragma once

#include <fuzzer/FuzzedDataProvider.h>

// The fuzzers' choices among a few values each, drawn from the input; 0
// once it is used up.
class FuzzChoices {
public:
    FuzzChoices(const uint8_t *data, size_t size) : provider_(data, size) {}
    bool more() { return provider_.remaining_bytes() > 0; }
    int next(int bound) { return provider_.ConsumeIntegralInRange(0, bound - 1); }

private:
    FuzzedDataProvider provider_;
};
