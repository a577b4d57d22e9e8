#pragma once

// Registers what the window folder builds for the program: the title bar
// above the pages and the chat's top bar of the main widget.
void fillWindowHooks();
