// One construction of the analyzer from a list of mode values, for every
// caller that holds its values as a list (the command line, the Python
// module, the tests, the fuzz targets): the list's length picks the
// constructor form, and the description says how long re/im are.
#ifndef VESK4_FRONTEND_CONSTRUCT_HPP
#define VESK4_FRONTEND_CONSTRUCT_HPP

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "vesk/describe.hpp"
#include "vesk/vesk.hpp"

namespace vesk4 {
namespace frontend {

// vesk<T>(x, y, n, p, mode, values...) with the two-, three- or four-value
// form; fewer than two values are completed with zeros.  Throws
// std::invalid_argument for more than four.
template <class T>
std::unique_ptr<vesk<T>> construct(const T* x, const T* y, int n, int p, const std::string& mode,
                                   const std::vector<double>& values)
{
    if (values.size() > 4)
        throw std::invalid_argument("at most 4 mode values, got " + std::to_string(values.size()));
    double q[4] = {0.0, 0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < values.size(); ++i) q[i] = values[i];
    switch (values.size()) {
    case 4: return std::make_unique<vesk<T>>(x, y, n, p, mode, q[0], q[1], q[2], q[3]);
    case 3: return std::make_unique<vesk<T>>(x, y, n, p, mode, q[0], q[1], q[2]);
    default: return std::make_unique<vesk<T>>(x, y, n, p, mode, q[0], q[1]);
    }
}

// The description of that construction (the values the form lacks count as 0).
inline description describe_values(element_type type, int n, int p, const std::string& mode,
                                   const std::vector<double>& values)
{
    double q[4] = {0.0, 0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < values.size() && i < 4; ++i) q[i] = values[i];
    return describe(type, n, p, mode, q[0], q[1], q[2], q[3]);
}

// Entries of re and im after the construction: 2^p, or n for the segmented modes.
inline std::size_t work_length(int n, int p, const std::string& mode)
{
    return describe(element_type::real, n, p, mode, 0.0, 0.0).work_length;
}

}  // namespace frontend
}  // namespace vesk4

#endif
