// Building an analyzer from a table row: the tag decides which arrays hold
// results, the row's parameter list which constructor is called.
#ifndef VESK4_TESTS_CONSTRUCTIONS_HPP
#define VESK4_TESTS_CONSTRUCTIONS_HPP

#include <memory>
#include <string>
#include <vector>

#include "vesk/vesk.hpp"

namespace testref {

// The segmented modes keep the n staged samples in re/im (nfft entries otherwise).
inline bool is_segmented(const std::string& mode)
{
    for (const char* tag : {"FC", "FX", "FE", "FW"})
        if (mode.find(tag) != std::string::npos) return true;
    return false;
}

// One construction with two, three or four trailing parameters.
template <class T>
std::unique_ptr<vesk4::vesk<T>> construct(const std::vector<T>& x, const std::vector<T>& y, int n,
                                          int p, const char* mode, const std::vector<double>& q)
{
    using analyzer = vesk4::vesk<T>;
    if (q.size() == 2) return std::make_unique<analyzer>(x.data(), y.data(), n, p, mode, q[0], q[1]);
    if (q.size() == 3)
        return std::make_unique<analyzer>(x.data(), y.data(), n, p, mode, q[0], q[1], q[2]);
    return std::make_unique<analyzer>(x.data(), y.data(), n, p, mode, q[0], q[1], q[2], q[3]);
}

}  // namespace testref

#endif
