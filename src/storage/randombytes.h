#pragma once

#include <QByteArray>

namespace Local {

// Bytes from the crypto library's generator (the process ends when it has
// not been started: keys and salts must never be predictable).
QByteArray randomBytes(int length);

}  // namespace Local
