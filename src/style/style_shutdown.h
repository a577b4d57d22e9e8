#pragma once

// Frees all shared colour and font data and empties both caches. Called by
// the application's destructor; style handles must not be dereferenced
// afterwards until startStyles() runs again.
void destroyStyles();
