// vesk loses nothing, run as a process: outputs that are inputs refused
// before any work, full disks and file-size limits that leave older files as
// they were and no temporaries, batches under a process limit, tables on
// standard output in input order, names with control characters, Ctrl-C, and
// the progress line's end on a terminal and in a log.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <set>
#include <thread>

#include "support/cli_spawn.hpp"

namespace {

using namespace cli_test;

std::string cosine_text(int n = 1000)
{
    std::string text;
    for (int j = 0; j < n; ++j)
        text += std::to_string(j / 1000.0) + " " + std::to_string(std::cos(2 * 3.141592653589793 * 50 * j / 1000.0)) + "\n";
    return text;
}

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

// The names in a folder, the test harness's own files left out.
std::set<std::string> listing(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name != ".stdin" && name != ".stdout" && name != ".stderr") names.insert(name);
    }
    return names;
}

bool ends_with(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool has_temporary(const fs::path& dir)
{
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".vesk-") != std::string::npos) return true;
    return false;
}

// --- Outputs that are inputs ---------------------------------------------

struct collision_case {
    const char* name;
    // Makes the files; returns the arguments and the two names the message gives.
    std::function<std::vector<std::string>(const temp_dir&, std::string& output, std::string& input)> setup;
    std::string stdin_text = "";
};

const std::vector<collision_case>& collision_cases()
{
    static const std::vector<collision_case> cases = {
        {"same name",
         [](const temp_dir& d, std::string& output, std::string& input) {
             input = output = d.write("a.tsv", cosine_text());
             return std::vector<std::string>{input, "--time", "1", "-o", output};
         }},
        {"batch into the inputs' folder",
         [](const temp_dir& d, std::string& output, std::string& input) {
             fs::create_directory(d.path / "d");
             input = output = d.write("d/a.tsv", cosine_text());
             return std::vector<std::string>{input, d.write("d/b.tsv", cosine_text()), "--time", "1", "-o", d.file("d") + "/"};
         }},
        {"symbolic link",
         [](const temp_dir& d, std::string& output, std::string& input) {
             input = d.write("a.tsv", cosine_text());
             output = d.file("link.tsv");
             fs::create_symlink(input, output);
             return std::vector<std::string>{input, "--time", "1", "-o", output};
         }},
        {"folder reached through a symbolic link",
         [](const temp_dir& d, std::string& output, std::string& input) {
             fs::create_directory(d.path / "d");
             input = d.write("d/a.tsv", cosine_text());
             fs::create_directory_symlink(d.path / "d", d.path / "alias");
             output = d.file("alias/a.tsv");
             return std::vector<std::string>{input, "--time", "1", "-o", output};
         }},
        {"hard link",
         [](const temp_dir& d, std::string& output, std::string& input) {
             input = d.write("a.tsv", cosine_text());
             output = d.file("hard.tsv");
             fs::create_hard_link(input, output);
             return std::vector<std::string>{input, "--time", "1", "-o", output};
         }},
        {"plot",
         [](const temp_dir& d, std::string& output, std::string& input) {
             input = output = d.write("data.png", cosine_text());
             return std::vector<std::string>{input, "--time", "1", "--plot", output};
         }},
        {"plot folder of a batch",
         [](const temp_dir& d, std::string& output, std::string& input) {
             fs::create_directory(d.path / "d");
             input = output = d.write("d/a.svg", cosine_text());
             return std::vector<std::string>{d.write("b.txt", cosine_text()), input, "--time", "1", "-o",
                                             d.file("t") + "/", "--plot", d.file("d") + "/", "--plot-format", "svg"};
         }},
        {"standard input read from the output",
         [](const temp_dir& d, std::string& output, std::string& input) {
             output = d.file("in.tsv");
             fs::create_symlink(d.file(".stdin"), output);
             input = "standard input";
             return std::vector<std::string>{"-", "--time", "1", "-o", output};
         },
         cosine_text()},
        {"standard output written over an input",
         [](const temp_dir& d, std::string& output, std::string& input) {
             input = d.file(".stdout");
             output = "standard output";
             return std::vector<std::string>{input};
         }},
    };
    return cases;
}

