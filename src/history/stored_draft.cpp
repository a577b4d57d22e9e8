/*
 * Moves a peer's stored draft into a history that has none: the text and reference are read first,
 * and the cursor only when one of them is there.
 */
#include "history/stored_draft.h"

#include "history/history.h"
#include "storage/peerinputfiles.h"

void takeStoredDraft(History* history) {
    // A draft put there before (a shared link) keeps its own cursor.
    if (!history || !history->draftText.isEmpty() || !history->draftExtraText.isEmpty()) {
        return;
    }
    const QString peer = history->peerName();
    const Local::MessageDraft draft = Local::readPeerInputText(peer);
    // A reply without text is still a draft, so only both being empty ends here.
    if (draft.text.isEmpty() && draft.reference.isEmpty()) {
        return;
    }
    history->draftText = draft.text;
    history->draftExtraText = draft.reference;
    const Local::MessageCursor cursor = Local::readPeerInputCursor(peer);
    history->draftCursor = MessageCursor{cursor.position, cursor.anchor, cursor.scroll};
}
