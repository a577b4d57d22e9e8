#include "painting/scaled.h"

#include "style/style_screen.h"

#include <cmath>

namespace App {

int scaled(int size) {
    switch (interfaceScale()) {
    case 2:
        return int(std::lround(size * 1.25 - 0.01));
    case 3:
        return int(std::lround(size * 1.5 - 0.01));
    case 4:
        return size * 2;
    default:
        return size;
    }
}

} // namespace App
