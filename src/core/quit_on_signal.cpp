/*
 * Carries a signal from its handler to the event loop over a socket pair. The handler writes the
 * signal's number as one byte, and a notifier on the other end wakes the loop, which reads the
 * byte, logs it and quits.
 */
#include "core/quit_on_signal.h"

#include <QCoreApplication>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "core/logs.h"

namespace {

// The handler writes to [0] and the event loop reads from [1]; both are -1 while no pair is open.
int signalPipe[2] = {-1, -1};

void onSignal(int number) {
    const char byte = static_cast<char>(number);
    // Only async-signal-safe work here; the event loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

}  // namespace

QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitOnSignal::signalArrived);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Restartable system calls that a signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal() {
    if (notifier_) {
        // The default actions return before the ends close, so that the handler does not write to
        // a closed descriptor.
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
}

void QuitOnSignal::signalArrived() {
    char byte = 0;
    if (::read(signalPipe[1], &byte, 1) == 1) {
        LOG_INFO(QStringLiteral("Application Info: signal %1 received, quiting..").arg(static_cast<int>(byte)));
        QCoreApplication::quit();
    }
}
