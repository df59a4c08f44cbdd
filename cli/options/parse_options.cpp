// The command line read by CLI11: every option defined by its group, with an
// example in each description, and the checks that relate options to each
// other once all are read.
#include "cli/options/parse_options.hpp"

#include <CLI/CLI.hpp>

#include <iostream>

#include "cli/options/option_texts.hpp"
#include "cli/options/short_time_options.hpp"
#include "vesk/version.hpp"

namespace vesk4 {
namespace cli {

namespace {

// Resources, progress and the version.
void define_resource_options(CLI::App& app, options& o, option_texts& t)
{
    // Memory and jobs are kept as text here and converted in check_outputs, once the parse is
    // over.
    app.add_option("--max-memory", t.memory,
                   "Refuse analyses estimated to need more: bytes, or K M G T and KiB MiB GiB TiB "
                   "(1024s), KB MB GB TB (1000s). Default: the available memory. "
                   "Example: --max-memory 4G")->type_name("SIZE");
    app.add_flag("--estimate", o.estimate,
                 "Print the estimated peak memory and time of each analysis and of the whole run, "
                 "and exit without analysing. Example: --estimate");
    app.add_option("-j,--jobs", t.jobs,
                   "Files analysed at once in a batch, written in the order given. Default: from "
                   "the processor count. Example: -j 2")->type_name("J");
    app.add_flag("--progress", o.progress,
                 "Show progress also when standard error is not a terminal. Example: --progress");
    app.add_flag("-q,--quiet", o.quiet, "No progress line (warnings and errors still show). Example: -q");
    // CLI11 answers this flag by throwing CallForVersion out of parse, which parse_options
    // catches.
    app.set_version_flag("--version", std::string("vesk ") + vesk4::version(),
                         "Print the library version and exit. Example: --version");
}

}  // namespace

// Defines all options, parses, then runs the checks in a fixed order. exit_status is written only
// when std::nullopt is returned; on success and on a throw it keeps the caller's value.
std::optional<options> parse_options(int argc, char** argv, int& exit_status)
{
    options o;
    CLI::App app{"vesk " VESK4_VERSION_STRING
                 ": spectra of sampled signals from text and audio files, as tables and plots.\n"
                 "Example: vesk data.txt --mode \"F0 raw\" --peaks 3",
                 "vesk"};
    app.get_formatter()->column_width(34);
    // Must live as long as app is parsing, since the options defined below write into it by
    // reference.
    option_texts t;
    define_input_options(app, o, t);
    define_analysis_options(app, o, t);
    define_window_options(app, o, t);
    define_output_options(app, o, t);
    define_follow_options(app, o, t);
    define_resource_options(app, o, t);
    // The help and version exceptions derive from ParseError, so their handlers must come before
    // it; otherwise --help would end as a usage error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        exit_status = 0;
        return std::nullopt;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << app.help();
        exit_status = 0;
        return std::nullopt;
    } catch (const CLI::CallForVersion&) {
        std::cout << "vesk " << vesk4::version() << "\n";
        exit_status = 0;
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        throw usage_error(e.what());
    }

    // Set before the checks because check_window_options reads it to refuse --window or --nfft
    // beside --mode.
    o.mode_given = app.count("--mode") > 0;
    check_analysis(o, t);
    check_window_options(o, t);
    check_outputs(o, t);
    // Must follow check_window_options, which can itself fill o.short_time for --csd, --coherence,
    // --window or --nfft; those requests then get the same checks as a typed --average.
    if (o.short_time) check_short_time_options(o, !t.widths.empty());
    check_follow_options(o, t);
    // An estimate run analyses nothing, so there is no progress to show.
    if (o.estimate) o.quiet = true;
    return o;
}

}  // namespace cli
}  // namespace vesk4
