#pragma once

// Registers what the window folder builds for the program: the title bar
// above the pages, the main widget's chat top bar and its side panel, the
// topic panel a clicked topic tag opens, and the title menu's windows of
// their own and held conference.
void fillWindowHooks();
