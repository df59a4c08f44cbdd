// The temporaries vesk writes through, run as a process: an unnamed file
// where the file system makes one, so that kill -9 during a write leaves
// nothing; else a named one, locked while it is written, which a later run
// removes once its writer is gone; a live writer's temporary and files that
// only look like ours are kept.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#include "support/cli_spawn.hpp"

namespace {

using namespace cli_test;

std::string write_wav(const std::string& path, int frames)
{
    SF_INFO info{};
    info.samplerate = 8000, info.channels = 1, info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<short> samples(static_cast<std::size_t>(frames));
    for (int j = 0; j < frames; ++j) samples[static_cast<std::size_t>(j)] = static_cast<short>(8000 * std::sin(j * 0.01));
    sf_write_short(f, samples.data(), frames);
    sf_close(f);
    return path;
}

std::set<std::string> temporaries(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".vesk-") != std::string::npos) names.insert(name);
    }
    return names;
}

// A file last changed `seconds` from now.
std::string file_aged(const fs::path& path, double seconds)
{
    std::ofstream(path, std::ios::binary) << "left behind\n";
    const auto when = std::chrono::system_clock::now() + std::chrono::duration<double>(seconds);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    const struct timespec times[2] = {{ns / 1000000000, ns % 1000000000}, {ns / 1000000000, ns % 1000000000}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    return path.filename().string();
}

spawn_setup named(bool on)
{
    spawn_setup s;
    if (on) s.environment = {"VESK4_NAMED_TEMPORARIES=1"};
    return s;
}

TEST(CliTemporaries, StaleOnesOfKilledRunsGoAndLiveOrForeignOnesStay)
{
    for (bool named_temporaries : {false, true}) {
        SCOPED_TRACE(named_temporaries ? "named temporaries" : "unnamed temporaries");
        temp_dir dir;
        const std::string wav = write_wav(dir.file("in.wav"), 4096);
        const fs::path out = dir.path / "t.tsv";
        const std::string stale = file_aged(dir.path / ".t.tsv.vesk-Ab12Cd", -3600);
        const std::string locked = file_aged(dir.path / ".t.tsv.vesk-Lock3d", -3600);
        const std::set<std::string> kept = {
            locked,
            file_aged(dir.path / ".t.tsv.vesk-N3wer1", 3600),    // changed after vesk started
            file_aged(dir.path / ".t.tsv.vesk-toolong", -3600),  // not our pattern
            file_aged(dir.path / ".other.tsv.vesk-Ab12Cd", -3600),
        };
        // A live writer holds its lock.
        const int held = open((dir.path / locked).c_str(), O_RDONLY);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        const finished_vesk r = run_vesk_with(dir, {wav, "-o", out.string()}, named(named_temporaries));
        close(held);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::exists(out));
        EXPECT_EQ(temporaries(dir.path), kept);
    }
}

TEST(CliTemporaries, KillDuringAWriteLeavesNothingOrWhatTheNextRunRemoves)
{
    for (bool named_temporaries : {false, true}) {
        SCOPED_TRACE(named_temporaries ? "named temporaries" : "unnamed temporaries");
        temp_dir dir;
        const std::string wav = write_wav(dir.file("long.wav"), 1 << 19);
        const fs::path out = dir.path / "out";
        fs::create_directory(out);
        started_vesk v = start_vesk(dir, {wav, "-o", (out / "t.tsv").string()}, named(named_temporaries));
        ASSERT_EQ(v.exec_error, 0);
        // Killed while the table is being written.
        bool seen = false;
        for (int polls = 0; polls < 200000 && !seen; ++polls) {
            seen = named_temporaries ? !temporaries(out).empty() : writes_unnamed_file(v.pid, out);
            if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (waitpid(v.pid, nullptr, WNOHANG | WNOWAIT) == v.pid) break;
        }
        kill(v.pid, SIGKILL);
        const finished_vesk killed = finish_vesk(v);
        ASSERT_TRUE(seen) << "no temporary seen before the run ended: " << killed.err;
        EXPECT_EQ(killed.signal, SIGKILL);
        EXPECT_FALSE(fs::exists(out / "t.tsv"));
        EXPECT_EQ(temporaries(out).empty(), !named_temporaries);
        // The next run of the same output removes what the killed one left.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // its start after the file's last change
        const finished_vesk next = run_vesk_with(dir, {wav, "--duration", "0.5s", "-o", (out / "t.tsv").string()},
                                                 named(named_temporaries));
        ASSERT_EQ(next.status, 0) << next.err;
        EXPECT_TRUE(temporaries(out).empty());
    }
}

}  // namespace
