#pragma once

// Registers the program's compiled-in pictures (":/gui/icons/", ":/art/")
// and its font (":/font/"); safe to call more than once.
void initBrowserResources();
