// Removing the temporaries of killed runs (stale_temporaries.hpp).
#include "cli/output/stale_temporaries.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <ctime>

namespace vesk4 {
namespace cli {

namespace {

// When this process started, near enough: its static initialisation.
struct timespec started_at()
{
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}
const struct timespec process_start = started_at();

// Seconds decide, nanoseconds only on a tie, and an equal time is not before: with a start of 100
// s 500 ns, a file changed at 100 s 499 ns qualifies and one changed at 100 s 500 ns stays.
bool before_start(const struct timespec& t)
{
    return t.tv_sec < process_start.tv_sec ||
           (t.tv_sec == process_start.tv_sec && t.tv_nsec < process_start.tv_nsec);
}

// Six letters or digits: the random part create_temporary writes.
bool random_part(const char* rest)
{
    // A shorter name fails at its terminating zero, so nothing past it is read.
    for (int i = 0; i < 6; ++i)
        if (!std::isalnum(static_cast<unsigned char>(rest[i]))) return false;
    return rest[6] == '\0';
}

}  // namespace

// Folder "out/" and name "a.tsv" give "out/.a.tsv.vesk-". Cutting the name at 100 bytes keeps the
// last component, with its six random characters, to 113 bytes at most.
std::string temporary_prefix(const std::string& folder, const std::string& name)
{
    return folder + "." + name.substr(0, 100) + ".vesk-";
}

void remove_stale_temporaries(const std::string& prefix)
{
    const std::size_t slash = prefix.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : prefix.substr(0, slash + 1);
    const std::string start = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    // On success the listing owns dir and closedir closes it; only on failure is it closed by
    // hand.
    DIR* listing = fdopendir(dir);
    if (!listing) {
        close(dir);
        return;
    }
    while (const struct dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, start.c_str(), start.size()) != 0 || std::strlen(name) != start.size() + 6 ||
            !random_part(name + start.size()))
            continue;
        struct stat st {};
        if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != geteuid() || !before_start(st.st_mtim))
            continue;
        // The name may point elsewhere since fstatat: a symbolic link now fails to open, and
        // O_NONBLOCK keeps a FIFO from hanging the call.
        const int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        // The file that was looked at, unlocked: no live vesk writes it.
        if (fstat(fd, &held) == 0 && held.st_ino == st.st_ino && held.st_dev == st.st_dev &&
            flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dir, name, 0);
        // Closing also gives up the flock, so it comes after the unlink.
        close(fd);
    }
    closedir(listing);
}

}  // namespace cli
}  // namespace vesk4
