// The output options: tables, plots, their formats, sizes and ranges, file
// names and directories; and the bound of memory and the workers.
#include <CLI/CLI.hpp>

#include <sys/stat.h>

#include <charconv>
#include <limits>

#include "cli/options/option_texts.hpp"
#include "cli/options/option_values.hpp"

namespace vesk4 {
namespace cli {

// Registers the output options with CLI11 and later turns what was typed into checked fields of
// options. Paths and flags bind straight to o, while values with a syntax of their own land as
// strings in t, so that check_outputs can refuse them as usage_error with the option's name. An
// empty string in t means the option was not given and leaves the field of o as it was. CLI11
// keeps references to both structs, so they must outlive the parse, and check_outputs must run
// after it because it relates paths to the number of inputs. It also converts the texts of --jobs
// and --max-memory.
void define_output_options(CLI::App& app, options& o, option_texts& t)
{
    app.add_option("-o,--output", o.output,
                   "Table file (.tsv or .csv), or a directory DIR/ for one table per input "
                   "named after it. Default: standard output. Example: -o spectrum.csv")
        ->type_name("PATH");
    app.add_option("--table-format", t.table_format,
                   "Table format on standard output and in DIR/; CSV of several inputs on standard "
                   "output begins each row with a file column. Default: tsv. Example: "
                   "--table-format csv")->type_name("tsv|csv");
    app.add_flag("--natural", o.natural,
                 "Show the transform re/im (natural order) instead of the finished spectrum. "
                 "Example: --natural");
    app.add_option("--peaks", t.peaks,
                   "Only the K strongest peaks (bins above both neighbours), with their "
                   "interpolated frequency and period. Example: --peaks 5")
        ->type_name("K");
    app.add_option("--plot", o.plot,
                   "Spectrum plot (.png, .svg or .pdf), or DIR/ for one per input. Example: "
                   "--plot spectrum.png")->type_name("PATH");
    app.add_option("--plot-format", t.plot_format,
                   "Plot format in DIR/. Default: png. Example: --plot-format svg")
        ->type_name("png|svg|pdf");
    app.add_option("--plot-size", t.size,
                   "Plot size in pixels. Default: 1000x600. Example: --plot-size 800x500")
        ->type_name("WxH");
    app.add_option("--plot-range", t.range,
                   "Frequency range shown, in the table's units. Example: --plot-range 0,100")
        ->type_name("F1,F2");
    app.add_option("--plot-range-db", t.range_db,
                   "Level range shown in dB: the heat map's colours (image and bar alike) and the "
                   "spectrum plot's level axis. Default: the heat map from the 1st to the 99.9th "
                   "percentile of its cells' dB, the spectrum plot from 5 dB above its strongest "
                   "bin down 10 dB below its weakest 1 %, at most 120 dB. Example: --plot-range-db -80,0")
        ->type_name("LOW,HIGH");
    app.add_flag("--plot-log-freq", o.plot_log_frequency,
                 "Logarithmic frequency axis (positive frequencies). Example: --plot-log-freq");

}

void check_outputs(options& o, const option_texts& t)
{
    // The format options are read before the paths below, because a file name's extension
    // overrides them: with "-o a.csv --table-format tsv" the format ends as csv. A wrong format
    // name is still refused then.
    if (!t.table_format.empty()) o.table_format = one_of("--table-format", t.table_format, {"tsv", "csv"});
    if (!t.plot_format.empty()) o.plot_format = one_of("--plot-format", t.plot_format, {"png", "svg", "pdf"});
    if (!t.peaks.empty()) o.peaks = positive_whole_number("--peaks", t.peaks, std::numeric_limits<long long>::max());
    // The bound is the largest int, so the narrowing cast cannot lose bits.
    if (!t.jobs.empty()) o.jobs = static_cast<int>(positive_whole_number("--jobs", t.jobs, std::numeric_limits<int>::max()));
    if (!t.size.empty()) {
        // Only a lower-case x separates the two numbers; without one, the first test below throws
        // before x is used as an offset.
        const auto x = t.size.find('x');
        int w = 0, h = 0;
        // from_chars stops at the first character that is not part of the number, so comparing its
        // end pointer with the end of each half refuses trailing text: "800x500" gives 800 and
        // 500, "800x500x2" stops early at the second x. An empty half or a number too large for
        // int leaves the variable at 0, which the lower bound of 100 then refuses.
        if (x == std::string::npos ||
            std::from_chars(t.size.data(), t.size.data() + x, w).ptr != t.size.data() + x ||
            std::from_chars(t.size.data() + x + 1, t.size.data() + t.size.size(), h).ptr !=
                t.size.data() + t.size.size() ||
            w < 100 || h < 100 || w > 10000 || h > 10000)
            throw usage_error("--plot-size: expected WxH between 100x100 and 10000x10000, got \"" + t.size + "\"");
        o.plot_width = w, o.plot_height = h;
    }
    if (!t.range.empty()) {
        const std::vector<std::string> ends = split_commas(t.range);
        // Exactly two ends are needed; "0,100" splits into 0 and 100, a lone "100" is refused.
        if (ends.size() != 2) throw usage_error("--plot-range: expected F1,F2, got \"" + t.range + "\"");
        const double low = parse_finite("--plot-range", ends[0]);
        const double high = parse_finite("--plot-range", ends[1]);
        // Equal ends are refused too, since they would leave an axis of no width.
        if (!(low < high)) throw usage_error("--plot-range: F1 must be below F2, got \"" + t.range + "\"");
        o.plot_range = std::make_pair(low, high);
    }
    if (!t.range_db.empty()) {
        const std::vector<std::string> ends = split_commas(t.range_db);
        if (ends.size() != 2) throw usage_error("--plot-range-db: expected LOW,HIGH, got \"" + t.range_db + "\"");
        const double low = parse_finite("--plot-range-db", ends[0]);
        const double high = parse_finite("--plot-range-db", ends[1]);
        // The ends are levels and may be negative: "-80,0" passes, "0,-80" does not.
        if (!(low < high))
            throw usage_error("--plot-range-db: LOW must be below HIGH, got \"" + t.range_db + "\"");
        o.plot_range_db = std::make_pair(low, high);
    }
    // The suffix decides the base: 4G becomes 4 * 1024^3 = 4294967296 bytes, 4GB becomes
    // 4000000000.
    if (!t.memory.empty()) o.max_memory = parse_size("--max-memory", t.memory);

    // One file name can hold the result of one input only, so with two or more inputs both -o and
    // --plot must name a directory.
    const bool batch = o.inputs.size() > 1;
    if (!o.output.empty() && !is_directory_path(o.output)) {
        if (batch) throw usage_error("-o: several inputs need a directory (end it with /), got \"" + o.output + "\"");
        const std::string ext = extension_of(o.output);
        if (ext != "tsv" && ext != "csv") throw usage_error("-o: the table file must end in .tsv or .csv, got \"" + o.output + "\"");
        // For a single file the extension is the format. A directory path skips this block and
        // keeps the format set above.
        o.table_format = ext;
    }
    if (!o.plot.empty() && !is_directory_path(o.plot)) {
        if (batch) throw usage_error("--plot: several inputs need a directory (end it with /), got \"" + o.plot + "\"");
        const std::string ext = extension_of(o.plot);
        if (ext != "png" && ext != "svg" && ext != "pdf") throw usage_error("--plot: the plot file must end in .png, .svg or .pdf, got \"" + o.plot + "\"");
        o.plot_format = ext;
        // Refused before any table is written: a plot that has no folder to go to.
        const std::string folder = folder_of(o.plot);
        // stat follows symbolic links, so a link to a folder passes. An empty folder, a plot path
        // with no folder part, skips the test.
        struct stat st {};
        if (!folder.empty() && (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
            throw usage_error("--plot " + o.plot + ": the folder " + folder +
                              " does not exist; create it first, or end --plot with / for a directory vesk creates");
    }
    int stdin_inputs = 0;
    // Each comparison adds 0 or 1. The stream is used up by its first reader, so a second "-"
    // would find nothing left to read.
    for (const std::string& input : o.inputs) stdin_inputs += input == "-";
    if (stdin_inputs > 1) throw usage_error("standard input (-) can be read only once");
}

}  // namespace cli
}  // namespace vesk4