TEST(CliSafety, AnOutputThatIsAnInputIsRefusedBeforeAnyWork)
{
    for (const collision_case& c : collision_cases()) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        std::string output, input;
        const std::vector<std::string> args = c.setup(dir, output, input);
        const std::set<std::string> before = listing(dir.path);
        const std::string contents = input.rfind(dir.path.string(), 0) == 0 ? slurp(input) : "";
        const run_result r = run_vesk(dir, args, c.stdin_text);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(output), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("is the input " + input), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        if (!contents.empty()) {
            EXPECT_EQ(slurp(input), contents);
        }
        // Nothing written, not even a table folder of a batch.
        EXPECT_EQ(listing(dir.path), before);
    }
    // The same inputs beside outputs of other names are fine.
    temp_dir dir;
    fs::create_directory(dir.path / "d");
    const std::string a = dir.write("d/a.txt", cosine_text());
    const run_result fine = run_vesk(dir, {a, "--time", "1", "-o", dir.file("d") + "/", "--plot", dir.file("d") + "/"});
    EXPECT_EQ(fine.status, 0) << fine.err;
    EXPECT_EQ(listing(dir.path / "d"), (std::set<std::string>{"a.txt", "a.tsv", "a.png"}));
}

// --- Writes that fail -----------------------------------------------------

// A folder on a file system of its own, 64 KiB of tmpfs, that fill() makes
// full; mounting needs root.
struct full_disk {
    fs::path where;
    bool mounted = false;
    std::string why_not;
    explicit full_disk(const temp_dir& dir) : where(dir.path / "full")
    {
        fs::create_directory(where);
        if (mount("tmpfs", where.c_str(), "tmpfs", 0, "size=64k,mode=0777") != 0) {
            why_not = std::string("cannot mount a tmpfs here (") + std::strerror(errno) + ")";
            return;
        }
        mounted = true;
    }
    // Fills what is left, to the last byte.
    void fill() const
    {
        const int fd = open((where / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string block(1024, 'x');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, block.data(), 1) > 0) {
        }
        close(fd);
    }
    ~full_disk()
    {
        if (mounted) umount2(where.c_str(), MNT_DETACH);
    }
};

struct write_case {
    const char* name;
    std::string file;                 // in the full folder
    std::vector<std::string> options; // writing it
};

const std::vector<write_case>& write_cases()
{
    static const std::vector<write_case> cases = {
        {"table", "t.tsv", {"-o"}},
        {"png plot", "p.png", {"--peaks", "1", "--plot"}},
        {"svg plot", "p.svg", {"--peaks", "1", "--plot"}},
        {"pdf plot", "p.pdf", {"--peaks", "1", "--plot"}},
    };
    return cases;
}

// Each write fails with exit 1 and the system's reason; the older file of
// that name is as it was and no temporary is left.  prepare runs once the
// older files are there.
void expect_failed_writes(const temp_dir& dir, const fs::path& folder, const std::string& reason,
                          const std::function<void()>& prepare,
                          const std::function<finished_vesk(const std::vector<std::string>&)>& run)
{
    const std::string data = dir.write("data.txt", cosine_text());
    for (const write_case& c : write_cases()) std::ofstream((folder / c.file).string(), std::ios::binary) << "older contents\n";
    prepare();
    const std::set<std::string> before = listing(folder);
    for (const write_case& c : write_cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / c.file).string();
        std::vector<std::string> args = {data, "--time", "1"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(path);
        const finished_vesk r = run(args);
        EXPECT_EQ(r.status, 1) << r.err;
        const std::string what = c.options.back() == "-o" ? ": cannot write: " : ": cannot write the plot: ";
        EXPECT_NE(r.err.find("vesk: " + path + what + reason), std::string::npos) << r.err;
        EXPECT_EQ(slurp(path), "older contents\n");
        EXPECT_EQ(listing(folder), before);
    }
}

TEST(CliSafety, AFullDiskFailsEachWriteAndLeavesTheOlderFile)
{
    temp_dir dir;
    const full_disk disk(dir);
    if (!disk.mounted) GTEST_SKIP() << "full-disk case skipped: " << disk.why_not << "; it runs as root";
    // A plot fits on the empty disk, as it did before.
    const std::string data = dir.write("data.txt", cosine_text());
    const run_result fits = run_vesk(dir, {data, "--time", "1", "--peaks", "1", "--plot", (disk.where / "p.png").string()});
    ASSERT_EQ(fits.status, 0) << fits.err;
    fs::remove(disk.where / "p.png");
    expect_failed_writes(dir, disk.where, "No space left on device", [&] { disk.fill(); },
                         [&](const std::vector<std::string>& args) { return run_vesk_with(dir, args, {}); });
}

