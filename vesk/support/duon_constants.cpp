// Constants of the complex layer, declared in duon/duon.hpp and defined here,
// in libvesk4, which uses them.  PI and lim are the doubles nearest to their
// literals, widened; the other four are computed from lim when the library loads.
#include <cmath>

#include "duon/duon.hpp"

namespace {

// Read through a volatile so the derived constants are computed at load time.
long double at_load(long double v)
{
    volatile long double x = v;
    return x;
}

}  // namespace

namespace duon4 {

extern const long double PI = 3.14159265359;
extern const long double lim = 1e-160;
extern const long double lm2 = std::sqrt(at_load(lim));
extern const long double LIM = 1 / at_load(lim);
extern const long double LD2 = std::sqrt(at_load(LIM));
extern const long double AD2 = std::log(at_load(LD2));

}  // namespace duon4
