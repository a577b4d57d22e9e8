#pragma once

#include <QString>

// What the user points at in the history views: unique ids of history items,
// empty for none. GUI thread.
namespace App {

// The item under the mouse, only inside the item's own area.
QString hoverItemId();
void setHoverItemId(const QString& id);
// The hovered item when the button went down; the release empties it.
QString pressItemId();
void setPressItemId(const QString& id);
// The item whose rich-text link is under the mouse.
QString hoverLinkItemId();
void setHoverLinkItemId(const QString& id);
// The item whose link was under the mouse when the button went down.
QString pressLinkItemId();
void setPressLinkItemId(const QString& id);
// The item under the context menu.
QString contextMessageId();
void setContextMessageId(const QString& id);
// The item in whose row the mouse is, also outside the item's own area.
QString mouseItemId();
void setMouseItemId(const QString& id);

// Every slot holding oldId takes newId (empty to forget the item).
void replaceInteractionItem(const QString& oldId, const QString& newId);
// Showing another conversation forgets every item.
void clearInteractionSlots();
// The log-out clear: every slot but mouseItemId.
void clearInteractionSlotsButMouse();

}  // namespace App
