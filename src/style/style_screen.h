#pragma once

// The screen facts that decide the interface scale. The application sets
// them once, before startStyles(), and nothing changes them afterwards.

// 1..4 for 100 %, 125 %, 150 %, 200 %, from the primary screen's DPI.
extern int screenScale;
// The scale chosen in the settings: 0 automatic, 1..4 as above.
extern int configuredScale;
// A high-density screen (device pixel ratio above 1): the interface runs at
// 100 % and sprites come from the 200 % sheet.
extern bool retinaFlag;
extern double retinaFactor;
extern int intRetinaFactor;
// Right-to-left layout: sprite rectangles and the sheet picture are mirrored.
extern bool rtlFlag;

// configuredScale when set, else screenScale.
int interfaceScale();
void setInterfaceScale(int scale);
bool *retinaFlagAddress();

// Sets screenScale, retinaFlag, retinaFactor and intRetinaFactor from the
// primary screen's logical DPI and the largest device pixel ratio, and forces
// configuredScale to 1 on a high-density screen. Only a ratio of 2 or more
// counts as high-density: the 200 % sheet covers exactly twice the logical
// size, so a fractional ratio such as 1.5 would draw every sprite at the
// wrong size; such a screen runs at its DPI scale instead. For the same
// reason a high-density ratio is taken whole (2.5 counts as 2), so that the
// sheet's pixel ratio and the divisor of sprite sizes stay one number.
// Returns whether the screen is high-density.
bool applyScreenFacts(double logicalDpi, double devicePixelRatio);

// Screen scale for a logical DPI: up to 108 is 1, up to 132 is 2, up to 168
// is 3, above that 4.
int screenScaleForDpi(double dpi);

// A stored interface-scale setting: 0..4 is taken (and forced to 1 on a
// high-density screen), anything else keeps the current value.
int acceptedConfiguredScale(int stored, int current, bool highDensity);
