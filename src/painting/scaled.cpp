#include "painting/scaled.h"

#include "style/style_screen.h"

#include <cmath>
#include <limits>

namespace App {
namespace {

// Sizes come from senders too (a picture's stated sides, up to the largest
// int): the scaled product is kept within int rather than wrapped round.
int withinInt(long long value) {
    constexpr long long most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    return int(value > most ? most : value < least ? least : value);
}

} // namespace

int scaled(int size) {
    switch (interfaceScale()) {
    case 2:
        return withinInt(std::llround(size * 1.25 - 0.01));
    case 3:
        return withinInt(std::llround(size * 1.5 - 0.01));
    case 4:
        return withinInt(2LL * size);
    default:
        return size;
    }
}

} // namespace App
