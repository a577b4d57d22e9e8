#pragma once

#include <QStringList>

// The picture types the file dialogs offer: ".jpg", ".jpeg", ".png", ".gif".
const QStringList &imageFileExtensions();
