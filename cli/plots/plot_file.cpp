// PLplot reports trouble through handlers: plabort's message is kept as the
// reason the plot failed; before plexit ends the process, the temporaries
// are removed.
#include "cli/plots/plot_file.hpp"

#include <plplot.h>

#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "cli/progress/interrupt.hpp"
#include "cli/output/output_files.hpp"
#include "cli/input/samples.hpp"
#include "cli/plots/thread_retry.hpp"
#include "frontend/text/printable.hpp"

namespace vesk4 {
namespace cli {

namespace {

// PLplot draws one plot at a time, in the thread that asked for it.
thread_local std::string complaint;

extern "C" void on_plot_abort(PLCHAR_VECTOR message)
{
    if (!complaint.empty()) complaint += "; ";
    complaint += message ? message : "unknown failure";
}

extern "C" int on_plot_exit(PLCHAR_VECTOR message)
{
    discard_all_temporaries();
    std::fprintf(stderr, "vesk: the plotting library failed: %s\n",
                 frontend::printable(message ? message : "unknown failure").c_str());
    return 1;
}

}  // namespace

void write_plot(const std::string& path, const std::function<void(std::FILE*)>& draw)
{
    static std::once_flag handlers;
    std::call_once(handlers, [] {
        plsabort(on_plot_abort);
        plsexit(on_plot_exit);
    });
    // Without a thread to spare the plotting library would end the process;
    // once none could be had, later plots are refused at once.
    patient_thread_starts patience;
    static std::mutex refusal_lock;
    static std::string refusal;
    {
        std::lock_guard<std::mutex> hold(refusal_lock);
        std::string reason;
        if (refusal.empty() && !thread_can_start(reason))
            refusal = "the plotting library needs a thread, and the system will not start one (" + reason + ")";
        if (!refusal.empty()) throw data_error(path + ": cannot write the plot: " + refusal);
    }
    output_file file(path, " the plot");
    complaint.clear();
    try {
        draw(file.stream());
    } catch (const std::runtime_error& e) {
        throw data_error(e.what());
    }
    if (!complaint.empty()) throw data_error(path + ": cannot write the plot: " + complaint);
    file.commit();
}

}  // namespace cli
}  // namespace vesk4
