#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "images/picture_budget.h"

// Decodes `bytes` in `format` (empty: detect). On success `format` becomes
// the format found. A refused or broken picture gives a null image and a log
// line naming `what` (a path or a kind, never the content).
QImage readPicture(const QByteArray &bytes, QByteArray &format, const QString &what);
