#pragma once

// Presses and releases a key on the display that DISPLAY names, through the
// XTest extension, as a person at the keyboard would. False without one.
// The X headers stay in its own file: their macros clash with the test's.
bool pressKeyOnDisplay();
