#include "updater/posix_shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace Updater {

void PosixShell::showError(const std::string& text, int code) {
    std::fprintf(stderr, "Update error! %s, error code: %d\nError message: %s\n", text.c_str(), code,
                 code ? std::strerror(code) : "(Unknown error)");
}

Shell::Answer PosixShell::askRetry(const std::string& text) {
    std::fprintf(stderr, "Update error! %s\nAnswered: cancel\n", text.c_str());
    return Answer::Cancel;
}

void PosixShell::refreshUninstallEntry(const std::string&) {}

bool PosixShell::startUnelevated(const std::string&, const std::string&, const std::string&) {
    return false;
}

std::vector<std::string> splitParameters(const std::string& parameters) {
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false;
    bool any = false;
    for (const char c : parameters) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) {
                arguments.push_back(current);
            }
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) {
        arguments.push_back(current);
    }
    return arguments;
}

bool PosixShell::startProgram(const std::string& program, const std::string& parameters) {
    std::vector<std::string> arguments = splitParameters(parameters);
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(&argument[0]);
    }
    argv.push_back(nullptr);
    // The messenger outlives the Updater: its own session, no inherited
    // descriptors beyond the standard ones.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const int result = posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        std::fprintf(stderr, "Updater: could not start %s: %s\n", program.c_str(), std::strerror(result));
        return false;
    }
    return true;
}

bool PosixShell::waitForDataFolder(const std::string& lockPath) {
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMs_);
    bool free = false;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::flock(fd, LOCK_UN);
            free = true;
            break;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        sleepMs(50);
    }
    ::close(fd);
    return free;
}

void PosixShell::sleepMs(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool PosixShell::syncToDisk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace Updater
