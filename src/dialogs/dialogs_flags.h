#pragma once

// Whether the stored dialogs and the contacts have been loaded since the
// last sign-in; the column sets them, the list reads them. GUI thread.
bool& dialogsLoadedFlag();
bool& contactsLoadedFlag();
