// Threads started while a plot is drawn.  The plotting library's text layout
// (pango, through GLib) starts short-lived threads and ends the process when
// the system refuses one, as it does under a process limit; vesk's own
// pthread_create therefore tries such a thread again for a while, as the
// earlier ones end and free their places.
#ifndef VESK4_CLI_THREAD_RETRY_HPP
#define VESK4_CLI_THREAD_RETRY_HPP

#include <string>

namespace vesk4 {
namespace cli {

/// While one exists, threads that this thread starts are retried for up to
/// about two seconds when the system refuses them (EAGAIN).
class patient_thread_starts {
public:
    patient_thread_starts();
    ~patient_thread_starts();
    patient_thread_starts(const patient_thread_starts&) = delete;
    patient_thread_starts& operator=(const patient_thread_starts&) = delete;

private:
    bool was;
};

/// Whether a thread can be started now (retried as above); if not, the
/// system's reason.
bool thread_can_start(std::string& reason);

}  // namespace cli
}  // namespace vesk4

#endif
