#pragma once

// Gives the application object the histories (App::services().history):
// their text options at start, the registry's clearing at log-out and the
// look-up of a peer's history, and the media downloads' reports.
void installHistorySeam();
