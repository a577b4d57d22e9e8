#pragma once

// Fills the toolkit hooks that the login screens answer (the grouping of
// phone numbers by calling code, the server search box and the chosen
// server's name) and registers the login page with the
// main window. The messenger program calls it at start.
void fillIntroHooks();
