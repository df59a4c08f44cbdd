// Building an analyzer from a table row: the front ends' construct helper
// (frontend/spectra/construct.hpp) on the row's vectors, and the length of re/im as
// the library describes it.
#ifndef VESK4_TESTS_CONSTRUCTIONS_HPP
#define VESK4_TESTS_CONSTRUCTIONS_HPP

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "frontend/spectra/construct.hpp"
#include "vesk/vesk.hpp"

namespace testref {

// Entries of re and im after the construction (n for the segmented modes).
inline std::size_t work_length(int n, int p, const std::string& mode)
{
    return vesk4::frontend::work_length(n, p, mode);
}

// One construction with two, three or four trailing parameters.
template <class T>
std::unique_ptr<vesk4::vesk<T>> construct(const std::vector<T>& x, const std::vector<T>& y, int n,
                                          int p, const char* mode, const std::vector<double>& q)
{
    return vesk4::frontend::construct(x.data(), y.data(), n, p, mode, q);
}

}  // namespace testref

#endif
