// The options of a followed stream (--follow, --every, --plot-span) and of
// headerless PCM (--raw-format, --channels), and the combinations refused.
#ifndef VESK4_CLI_FOLLOW_FOLLOW_OPTIONS_HPP
#define VESK4_CLI_FOLLOW_FOLLOW_OPTIONS_HPP

#include <CLI/CLI.hpp>

#include <string>

#include "cli/options.hpp"

namespace vesk4 {
namespace cli {

// The options as typed ("" when not given).
struct follow_texts {
    std::string every, plot_span, raw_format, channels;
};

void define_follow_options(CLI::App& app, options& o, follow_texts& t);

// Reads the texts into o and refuses what does not go together (usage_error),
// once every other option is read; time_column: --time was given.
void check_follow_options(options& o, const follow_texts& t, bool time_column);

}  // namespace cli
}  // namespace vesk4

#endif