TEST(CliSafety, AFileSizeLimitFailsEachWriteAndLeavesTheOlderFile)
{
    // RLIMIT_FSIZE of 16 KiB: the table (about 90 KiB) and every plot exceed
    // it; the standard streams stay small.  Needs no privilege.
    temp_dir dir;
    spawn_setup limited;
    limited.limits = {{RLIMIT_FSIZE, 16 * 1024}};  // SIGXFSZ as a shell leaves it: vesk ignores it itself
    expect_failed_writes(dir, dir.path, "File too large", [] {},
                         [&](const std::vector<std::string>& args) { return run_vesk_with(dir, args, limited); });
}

TEST(CliSafety, StandardOutputOnAFullDeviceFailsOnceAndSkipsTheRest)
{
    temp_dir dir;
    const std::string a = dir.write("a.txt", cosine_text()), b = dir.write("b.txt", cosine_text()),
                      c = dir.write("c.txt", cosine_text());
    spawn_setup full;
    full.stdout_path = "/dev/full";
    const finished_vesk r = run_vesk_with(dir, {a, b, c, "--time", "1", "-j", "1"}, full);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("vesk: standard output: cannot write: No space left on device\n"), std::string::npos) << r.err;
    EXPECT_TRUE(ends_with(seconds_hidden(r.err), "vesk: 1 of 3 files done in N s: 0 analysed, 1 failed, 2 skipped\n"))
        << r.err;
}

TEST(CliSafety, AWrittenFileKeepsItsLinkAndItsPermissions)
{
    temp_dir dir;
    const std::string data = dir.write("data.txt", cosine_text());
    // A symbolic link is written through, and stays a link.
    const std::string target = dir.write("target.tsv", "older\n"), link = dir.file("link.tsv");
    fs::create_symlink("target.tsv", link);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(run_vesk(dir, {data, "--time", "1", "-o", link}).status, 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(parse_table(slurp(target)).rows.size(), 513u);  // one side of 1024 bins
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A new file has the permissions of any new file (0666 less the umask).
    const mode_t mask = umask(022);
    umask(mask);
    const std::string fresh = dir.file("fresh.tsv");
    ASSERT_EQ(run_vesk(dir, {data, "--time", "1", "-o", fresh}).status, 0);
    EXPECT_EQ(static_cast<mode_t>(fs::status(fresh).permissions()), 0666 & ~mask);
    EXPECT_EQ(listing(dir.path), (std::set<std::string>{"data.txt", "target.tsv", "link.tsv", "fresh.tsv"}));
}

// --- Threads that cannot be had -------------------------------------------

// In the sanitizer build: LeakSanitizer's check at exit needs a thread of its own.
const std::string no_leak_check = "ASAN_OPTIONS=detect_leaks=0";

TEST(CliSafety, ABatchUnderAProcessLimitCarriesOnWithTheThreadsItCanStart)
{
    if (geteuid() != 0) GTEST_SKIP() << "process-limit case skipped: it runs as root (to start vesk as nobody)";
    temp_dir dir;
    fs::permissions(dir.path, fs::perms::all);
    std::vector<std::string> inputs;
    for (const char* name : {"a", "b", "c", "d"}) inputs.push_back(dir.write(std::string(name) + ".txt", cosine_text()));
    for (rlim_t processes : {1, 2, 3}) {
        SCOPED_TRACE("ulimit -u " + std::to_string(processes));
        const std::string out = dir.file("out" + std::to_string(processes));
        fs::create_directory(out);
        fs::permissions(out, fs::perms::all);
        spawn_setup limited;
        limited.user = std::make_pair(uid_t(65534), gid_t(65534));
        limited.limits = {{RLIMIT_NPROC, processes}};
        limited.environment = {no_leak_check};
        std::vector<std::string> args = inputs;
        for (const char* option : {"--time", "1", "-j", "4", "--progress", "-o"}) args.push_back(option);
        args.push_back(out + "/");
        const finished_vesk r = run_vesk_with(dir, args, limited);
        if (r.status == 127 || r.err.empty())
            GTEST_SKIP() << "process-limit case skipped: vesk could not be started as nobody (exit " << r.status << ")";
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.signal, 0) << r.err;
        EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
        EXPECT_TRUE(ends_with(seconds_hidden(r.err), "vesk: 4 of 4 files done in N s: 4 analysed, 0 failed, 0 skipped\n"))
            << r.err;
        for (const char* name : {"a", "b", "c", "d"}) EXPECT_EQ(parse_table(slurp(out + "/" + name + ".tsv")).rows.size(), 513u) << name;
    }
    // A plot that has no thread to spare fails with the reason; the tables
    // are written all the same.
    const std::string out = dir.file("plots");
    fs::create_directory(out);
    fs::permissions(out, fs::perms::all);
    spawn_setup single;
    single.user = std::make_pair(uid_t(65534), gid_t(65534));
    single.limits = {{RLIMIT_NPROC, 1}};
    single.environment = {no_leak_check};
    const finished_vesk r = run_vesk_with(dir, {inputs[0], "--time", "1", "-o", out + "/", "--plot", out + "/"}, single);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_NE(r.err.find("a.png: cannot write the plot: "), std::string::npos) << r.err;
    EXPECT_EQ(listing(out), (std::set<std::string>{"a.tsv"}));
}

