#pragma once

// Registers what the window folder builds for the program: the title bar
// above the pages and the main widget's chat top bar.
void fillWindowHooks();
