// Constructions that Ctrl-C can stop.  Python runs signal handlers only on
// its main thread and only between bytecodes, so a long construction called
// from the main thread runs on a thread of its own while the main thread
// waits without the GIL, waking every few milliseconds to run the handlers.
// When one raises (KeyboardInterrupt), the library's cancellation flag stops
// the construction at its next check and the exception propagates.  Short
// constructions, and those on other threads, run where they are called,
// watching a caller's flag (analyze_many raises it when it is interrupted).
#ifndef VESK4_PYTHON_INTERRUPT_HPP
#define VESK4_PYTHON_INTERRUPT_HPP

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "vesk/cancel.hpp"

namespace vesk4 {
namespace python {

namespace py = pybind11;

// A flag that Python code may raise to stop constructions (vesk4's
// analyze_many holds one for all of its analyses).
struct stop_flag {
    std::atomic<bool> raised{false};
};

// Remembers the interpreter's main thread; called once when the module loads.
void remember_main_thread();
bool on_main_thread();

// Constructions estimated to take less than this run where they are called.
constexpr double interruptible_seconds = 0.02;

// How often the waiting main thread runs Python's signal handlers.
constexpr std::chrono::milliseconds signal_poll{20};

// work() with the GIL released, watching `flag` (null: a flag of its own),
// on a thread of its own when called from the main thread and expected to
// take at least interruptible_seconds.  Needs the GIL; rethrows what work()
// throws, or the error a signal handler raised.
template <class Work>
auto run_interruptible(Work work, double expected_seconds, stop_flag* flag)
    -> decltype(work())
{
    using result_type = decltype(work());
    std::atomic<bool> own{false};
    std::atomic<bool>& stop = flag ? flag->raised : own;
    if (expected_seconds < interruptible_seconds || !on_main_thread()) {
        py::gil_scoped_release unlocked;
        const vesk4::cancel_watch watch(stop);
        return work();
    }

    struct shared {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        std::optional<result_type> result;
        std::exception_ptr error;
    } state;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                const vesk4::cancel_watch watch(stop);
                state.result.emplace(work());
            } catch (...) {
                state.error = std::current_exception();
            }
            const std::lock_guard<std::mutex> hold(state.lock);
            state.done = true;
            state.finished.notify_all();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the construction runs here, not interruptible.
        py::gil_scoped_release unlocked;
        const vesk4::cancel_watch watch(stop);
        return work();
    }
    // Every way out joins the thread first: it works on the caller's arrays.
    auto wait = [&](bool until_done) {
        py::gil_scoped_release unlocked;
        std::unique_lock<std::mutex> hold(state.lock);
        if (until_done)
            state.finished.wait(hold, [&] { return state.done; });
        else
            state.finished.wait_for(hold, signal_poll, [&] { return state.done; });
        return state.done;
    };
    while (!wait(false)) {
        if (PyErr_CheckSignals() != 0) {
            stop = true;
            wait(true);
            worker.join();
            throw py::error_already_set();
        }
    }
    worker.join();
    if (state.error) std::rethrow_exception(state.error);
    return std::move(*state.result);
}

}  // namespace python
}  // namespace vesk4

#endif
