#pragma once

// A transition maps the full change delta and the progress dt (0..1) to the
// offset from the start value.
using AnimTransition = double (*)(double delta, double dt);

double easeLinear(double delta, double dt);
double easeSineInOut(double delta, double dt);
double easeInCirc(double delta, double dt);
double easeOutCirc(double delta, double dt);
