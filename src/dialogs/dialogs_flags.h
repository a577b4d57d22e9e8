#pragma once

// Whether the stored dialogs, the contacts and the groups have been loaded
// since the last sign-in; the column sets them, the list reads them and
// clearing the column's rows resets them. GUI thread.
bool& dialogsLoadedFlag();
bool& contactsLoadedFlag();
bool& groupsLoadedFlag();
