// vesk started as a process under conditions a user may meet: resource
// limits, another user, standard error on a terminal, standard output on a
// full device; and left running, to be signalled.
#ifndef VESK4_TESTS_CLI_SPAWN_HPP
#define VESK4_TESTS_CLI_SPAWN_HPP

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/cli_run.hpp"

namespace cli_test {

struct spawn_setup {
    std::string stdin_text;
    std::string stdout_path;                       // "" = the directory's .stdout
    bool stderr_on_terminal = false;               // a pseudo-terminal, read back as err
    std::optional<std::pair<uid_t, gid_t>> user;   // run as this user (needs root)
    std::vector<std::pair<int, rlim_t>> limits;    // setrlimit before exec
    std::vector<std::string> environment;          // NAME=VALUE, added or replacing
};

// A started vesk; exec_error is the errno of a failed exec (then nothing runs).
struct started_vesk {
    pid_t pid = -1;
    int exec_error = 0;
    int terminal = -1;  // master side of the pseudo-terminal, when asked for
    std::string out_path, err_path;
};

inline started_vesk start_vesk(const temp_dir& dir, const std::vector<std::string>& args, const spawn_setup& s = {})
{
    started_vesk v;
    const std::string in = dir.write(".stdin", s.stdin_text);
    v.out_path = s.stdout_path.empty() ? dir.file(".stdout") : s.stdout_path;
    v.err_path = dir.file(".stderr");
    std::vector<std::string> argv_text = {VESK4_CLI_PROGRAM};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text, added = s.environment;
    added.push_back("TERM=xterm");
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& a : added) replaced = replaced || std::strncmp(*e, a.c_str(), a.find('=') + 1) == 0;
        if (!replaced) env_text.push_back(*e);
    }
    env_text.insert(env_text.end(), added.begin(), added.end());
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    int slave = -1;
    if (s.stderr_on_terminal) {
        struct winsize size {};
        size.ws_col = 200, size.ws_row = 40;
        if (openpty(&v.terminal, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        // Only async-signal-safe calls until exec.
        const int i = open(in.c_str(), O_RDONLY);
        const int o = open(v.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = slave >= 0 ? slave : open(v.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(i, 0), dup2(o, 1), dup2(e, 2);
        for (const auto& [resource, value] : s.limits) {
            const struct rlimit limit {value, value};
            setrlimit(resource, &limit);
        }
        if (s.user && (setgroups(0, nullptr) != 0 || setgid(s.user->second) != 0 || setuid(s.user->first) != 0)) {
            const int fault = errno;
            (void)!write(report[1], &fault, sizeof fault);
            _exit(127);
        }
        execve(VESK4_CLI_PROGRAM, argv.data(), envp.data());
        const int fault = errno;
        (void)!write(report[1], &fault, sizeof fault);
        _exit(127);
    }
    close(report[1]);
    if (slave >= 0) close(slave);
    if (read(report[0], &v.exec_error, sizeof v.exec_error) <= 0) v.exec_error = 0;
    close(report[0]);
    v.pid = pid;
    return v;
}

struct finished_vesk : run_result {
    int signal = 0;  // the signal that ended it, if one did
};

// Waits for the process; a terminal's text becomes err.
inline finished_vesk finish_vesk(started_vesk& v)
{
    finished_vesk r;
    std::string screen;
    if (v.terminal >= 0) {
        char buffer[4096];
        for (ssize_t n; (n = read(v.terminal, buffer, sizeof buffer)) > 0;) screen.append(buffer, static_cast<std::size_t>(n));
        close(v.terminal);
    }
    int status = 0;
    waitpid(v.pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    std::error_code fault;
    if (fs::is_regular_file(v.out_path, fault)) r.out = slurp(v.out_path);  // not /dev/full
    r.err = v.terminal >= 0 ? screen : slurp(v.err_path);
    return r;
}

// Whether process pid holds an unnamed file (O_TMPFILE) of folder open: its
// descriptor's link reads "<folder>/#<inode> (deleted)".
inline bool writes_unnamed_file(pid_t pid, const fs::path& folder)
{
    std::error_code fault;
    const std::string prefix = fs::canonical(folder, fault).string() + "/#";
    if (fault) return false;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", fault)) {
        const std::string target = fs::read_symlink(entry.path(), fault).string();
        if (!fault && target.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

inline finished_vesk run_vesk_with(const temp_dir& dir, const std::vector<std::string>& args, const spawn_setup& s)
{
    started_vesk v = start_vesk(dir, args, s);
    return finish_vesk(v);
}

}  // namespace cli_test

#endif
