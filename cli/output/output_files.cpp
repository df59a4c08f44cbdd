// Output paths checked against the inputs, and files written through a
// temporary beside the destination (so that the rename stays on one file
// system): an unnamed file (O_TMPFILE) where the file system makes one, so
// that a killed run leaves nothing behind, linked under a fresh name only
// once it is complete; else a named one, flock-ed while it is written.  It is
// flushed with fsync, renamed over the name, the folder synced.  The
// temporaries that killed runs left beside the name are removed first.
#include "cli/output/output_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "cli/progress/interrupt.hpp"
#include "cli/options/options.hpp"
#include "cli/input/samples.hpp"
#include "cli/output/stale_temporaries.hpp"

namespace vesk4 {
namespace cli {

namespace {

namespace fs = std::filesystem;

// What identifies a file: its path with every symbolic link resolved, and
// its device and inode when it is an existing regular file.
struct identity {
    std::string resolved;
    std::optional<std::pair<dev_t, ino_t>> node;
};

std::optional<std::pair<dev_t, ino_t>> node_of(const struct stat& st)
{
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

identity identify(const std::string& path)
{
    identity id;
    std::error_code fault;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(path, fault), fault);
    id.resolved = fault ? path : resolved.string();
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) id.node = node_of(st);
    return id;
}

identity identify_descriptor(int fd)
{
    identity id;
    struct stat st {};
    if (fstat(fd, &st) == 0) id.node = node_of(st);
    return id;
}

bool same_file(const identity& a, const identity& b)
{
    if (a.node && b.node) return *a.node == *b.node;
    return !a.resolved.empty() && a.resolved == b.resolved;
}

std::string shown(const std::string& input) { return input == "-" ? "standard input" : input; }

// An unnamed file in folder (mode 0666 less the umask), flock-ed as a live
// writer's; -1 with errno set, EOPNOTSUPP (or EISDIR, EINVAL on older
// kernels) where the file system makes none.  VESK4_NAMED_TEMPORARIES=1 asks
// for the named form, as on such a file system (for tests).
int open_unnamed(const std::string& folder)
{
    const char* named = std::getenv("VESK4_NAMED_TEMPORARIES");
    if (named && std::strcmp(named, "1") == 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

}  // namespace

void refuse_outputs_that_are_inputs(const std::vector<planned_output>& outputs,
                                    const std::vector<std::string>& inputs, bool tables_on_stdout)
{
    std::vector<identity> input_ids;
    for (const std::string& input : inputs)
        input_ids.push_back(input == "-" ? identify_descriptor(STDIN_FILENO) : identify(input));
    auto refuse_if_input = [&](const identity& out, const std::string& output_name) {
        for (std::size_t i = 0; i < inputs.size(); ++i)
            if (same_file(out, input_ids[i]))
                throw usage_error(output_name + " is the input " + shown(inputs[i]) +
                                  ": vesk never writes over an input; choose another output");
    };
    if (tables_on_stdout) refuse_if_input(identify_descriptor(STDOUT_FILENO), "standard output");
    for (const planned_output& out : outputs) refuse_if_input(identify(out.path), "output " + out.path);
}

// A stdio stream writing to the temporary's descriptor, keeping the first
// failure; the library that draws closes it.
struct output_file::stream_state {
    int fd = -1;
    int error = 0;
    bool closed = false;
    std::FILE* file = nullptr;

    static ssize_t write(void* cookie, const char* bytes, std::size_t size)
    {
        auto* s = static_cast<stream_state*>(cookie);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(s->fd, bytes + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (!s->error) s->error = n < 0 ? errno : EIO;
                return done > 0 ? static_cast<ssize_t>(done) : -1;
            }
            done += static_cast<std::size_t>(n);
        }
        return static_cast<ssize_t>(done);
    }
    static int close(void* cookie)
    {
        static_cast<stream_state*>(cookie)->closed = true;
        return 0;
    }
};

output_file::output_file(const std::string& path, const std::string& what) : path_(path), what_(what)
{
    // A symbolic link is written through: its target is replaced, not the link.
    target_ = path;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::error_code fault;
        const fs::path resolved = fs::weakly_canonical(path, fault);
        if (!fault) target_ = resolved.string();
    }
    const bool exists = stat(target_.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) fail(EISDIR);
        if (!S_ISREG(st.st_mode))
            throw data_error(path_ + ": cannot write" + what_ + ": not a regular file");
        // A file the user may not change is not replaced either.
        if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);
    }
    const fs::path target(target_);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() + "/" : "";
    prefix_ = temporary_prefix(folder, target.filename().string());
    remove_stale_temporaries(prefix_);
    fd_ = open_unnamed(folder.empty() ? "." : folder);
    if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) fail(errno);
    if (fd_ < 0) {
        fd_ = create_temporary(prefix_, temporary_);
        if (fd_ < 0) fail(errno);
    }
    // A replaced file keeps its permissions, and its owner where vesk may
    // give it (as root).
    if (exists) {
        if (fchown(fd_, st.st_uid, st.st_gid) != 0) {
            // Not permitted: the file becomes the user's own, as any new one.
        }
        fchmod(fd_, st.st_mode & 07777);
    }
}

output_file::~output_file()
{
    if (stream_) {
        if (!stream_->closed) std::fclose(stream_->file);
        delete stream_;
    }
    if (fd_ >= 0) close(fd_);
    if (!committed_ && !temporary_.empty()) discard_temporary(temporary_);
}

void output_file::fail(int error)
{
    if (stream_ && !stream_->closed) std::fclose(stream_->file);
    if (stream_) stream_->closed = true;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) discard_temporary(temporary_);
    temporary_.clear();
    throw data_error(path_ + ": cannot write" + what_ + ": " + std::strerror(error));
}

void output_file::write(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
}

std::FILE* output_file::stream()
{
    if (stream_) return stream_->file;
    stream_ = new stream_state;
    stream_->fd = fd_;
    const cookie_io_functions_t io{nullptr, &stream_state::write, nullptr, &stream_state::close};
    stream_->file = fopencookie(stream_, "w", io);
    if (!stream_->file) {
        stream_->closed = true;
        fail(errno ? errno : ENOMEM);
    }
    return stream_->file;
}

void output_file::commit()
{
    if (stream_) {
        if (!stream_->closed && std::fclose(stream_->file) != 0 && !stream_->error) stream_->error = errno;
        stream_->closed = true;
        if (stream_->error) fail(stream_->error);
    }
    if (fsync(fd_) != 0) fail(errno);
    if (temporary_.empty())
        if (const int error = link_temporary(fd_, prefix_, temporary_)) fail(error);
    if (const int error = commit_temporary(temporary_, target_)) fail(error);
    committed_ = true;
    // Closed (its lock released) once it has its name: its data is on disk.
    close(fd_);
    fd_ = -1;
    // The rename itself on disk: best effort, the file is complete either way.
    const fs::path folder = fs::path(target_).has_parent_path() ? fs::path(target_).parent_path() : fs::path(".");
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

void write_file_atomically(const std::string& path, const std::string& text)
{
    output_file file(path);
    file.write(text);
    file.commit();
}

}  // namespace cli
}  // namespace vesk4
