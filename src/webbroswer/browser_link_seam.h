#pragma once

// Fills the application's browser-link seam with the link server: the
// log-out closes a connected browser program, the exit closes the server.
void installBrowserLinkSeam();
