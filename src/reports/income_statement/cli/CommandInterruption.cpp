/*
 * Handles SIGINT and SIGTERM synchronously on one detached thread. That thread records the signal,
 * interrupts the registered connection under a mutex, and forces an exit after a grace period.
 */
#include "CommandInterruption.h"

#include "ConnectionInterrupt.h"
#include "Exception.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace karve::reports {

namespace {

// Atomic because the watcher thread writes it while the main thread polls it through signal(),
// exitCode() and check().
std::atomic<int> g_signal{0};
std::mutex g_targetMutex;
db::ConnectionInterrupt* g_target = nullptr;

sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

void watch() {
    const sigset_t set = handledSignals();
    int taken = 0;
    // A failed wait ends the thread silently; signals then stay blocked and are never acted on.
    if (sigwait(&set, &taken) != 0)
        return;
    // The value is stored before the interrupt, so code unwinding from the interrupted query
    // already sees the signal and stays quiet.
    g_signal = taken;
    {
        std::lock_guard lock(g_targetMutex);
        if (g_target)
            g_target->interrupt();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(CommandInterruption::kGraceMs));
    // Still here: the program is past its last query. Output files are
    // written whole or not at all, so ending now leaves the old one.
    _exit(128 + taken);
}

} // namespace

void CommandInterruption::install() {
    const sigset_t set = handledSignals();
    // The mask must be set before other threads start, because new threads inherit it; a thread
    // without it could receive the signal and die by the default action.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(watch).detach();
}

int CommandInterruption::signal() {
    return g_signal.load();
}

int CommandInterruption::exitCode() {
    const int s = g_signal.load();
    return s ? 128 + s : 0;
}

void CommandInterruption::check() {
    if (g_signal.load())
        Abort();
}

void CommandInterruption::setTarget(db::ConnectionInterrupt* target) {
    std::lock_guard lock(g_targetMutex);
    g_target = target;
}

} // namespace karve::reports
