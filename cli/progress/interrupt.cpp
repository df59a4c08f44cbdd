// The registry of temporaries and the signal handler that empties it.  A
// thread holds the registry's lock only with the handled signals blocked, so
// the handler never runs on the holder and may wait for the lock: once it has
// it, no temporary is created or renamed any more, and every one it removes
// is removed for good.
#include "cli/progress/interrupt.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace vesk4 {
namespace cli {

namespace {

constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

std::atomic<bool> registry_busy{false};
// Allocated once and never freed: the handler may read it at any time.
std::vector<std::string>* const registered = new std::vector<std::string>;
volatile sig_atomic_t clear_progress_line = 0;
// The deferred stop: the first signal recorded here and written to stop_pipe.
volatile sig_atomic_t deferred = 0, stop_requested = 0;
int stop_pipe[2] = {-1, -1};

const sigset_t& handled_set()
{
    static const sigset_t set = [] {
        sigset_t s;
        sigemptyset(&s);
        for (int sig : handled_signals) sigaddset(&s, sig);
        return s;
    }();
    return set;
}

class registry_lock {
public:
    registry_lock()
    {
        pthread_sigmask(SIG_BLOCK, &handled_set(), &saved);
        while (registry_busy.exchange(true, std::memory_order_acquire)) sched_yield();
    }
    ~registry_lock()
    {
        registry_busy.store(false, std::memory_order_release);
        pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    }
    registry_lock(const registry_lock&) = delete;
    registry_lock& operator=(const registry_lock&) = delete;

private:
    sigset_t saved;
};

void forget_locked(const std::string& path)
{
    const auto at = std::find(registered->begin(), registered->end(), path);
    if (at != registered->end()) registered->erase(at);
}

extern "C" void on_signal(int sig)
{
    if (deferred && sig != SIGPIPE && stop_requested == 0) {
        stop_requested = sig;
        const char byte = 1;
        const ssize_t ignored = write(stop_pipe[1], &byte, 1);
        (void)ignored;
        return;
    }
    // Only async-signal-safe calls from here on; the lock is never released.
    while (registry_busy.exchange(true, std::memory_order_acquire)) {
    }
    for (const std::string& path : *registered) unlink(path.c_str());
    if (sig != SIGPIPE) {
        static const char bare[] = "vesk: interrupted\n", cleared[] = "\r\033[Kvesk: interrupted\n";
        const bool clear = clear_progress_line != 0;
        const ssize_t ignored = write(STDERR_FILENO, clear ? cleared : bare, clear ? sizeof cleared - 1 : sizeof bare - 1);
        (void)ignored;
    }
    _exit(128 + sig);
}

std::string random_suffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 draw(static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count()) ^ (static_cast<std::uint64_t>(getpid()) << 32) ^
        reinterpret_cast<std::uintptr_t>(&draw));
    std::string text(6, 'x');
    for (char& c : text) c = letters[draw() % (sizeof letters - 1)];
    return text;
}

}  // namespace

void handle_interruptions(bool terminal)
{
    clear_progress_line = terminal ? 1 : 0;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigfillset(&action.sa_mask);
    for (int sig : handled_signals) {
        // A signal ignored by whoever started vesk (nohup) stays ignored.
        struct sigaction before {};
        if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN && sig != SIGPIPE) continue;
        sigaction(sig, &action, nullptr);
    }
    signal(SIGXFSZ, SIG_IGN);
}

int defer_interruptions()
{
    if (stop_pipe[0] < 0 && pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    deferred = 1;
    struct sigaction action {};
    action.sa_handler = on_signal;
    action.sa_flags = SA_RESTART;
    sigfillset(&action.sa_mask);
    for (int sig : handled_signals) {
        struct sigaction before {};
        if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == on_signal) sigaction(sig, &action, nullptr);
    }
    return stop_pipe[0];
}

int stop_signal() { return stop_requested; }

int create_temporary(const std::string& prefix, std::string& path)
{
    registry_lock hold;
    try {
        registered->reserve(registered->size() + 1);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return -1;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix + random_suffix();
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            flock(fd, LOCK_EX | LOCK_NB);  // new, so no one else holds it
            registered->push_back(name);  // cannot throw: reserved
            path = std::move(name);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

int link_temporary(int fd, const std::string& prefix, std::string& path)
{
    registry_lock hold;
    try {
        registered->reserve(registered->size() + 1);
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix + random_suffix();
        // Through /proc for any user; by the descriptor itself where /proc is missing.
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno == ENOENT && linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
            registered->push_back(name);  // cannot throw: reserved
            path = std::move(name);
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

int commit_temporary(const std::string& path, const std::string& target)
{
    registry_lock hold;
    if (rename(path.c_str(), target.c_str()) != 0) return errno;
    forget_locked(path);
    return 0;
}

void discard_temporary(const std::string& path)
{
    registry_lock hold;
    unlink(path.c_str());
    forget_locked(path);
}

void discard_all_temporaries()
{
    registry_lock hold;
    for (const std::string& path : *registered) unlink(path.c_str());
    registered->clear();
}

}  // namespace cli
}  // namespace vesk4
