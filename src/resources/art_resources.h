#pragma once

// Registers the interface pictures and the new-message sound under
// ":/gui/art/". The bundle lives in a static library, so the program calls
// this once at start, before anything loads a picture.
void initArtResources();
