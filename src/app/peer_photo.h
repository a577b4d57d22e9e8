#pragma once

#include <QString>

class QColor;
class QPainter;

namespace App {

// The peer's round photo at (x, y), size across; a disc of the placeholder
// colour while the picture is on its way from the object stores (its load
// is started then; the main window repaints once it arrived) or when the
// store holds no such peer.
void paintPeerPhoto(QPainter& p, const QString& peerName, int x, int y, int size, const QColor& placeholder);

}  // namespace App
