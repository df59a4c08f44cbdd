// Interruption of vesk (Ctrl-C, a termination signal, a closed pipe): the
// temporary files it is writing are removed and it exits at once with
// 128 + the signal's number.  Temporaries are created, renamed into place and
// removed through this registry, which the signal handler reads.
#ifndef VESK4_CLI_INTERRUPT_HPP
#define VESK4_CLI_INTERRUPT_HPP

#include <string>

namespace vesk4 {
namespace cli {

/// Installs the handlers of SIGINT, SIGTERM, SIGHUP and SIGPIPE, and ignores
/// SIGXFSZ (a write past the file-size limit, ulimit -f, then fails with
/// EFBIG and is reported like any failed write).  terminal: standard error
/// is a terminal, whose progress line the handler clears before it says
/// "vesk: interrupted".
void handle_interruptions(bool terminal);

/// From now on the first SIGINT, SIGTERM or SIGHUP asks the run to stop
/// instead of ending it: the signal is recorded and the descriptor returned
/// becomes readable (a reader waiting on it wakes); a second one ends the
/// process as before, and so does SIGPIPE.  Interrupted system calls are
/// restarted.  Returns -1 when no descriptor could be made.
int defer_interruptions();

/// The signal that asked the run to stop, or 0.
int stop_signal();

/// Creates a new, empty file of a fresh name "<prefix>XXXXXX" (mode 0666 less
/// the umask), takes an exclusive flock on it (the mark of a live writer,
/// stale_temporaries.hpp) and registers it as a temporary.  Returns its
/// descriptor and sets path, or returns -1 with errno set.
int create_temporary(const std::string& prefix, std::string& path);

/// Gives the unnamed file open at fd (O_TMPFILE) a fresh name
/// "<prefix>XXXXXX" and registers it as a temporary.  Returns 0 and sets
/// path, or the errno of the failed link.
int link_temporary(int fd, const std::string& prefix, std::string& path);

/// Renames a registered temporary onto target and forgets it.  Returns 0, or
/// the errno of the failed rename (the temporary is then still registered).
int commit_temporary(const std::string& path, const std::string& target);

/// Removes a registered temporary and forgets it.
void discard_temporary(const std::string& path);

/// Removes every registered temporary now (for a library that is about to
/// end the process itself).
void discard_all_temporaries();

}  // namespace cli
}  // namespace vesk4

#endif
