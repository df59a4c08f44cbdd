// The shared readers against hostile and damaged inputs: headers cut off
// anywhere give an input_error (never an index past the text), archive
// members whose headers claim more values than they hold reserve nothing
// large, and a read interrupted by a signal goes on where it stopped.  Every
// allocation above 64 MiB fails here, so a reservation that a header inflates
// shows as std::bad_alloc.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "frontend/readers/input_file.hpp"
#include "frontend/readers/retry_read.hpp"
#include "support/replaced_new.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace vesk4::frontend::readers;
using testref::temp_dir;

constexpr std::size_t most_bytes = std::size_t(64) << 20;

struct large_allocations_fail {
    large_allocations_fail()
    {
        testref::hooks().fails = [](std::size_t size) { return size > most_bytes; };
    }
    ~large_allocations_fail() { testref::hooks().fails = nullptr; }
};

std::string npy_header(const std::string& shape)
{
    std::string dict = "{'descr': '<f8', 'fortran_order': False, 'shape': " + shape + ", }";
    while ((10 + dict.size() + 1) % 64) dict += ' ';
    dict += '\n';
    std::string out = "\x93NUMPY\x01";
    out += '\0';
    out += static_cast<char>(dict.size() & 255);
    out += static_cast<char>(dict.size() >> 8);
    return out + dict;
}

// The message of the input_error that reading path gives, or what else happened.
std::string refusal_of(const std::string& path)
{
    try {
        read_input<double>(path, read_request());
        return "accepted";
    } catch (const input_error& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("not an input_error: ") + e.what();
    }
}

TEST(ReadersHostile, NpyHeaderCutOffAnywhereIsAnInputError)
{
    temp_dir dir;
    large_allocations_fail guard;
    const std::string whole = npy_header("(2,)");
    // Every prefix of the dict, its stated length patched to the prefix's.
    for (std::size_t cut = 0; cut + 10 < whole.size(); ++cut) {
        std::string bytes = whole.substr(0, 10 + cut);
        bytes[8] = static_cast<char>(cut & 255);
        bytes[9] = static_cast<char>(cut >> 8);
        const std::string message = refusal_of(dir.write("cut.npy", bytes));
        EXPECT_NE(message.find("cut.npy: "), std::string::npos) << cut << ": " << message;
        EXPECT_EQ(message.find("not an input_error"), std::string::npos) << cut << ": " << message;
    }
    // The dict of a stated length longer than the file.
    EXPECT_NE(refusal_of(dir.write("short.npy", whole.substr(0, 40))).find("its header is cut off"),
              std::string::npos);
}

// An .npz archive of one member, deflated or stored.
std::string write_npz(const temp_dir& dir, const std::string& name, const std::string& member, bool stored)
{
    const std::string path = dir.file(name);
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) throw std::runtime_error("zip_open");
    zip_source_t* source = zip_source_buffer(zip, member.data(), member.size(), 0);
    const zip_int64_t index = zip_file_add(zip, "x.npy", source, ZIP_FL_OVERWRITE);
    if (index < 0) throw std::runtime_error("zip_file_add");
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    if (zip_close(zip) != 0) throw std::runtime_error("zip_close");
    return path;
}

TEST(ReadersHostile, NpzMemberClaimingMoreValuesThanItHoldsReservesNothingLarge)
{
    temp_dir dir;
    large_allocations_fail guard;
    const std::string eight_values(64, '\0');
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "deflated");
        // 2^28 values promised (2 GiB of doubles), eight stored.
        const std::string path = write_npz(dir, "big.npz", npy_header("(268435456,)") + eight_values, stored);
        const std::string message = refusal_of(path);
        EXPECT_NE(message.find("big.npz: x: cut off: its header promises 268435456 values, the member holds 8"),
                  std::string::npos) << message;
        // The same member honest reads.
        const std::string honest = write_npz(dir, "ok.npz", npy_header("(8,)") + eight_values, stored);
        EXPECT_EQ(read_input<double>(honest, read_request()).count, 8u);
    }
}

extern "C" void ignore_signal(int) {}

TEST(ReadersHostile, OpenAndReadOfASlowPipeGoOnAfterASignal)
{
    temp_dir dir;
    const std::string fifo = dir.file("slow");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct sigaction action {}, previous {};
    action.sa_handler = ignore_signal;  // no SA_RESTART: the blocked read fails with EINTR
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    // A reader that gave up leaves the writer a closed pipe.
    void (*const pipe_handler)(int) = signal(SIGPIPE, SIG_IGN);
    static std::atomic<int> checks{0};
    checks = 0;
    read_interruption_check() = [] { ++checks; };

    const pthread_t reader = pthread_self();
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // Signals while the reader waits in open for a writer, then in read for the rest.
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pthread_kill(reader, SIGUSR1);
        }
        // Opened without waiting, so that a reader that gave up leaves no writer blocked.
        int fd = -1;
        while (fd < 0 && !done) {
            fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (fd < 0) return;
        fcntl(fd, F_SETFL, 0);
        const std::string first = "1\n2\n", rest = "3\n4\n";
        (void)!write(fd, first.data(), first.size());
        for (int i = 0; i < 10 && !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pthread_kill(reader, SIGUSR1);
        }
        (void)!write(fd, rest.data(), rest.size());
        close(fd);
    });
    samples<double> s;
    std::string fault;
    try {
        s = read_input<double>(fifo, read_request());
    } catch (const std::exception& e) {
        fault = e.what();
    }
    done = true;
    writer.join();
    sigaction(SIGUSR1, &previous, nullptr);
    signal(SIGPIPE, pipe_handler);
    read_interruption_check() = nullptr;
    EXPECT_EQ(fault, "");
    EXPECT_EQ(s.re[0], (std::vector<double>{1, 2, 3, 4}));
    EXPECT_GE(checks.load(), 1) << "no read was interrupted";
}

}  // namespace
