#pragma once

#include <QString>

class QPainter;

// The peer's round photo at (x, y), size across; a faint circle while the
// picture loads (the load is started then) or when the peer has none.
void paintPeerPhoto(QPainter& p, const QString& peerName, int x, int y, int size);
