#pragma once

#include <sys/resource.h>

#include <csignal>

// While it lives, no file of the process grows past the limit: a write
// beyond it fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &was_);
        signalWas_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = was_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &was_);
        std::signal(SIGXFSZ, signalWas_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit was_{};
    void (*signalWas_)(int) = nullptr;
};
