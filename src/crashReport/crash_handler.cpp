#include "crashReport/crash_handler.h"

#include <QDateTime>
#include <QFile>
#include <QUuid>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "crashReport/crash_counter.h"
#include "crashReport/crash_record.h"
#include "crashReport/signal_safe_io.h"

namespace CrashReport {
namespace {

const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kRecordPartSize = 4096;
constexpr int kMaxFrames = 64;
// How long, in tenths of a second, a thread crashing while another one's
// crash is written waits for that one to end the process.
constexpr int kOtherCrashWaitSteps = 100;

// The record line around its time field: everything before the time's text
// and everything after it. Two copies, so the GUI thread prepares one while
// the handler may read the other.
struct RecordParts {
    char head[kRecordPartSize];
    std::size_t headLength = 0;
    char tail[kRecordPartSize];
    std::size_t tailLength = 0;
    long utcOffsetSeconds = 0;
};

struct Prepared {
    char dumpsFolder[PATH_MAX] = {};
    char dumpPath[PATH_MAX] = {};
    char recordPath[PATH_MAX] = {};
    char counterPath[PATH_MAX] = {};
    char version[64] = {};
    RecordParts record[2];
    std::atomic<int> current{0};
    QString dumpId;
    QString versionText;
    QString platformText;
    bool installed = false;
};

Prepared& prepared() {
    static Prepared state;
    return state;
}

// A stack of its own, so that a crash from a stack overflow can still be recorded.
alignas(16) char alternateStack[256 * 1024];

bool copyPath(char* target, const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (native.size() >= PATH_MAX) {
        return false;
    }
    std::memcpy(target, native.constData(), static_cast<std::size_t>(native.size()) + 1);
    return true;
}

// Days since 1970-01-01 to a civil date (the proleptic Gregorian calendar).
void civilFromDays(long long days, long long& year, unsigned& month, unsigned& day) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<long long>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

// "yyyy-MM-dd hh:mm:ss zzz" of now, shifted by the prepared offset.
void appendLocalTime(SignalSafeText& text, long utcOffsetSeconds) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long seconds = static_cast<long long>(now.tv_sec) + utcOffsetSeconds;
    long long days = seconds / 86400;
    long long secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    long long year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);
    text.appendDecimal(static_cast<std::uint64_t>(year), 4);
    text.append("-");
    text.appendDecimal(month, 2);
    text.append("-");
    text.appendDecimal(day, 2);
    text.append(" ");
    text.appendDecimal(static_cast<std::uint64_t>(secondOfDay / 3600), 2);
    text.append(":");
    text.appendDecimal(static_cast<std::uint64_t>(secondOfDay / 60 % 60), 2);
    text.append(":");
    text.appendDecimal(static_cast<std::uint64_t>(secondOfDay % 60), 2);
    text.append(" ");
    text.appendDecimal(static_cast<std::uint64_t>(now.tv_nsec / 1000000), 3);
}

void copyFileInto(int target, const char* sourcePath) {
    const int source = ::open(sourcePath, O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        return;
    }
    char chunk[4096];
    for (;;) {
        const ssize_t size = ::read(source, chunk, sizeof(chunk));
        if (size < 0 && errno == EINTR) {
            continue;
        }
        if (size <= 0 || !writeAll(target, chunk, static_cast<std::size_t>(size))) {
            break;
        }
    }
    ::close(source);
}

