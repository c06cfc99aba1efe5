/*
 * Forwards termination signals through a Unix socket pair. The handler writes the signal number as
 * one byte, and a socket notifier on the read end reads it in the event loop and emits
 * terminationRequested. Only the first live instance installs the handlers; a later one does
 * nothing while g_writeEnd is set.
 */
#include "termination_signals.h"

#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The write end of a socket pair: the handler only writes the signal number there, which is
// all a signal handler may safely do.
int g_writeEnd = -1;
constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

extern "C" void onSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent) {
    std::array<int, 2> ends{};
    // If socketpair fails, the default signal actions stay in place and terminationRequested is
    // never emitted.
    if (g_writeEnd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0)
        return;
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    g_writeEnd = ends[1];
    const int readEnd = ends[0];
    auto* notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, readEnd] {
        unsigned char byte = 0;
        if (::read(readEnd, &byte, 1) == 1)
            Q_EMIT terminationRequested(byte);
    });
    connect(this, &QObject::destroyed, [readEnd] { ::close(readEnd); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupts.
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (g_writeEnd < 0)
        return;
    for (const int number : kSignals)
        std::signal(number, SIG_DFL);
    ::close(g_writeEnd);
    g_writeEnd = -1;
}
