#pragma once

#include <cstddef>

// Start-up of the crypto library's random generator. Run initOpenSsl once
// from main before anything draws random bytes. The crypto library keeps
// its own locks, so nothing is allocated that would need freeing.
void initOpenSsl();

// Fills the buffer with cryptographic random bytes. Before initOpenSsl, or
// when the generator fails, it logs the error and ends the process with -1:
// a buffer that silently stayed predictable would be worse.
void memset_rand(void* buffer, std::size_t length);
