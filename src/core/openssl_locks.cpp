/*
 * Backs the locks that OpenSSL before 1.1.0 expects its host to supply with Qt mutexes. Static
 * locks live in one shared array picked by number; dynamic ones are single heap objects, which the
 * library creates, uses and destroys through adapters that only cast pointer types.
 */
#include "core/openssl_locks.h"

#include "core/logs.h"

#include <openssl/crypto.h>
#include <openssl/opensslv.h>

#include <QMutex>
#include <QThread>

#include <memory>

struct OpenSslDynLock {
    QMutex mutex;
};

namespace {

const int kLockBit = 1;  // CRYPTO_LOCK

std::unique_ptr<QMutex[]> staticLocks;

#if OPENSSL_VERSION_NUMBER < 0x10100000L
void threadIdCallback(CRYPTO_THREADID *id) {
    CRYPTO_THREADID_set_pointer(id, reinterpret_cast<void *>(openSslThreadId()));
}
// The library sees the lock as an opaque pointer; the two adapters below cast the same pointer
// back.
struct CRYPTO_dynlock_value *createDynLock(const char *file, int line) {
    return reinterpret_cast<CRYPTO_dynlock_value *>(openSslCreateDynLock(file, line));
}
void lockDynLock(int mode, CRYPTO_dynlock_value *lock, const char *file, int line) {
    openSslLockDynLock(mode, reinterpret_cast<OpenSslDynLock *>(lock), file, line);
}
void destroyDynLock(CRYPTO_dynlock_value *lock, const char *file, int line) {
    openSslDestroyDynLock(reinterpret_cast<OpenSslDynLock *>(lock), file, line);
}
#endif

}  // namespace

void initOpenSslLocks() {
#if OPENSSL_VERSION_NUMBER < 0x10100000L
    const int count = CRYPTO_num_locks();
    // The array comes before the registration: a callback that finds no array returns without
    // locking.
    createOpenSslLocks(count);
    if (count > 0) {
        CRYPTO_set_locking_callback(openSslLockingCallback);
    } else {
        LOG_ERROR(QStringLiteral("MTP Error: Could not init OpenSSL threads, CRYPTO_num_locks() returned zero!"));
    }
    CRYPTO_THREADID_set_callback(threadIdCallback);
    CRYPTO_set_dynlock_create_callback(createDynLock);
    CRYPTO_set_dynlock_lock_callback(lockDynLock);
    CRYPTO_set_dynlock_destroy_callback(destroyDynLock);
#endif
}

void createOpenSslLocks(int count) {
    // No mutex of the old array may be held or waited for here, as the replacement destroys it.
    staticLocks.reset(count > 0 ? new QMutex[size_t(count)] : nullptr);
}

void freeOpenSslLocks() {
    staticLocks.reset();
}

// The number must be below the count the array was made with; it is not checked here.
void openSslLockingCallback(int mode, int number, const char *, int) {
    if (!staticLocks) {
        return;
    }
    // Mode 5 (lock, read) and mode 9 (lock, write) both lock; 6 and 10 lack the bit and unlock.
    if (mode & kLockBit) {
        staticLocks[size_t(number)].lock();
    } else {
        staticLocks[size_t(number)].unlock();
    }
}

OpenSslDynLock *openSslCreateDynLock(const char *, int) {
    return new OpenSslDynLock;
}

void openSslLockDynLock(int mode, OpenSslDynLock *lock, const char *, int) {
    if (mode & kLockBit) {
        lock->mutex.lock();
    } else {
        lock->mutex.unlock();
    }
}

void openSslDestroyDynLock(OpenSslDynLock *lock, const char *, int) {
    delete lock;
}

quintptr openSslThreadId() {
    // Distinct among running threads only; the system may reuse the value once a thread has ended.
    return quintptr(QThread::currentThreadId());
}
