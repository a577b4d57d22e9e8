#pragma once

class History;

// Takes the peer's stored draft (text, reply target and cursor) into the
// history when it holds none yet. The store hands a draft out once, so the
// chat list's preview and the chat's input bar both come here: whichever
// asks first keeps the whole draft in the history for the other.
void takeStoredDraft(History* history);
