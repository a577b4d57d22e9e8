#pragma once

#include <QMimeData>

#include <memory>

class QDropEvent;

// The drag carries messages to forward and comes from a widget of this
// program: another program's forged forward data is never taken as one.
bool isForwardDrag(const QDropEvent& e);
// Files, pictures or text the chat's input would take.
bool canDropOnChat(const QMimeData* data);
// What a drop hands on: the data as it came, without the forward types
// unless the drag is this program's own.
std::unique_ptr<QMimeData> dropPayload(const QDropEvent& e);