// --- Batches on standard output -------------------------------------------

TEST(CliSafety, AParallelBatchOnStandardOutputIsWrittenInInputOrder)
{
    temp_dir dir;
    // The first input takes longest, so it ends last.
    const std::vector<std::string> inputs = {dir.write("long.txt", cosine_text(1 << 17)), dir.write("b.txt", cosine_text()),
                                             dir.write("c, d.txt", cosine_text()), dir.write("e.txt", cosine_text())};
    std::vector<std::string> args = inputs;
    for (const char* option : {"--time", "1", "--mode", "F16", "--widths", "1,2", "--peaks", "2", "-j", "4"}) args.push_back(option);
    const run_result r = run_vesk(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> order;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("# vesk ", 0) == 0) order.push_back(line.substr(line.find(": ") + 2, line.find(", mode") - line.find(": ") - 2));
    EXPECT_EQ(order, inputs);
    // Each table follows its own comment lines: the first header comes after
    // the first file's comments, before the second file's.
    EXPECT_LT(r.out.find("bin\t"), r.out.find("# vesk " VESK4_CLI_EXPECTED_VERSION ": " + inputs[1]));

    // CSV: one header with a leading file column, each row naming its file
    // (quoted where the name holds a comma).
    args.push_back("--table-format");
    args.push_back("csv");
    const run_result csv = run_vesk(dir, args);
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::vector<std::string> rows;
    std::istringstream csv_lines(csv.out);
    for (std::string line; std::getline(csv_lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 9u) << csv.out;
    EXPECT_EQ(rows[0].rfind("file,bin,frequency_", 0), 0u) << rows[0];
    const std::vector<std::string> fields = {inputs[0], inputs[0], inputs[1], inputs[1], "\"" + inputs[2] + "\"",
                                             "\"" + inputs[2] + "\"", inputs[3], inputs[3]};
    for (std::size_t k = 0; k < fields.size(); ++k) EXPECT_EQ(rows[k + 1].rfind(fields[k] + ",", 0), 0u) << rows[k + 1];
    // The closing line counts the files.
    EXPECT_TRUE(ends_with(seconds_hidden(csv.err), "vesk: 4 of 4 files done in N s: 4 analysed, 0 failed, 0 skipped\n"))
        << csv.err;
}

// --- Names ----------------------------------------------------------------

TEST(CliSafety, ControlCharactersInNamesAreEscapedInCommentLinesAndMessages)
{
    temp_dir dir;
    const std::string name = dir.write("a\x1b[31m\a\nb.txt", cosine_text());
    const std::string shown = dir.file("a\\x1b[31m\\x07\\nb.txt");
    const run_result r = run_vesk(dir, {name, "--time", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("# vesk " VESK4_CLI_EXPECTED_VERSION ": " + shown + ", mode"), std::string::npos) << r.out.substr(0, 300);
    EXPECT_EQ(r.out.find_first_of("\x1b\a"), std::string::npos);
    // Every line is a comment, the header or a row of the table.
    const table t = parse_table(r.out);
    EXPECT_EQ(t.rows.size(), 513u);  // one side of 1024 bins
    for (const auto& row : t.rows) EXPECT_EQ(row.size(), t.column.size());

    const std::string broken = dir.write("c\x1b]0;title\a.txt", "0 1\n1 x\n");
    const run_result bad = run_vesk(dir, {broken});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "vesk: " + dir.file("c\\x1b]0;title\\x07.txt") + ":2: column 2: \"x\" is not a number (--skip-bad skips such lines)\n");
}

// --- Interruption ---------------------------------------------------------

TEST(CliSafety, CtrlCRemovesTheTemporariesAndExitsWith130)
{
    temp_dir dir;
    const std::string wav = write_wav(dir.file("long.wav"), 1 << 18);
    std::vector<std::string> args;
    for (int k = 0; k < 6; ++k) {
        const std::string link = dir.file("in" + std::to_string(k) + ".wav");
        fs::create_symlink(wav, link);
        args.push_back(link);
    }
    const std::string out = dir.file("out");
    for (const char* option : {"-j", "2", "-o"}) args.push_back(option);
    args.push_back(out + "/");
    started_vesk v = start_vesk(dir, args);
    ASSERT_EQ(v.exec_error, 0);
    // Interrupted while a table is being written.
    bool seen = false;
    for (int polls = 0; polls < 200000 && !seen; ++polls) {
        std::error_code fault;
        if (fs::exists(out, fault) && (has_temporary(out) || writes_unnamed_file(v.pid, out)))
            seen = true;
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (waitpid(v.pid, nullptr, WNOHANG | WNOWAIT) == v.pid) break;
    }
    kill(v.pid, SIGINT);
    const finished_vesk r = finish_vesk(v);
    ASSERT_TRUE(seen) << "no temporary seen before the run ended: " << r.err;
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_EQ(r.err, "vesk: interrupted\n");
    EXPECT_FALSE(has_temporary(out));
    // What was renamed into place is whole.
    for (const auto& entry : fs::directory_iterator(out))
        EXPECT_EQ(parse_table(slurp(entry.path())).rows.size(), (std::size_t(1) << 17) + 1) << entry.path();

    // Interrupted in a long analysis, before anything is written.
    const std::string quiet = dir.file("quiet");
    started_vesk busy = start_vesk(dir, {dir.write("short.txt", cosine_text()), "--time", "1", "--mode", "F16",
                                         "--widths", "1,2", "--exponent", "20", "-o", quiet + "/"});
    ASSERT_EQ(busy.exec_error, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // of some 1.5 s
    kill(busy.pid, SIGINT);
    const finished_vesk stopped = finish_vesk(busy);
    EXPECT_EQ(stopped.status, 130) << stopped.err;
    EXPECT_TRUE(fs::is_empty(quiet));
}

// --- Progress -------------------------------------------------------------

TEST(CliSafety, TheProgressLineEndsInAClosingLineThatCountsFailures)
{
    temp_dir dir;
    const std::string a = dir.write("a.txt", cosine_text()), b = dir.write("b.txt", "0 1\n1 x\n"),
                      c = dir.write("c.txt", cosine_text());
    const std::string closing = "vesk: 3 of 3 files done in N s: 2 analysed, 1 failed, 0 skipped";
    // In a log: plain lines, no carriage return.
    const run_result log = run_vesk(dir, {a, b, c, "--time", "1", "-o", dir.file("t") + "/", "--progress"});
    EXPECT_EQ(log.status, 1);
    EXPECT_EQ(log.err.find('\r'), std::string::npos) << log.err;
    EXPECT_TRUE(ends_with(seconds_hidden(log.err), closing + "\n")) << log.err;
    // On a terminal the progress line (drawn while the long file runs) is
    // erased and the closing line takes its place.
    const std::string wav = write_wav(dir.file("long.wav"), 1 << 19);
    spawn_setup terminal;
    terminal.stderr_on_terminal = true;
    const finished_vesk shown = run_vesk_with(dir, {wav, a, b, c, "--mode", "F16", "--widths", "1,2", "-o", dir.file("u") + "/"}, terminal);
    EXPECT_EQ(shown.status, 1);
    const std::string& screen = shown.err;
    EXPECT_NE(screen.find("\r\033[Kvesk: "), std::string::npos) << "no progress line drawn: " << screen;
    // The last line as the terminal shows it: after its last erase.
    std::string last = screen.substr(0, screen.find_last_not_of("\r\n") + 1);
    last = last.substr(last.rfind('\n') == std::string::npos ? 0 : last.rfind('\n') + 1);
    if (last.rfind("\r\033[K") != std::string::npos) last = last.substr(last.rfind("\r\033[K") + 4);
    EXPECT_EQ(seconds_hidden(last), "vesk: 4 of 4 files done in N s: 3 analysed, 1 failed, 0 skipped")
        << screen;
}

}  // namespace
