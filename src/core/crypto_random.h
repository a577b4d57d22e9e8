#pragma once

#include <cstddef>

// Start-up of the crypto library's random generator. Run initOpenSsl once
// from main before anything draws random bytes. It also hands a library
// older than 1.1.0 the thread locks it needs (freeOpenSslLocks at the end
// of main); later versions keep their own.
void initOpenSsl();

// Fills the buffer with cryptographic random bytes. Before initOpenSsl, or
// when the generator fails, it logs the error and ends the process with -1:
// a buffer that silently stayed predictable would be worse.
void memset_rand(void* buffer, std::size_t length);
