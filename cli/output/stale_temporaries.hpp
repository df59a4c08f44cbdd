// Temporaries that an earlier vesk left behind when it was killed (kill -9,
// a crash) before it could remove them: ".NAME.vesk-XXXXXX" beside the file
// it was writing.  A live vesk holds an exclusive flock on each temporary it
// writes, so one that is older than this process and not locked is stale.
#ifndef VESK4_CLI_STALE_TEMPORARIES_HPP
#define VESK4_CLI_STALE_TEMPORARIES_HPP

#include <string>

namespace vesk4 {
namespace cli {

/// The prefix of the temporaries of a file named `name` in `folder` ("" or
/// ending in "/"): folder + "." + name (its first 100 bytes) + ".vesk-".
std::string temporary_prefix(const std::string& folder, const std::string& name);

/// Removes the stale temporaries of prefix: regular files of this user named
/// prefix and six letters or digits, last changed before this process
/// started, on which an exclusive flock can be taken (no live process holds
/// one).  Best effort: what cannot be read or removed stays.
void remove_stale_temporaries(const std::string& prefix);

}  // namespace cli
}  // namespace vesk4

#endif
