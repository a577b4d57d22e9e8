#pragma once

#include <QImage>
#include <QtGlobal>

// The chat background: its id and, for a picture of the user's own, the
// picture as BMP. Ids 0 and 21 (the default) carry no picture.
namespace Local {

// False when the picture could not be encoded or the file not written.
bool writeBackground(qint32 id, const QImage& picture);
// Applies the stored background through the application's hook; only the
// first call of a process reads.
bool readBackground();

}  // namespace Local
