// The names vesk gives frequencies and periods, in its table columns, plot
// axes and comment lines, for each kind of sample interval.
#include <gtest/gtest.h>

#include "cli/output/units.hpp"

namespace {

// Each row pairs a time unit and a sample interval with the exact strings units_of must return, so
// renaming a column or label there means editing the row here.
TEST(CliUnitNames, ColumnsAxesAndTextFollowTheTimeUnit)
{
    vesk4::cli::options o;
    // Seconds give Hz, not 1/s; other units give 1/unit.
    struct { std::string unit; double interval; const char* frequency; const char* period;
             const char* axis; const char* frequency_unit; } cases[] = {
        {"s", 0.001, "frequency_Hz", "period_s", "frequency [Hz]", "Hz"},
        {"year", 1.0, "frequency_per_year", "period_year", "frequency [1/year]", "1/year"},
        {"ms", 0.5, "frequency_per_ms", "period_ms", "frequency [1/ms]", "1/ms"},
        {"year", 0.0, "frequency_cycles_per_sample", "period_samples", "frequency [cycles per sample]",
         "cycles per sample"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit + " " + std::to_string(c.interval));
        // The options object is shared by the rows, so the unit is set afresh before each call.
        o.time_unit = c.unit;
        const vesk4::cli::units u = vesk4::cli::units_of(o, c.interval);
        // An interval of 0 counts as unknown and overrides the unit: year with 0.0 expects
        // period_samples, with 1.0 period_year.
        EXPECT_EQ(u.known, c.interval > 0);
        EXPECT_EQ(u.frequency_column, c.frequency);
        EXPECT_EQ(u.period_column, c.period);
        EXPECT_EQ(u.frequency_label, c.axis);
        EXPECT_EQ(u.frequency_unit, c.frequency_unit);
    }
}

}  // namespace
