#include "style/style_transitions.h"

#include <cmath>

double easeLinear(double delta, double dt) {
    return delta * dt;
}

double easeSineInOut(double delta, double dt) {
    return -(delta / 2) * (std::cos(M_PI * dt) - 1);
}

double easeInCirc(double delta, double dt) {
    return -delta * (std::sqrt(1 - dt * dt) - 1);
}

double easeOutCirc(double delta, double dt) {
    return delta * std::sqrt(1 - (dt - 1) * (dt - 1));
}
