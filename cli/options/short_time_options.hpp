// --spectrogram and --average as options (short_time_options.cpp).
#ifndef VESK4_CLI_SHORT_TIME_OPTIONS_HPP
#define VESK4_CLI_SHORT_TIME_OPTIONS_HPP

#include <string>

#include "cli/options/options.hpp"

namespace vesk4 {
namespace cli {

/// "NPERSEG[,NOVERLAP]" of --spectrogram or --average; throws usage_error
/// naming the option unless NPERSEG is a positive integer and NOVERLAP an
/// integer from 0 to NPERSEG - 1.
short_time_request parse_short_time(const std::string& option, const std::string& text,
                                    frontend::short_time_kind kind);

/// Refuses a mode that makes no periodogram (usage_error), before the mode's
/// own values are asked for.
void check_short_time_mode(const options& o);

/// Refuses options that have no meaning for a short-time analysis
/// (usage_error), once all are read; widths: --widths was given.
void check_short_time_options(const options& o, bool widths);

}  // namespace cli
}  // namespace vesk4

#endif
