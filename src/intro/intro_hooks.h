#pragma once

// Fills the toolkit hooks that the login screens answer: the grouping of
// phone numbers by calling code. The messenger program calls it at start.
void fillIntroHooks();