std::uint64_t faultingInstruction(void* context) {
#if defined(__x86_64__)
    return static_cast<std::uint64_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<std::uint64_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<std::uint64_t>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

void writeDump(const Prepared& state, int signal, const siginfo_t* info, void* context) {
    const int fd = ::open(state.dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    char buffer[1024];
    SignalSafeText text{buffer, sizeof(buffer)};
    text.append("Tarnovelix crash dump\nversion ");
    text.append(state.version);
    text.append("\nsignal ");
    text.appendDecimal(static_cast<std::uint64_t>(signal));
    text.append("\ncode ");
    text.appendDecimal(static_cast<std::uint64_t>(static_cast<unsigned>(info->si_code)));
    text.append("\naddress ");
    text.appendHex(reinterpret_cast<std::uintptr_t>(info->si_addr));
    text.append("\nthread ");
    text.appendDecimal(static_cast<std::uint64_t>(::syscall(SYS_gettid)));
    text.append("\ninstruction ");
    text.appendHex(faultingInstruction(context));
    text.append("\nframes\n");
    writeAll(fd, text.data, text.length);

    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    for (int i = 0; i < count; ++i) {
        char line[32];
        SignalSafeText frame{line, sizeof(line)};
        frame.appendHex(reinterpret_cast<std::uintptr_t>(frames[i]));
        frame.append("\n");
        writeAll(fd, frame.data, frame.length);
    }
    writeAll(fd, "maps\n", 5);
    copyFileInto(fd, "/proc/self/maps");
    ::close(fd);
}

void appendRecord(const Prepared& state) {
    const RecordParts& parts = state.record[state.current.load(std::memory_order_acquire)];
    char buffer[2 * kRecordPartSize + 64];
    SignalSafeText line{buffer, sizeof(buffer)};
    line.append(parts.head, parts.headLength);
    appendLocalTime(line, parts.utcOffsetSeconds);
    line.append(parts.tail, parts.tailLength);
    const int fd = ::open(state.recordPath, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    writeAll(fd, line.data, line.length);
    ::close(fd);
}

void reraise(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    // Blocked while the handler runs: the default action ends the process
    // once the handler returns (a fault also repeats its instruction).
    ::raise(signal);
}

void onCrash(int signal, siginfo_t* info, void* context) {
    // The first crashing thread records the crash. Another thread crashing
    // meanwhile waits for it to end the process: ending it at once would
    // lose the line and the count half-way. A crash inside the handler
    // itself ends the process at once.
    static std::atomic<long> recording{0};
    const long self = ::syscall(SYS_gettid);
    long first = 0;
    if (!recording.compare_exchange_strong(first, self)) {
        if (first == self) {
            reraise(signal);
            return;
        }
        // Bounded: should the first one never get there (held up by a lock
        // this thread holds, the loader's under the unwinder), this crash
        // ends the process after all.
        for (int step = 0; step < kOtherCrashWaitSteps; ++step) {
            const timespec tenth{0, 100 * 1000 * 1000};
            ::nanosleep(&tenth, nullptr);
        }
        reraise(signal);
        return;
    }
    const int savedErrno = errno;
    const Prepared& state = prepared();
    ::mkdir(state.dumpsFolder, 0700);
    writeDump(state, signal, info, context);
    appendRecord(state);
    bumpCrashCounter(state.counterPath);
    errno = savedErrno;
    reraise(signal);
}

bool fillRecordParts(RecordParts& parts, const QString& account, const QString& server) {
    const Prepared& state = prepared();
    CrashRecordFields fields;
    if (!account.isEmpty()) {
        fields.account = account;
    }
    if (!server.isEmpty()) {
        fields.server = server;
    }
    fields.version = state.versionText;
    fields.platform = state.platformText;
    fields.dumpId = state.dumpId;
    // The whole line with a stand-in time, cut around the time's text.
    fields.time = QString(kCrashTimeLength, QLatin1Char('0'));
    const QByteArray line = crashRecordLine(fields);
    const int timeStart = crashRecordField(fields.account).size() + 2;
    const QByteArray head = line.left(timeStart);
    const QByteArray tail = line.mid(timeStart + kCrashTimeLength);
    if (head.size() >= int(kRecordPartSize) || tail.size() >= int(kRecordPartSize)) {
        return false;
    }
    std::memcpy(parts.head, head.constData(), static_cast<std::size_t>(head.size()));
    parts.headLength = static_cast<std::size_t>(head.size());
    std::memcpy(parts.tail, tail.constData(), static_cast<std::size_t>(tail.size()));
    parts.tailLength = static_cast<std::size_t>(tail.size());
    parts.utcOffsetSeconds = QDateTime::currentDateTime().offsetFromUtc();
    return true;
}

}  // namespace

void installCrashHandler(const QString& workingFolder, const QString& version, const QString& platform) {
    Prepared& state = prepared();
    if (state.installed) {
        return;
    }
    state.dumpId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    state.versionText = version;
    state.platformText = platform;
    const QString dumps = workingFolder + QStringLiteral("kdata/dumps");
    const QByteArray versionBytes = version.toUtf8().left(int(sizeof(state.version)) - 1);
    std::memcpy(state.version, versionBytes.constData(), static_cast<std::size_t>(versionBytes.size()) + 1);
    if (!copyPath(state.dumpsFolder, dumps) ||
        !copyPath(state.dumpPath, dumps + QLatin1Char('/') + state.dumpId + QStringLiteral(".dmp")) ||
        !copyPath(state.recordPath, dumps + QStringLiteral("/crash.log")) ||
        !copyPath(state.counterPath, crashCounterPath(workingFolder)) ||
        !fillRecordParts(state.record[0], QString(), QString())) {
        return;
    }
    // The first call loads the unwinder, which the handler must not do.
    void* frames[4];
    ::backtrace(frames, 4);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof(alternateStack);
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
    state.installed = true;
}

bool crashHandlerInstalled() {
    return prepared().installed;
}

void setCrashRecordFields(const QString& account, const QString& server) {
    Prepared& state = prepared();
    if (!state.installed) {
        return;
    }
    const int next = 1 - state.current.load(std::memory_order_relaxed);
    if (fillRecordParts(state.record[next], account, server)) {
        state.current.store(next, std::memory_order_release);
    }
}

QString crashDumpId() {
    return prepared().dumpId;
}

}  // namespace CrashReport
