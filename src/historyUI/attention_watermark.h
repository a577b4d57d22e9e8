#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The watermark over a group's chat background: the signed-in user's
// department, name and the last four digits of the user's number, repeated
// in rows turned by 30 degrees. GUI thread.

// "<department and name>  <last four digits>" of the signed-in user; empty
// when the peer store holds no record of that user.
QString currentWatermarkText();

// The transparent layer of `size` logical pixels at the interface's pixel
// ratio with the text tiled over it.
QPixmap paintWatermarkLayer(const QSize& size, const QString& text);
