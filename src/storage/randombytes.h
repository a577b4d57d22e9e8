#pragma once

#include <QByteArray>
#include <cstddef>

namespace Local {

// Fills the buffer from the crypto library's generator. A generator that
// cannot deliver is fatal: keys and salts must never be predictable.
void fillRandom(void* buffer, std::size_t length);

QByteArray randomBytes(int length);

}  // namespace Local
