// One construction of the analyzer with the constructor's 2 to 4 trailing
// values (the mode's values in the library's order).
#ifndef VESK4_PYTHON_CONSTRUCT_HPP
#define VESK4_PYTHON_CONSTRUCT_HPP

#include <string>
#include <vector>

#include "vesk/vesk.hpp"

namespace vesk4 {
namespace python {

template <class T>
vesk4::vesk<T> construct(const T* x, const T* y, int n, int p, const std::string& mode,
                         const std::vector<double>& q)
{
    switch (q.size()) {
    case 2: return vesk4::vesk<T>(x, y, n, p, mode, q[0], q[1]);
    case 3: return vesk4::vesk<T>(x, y, n, p, mode, q[0], q[1], q[2]);
    default: return vesk4::vesk<T>(x, y, n, p, mode, q[0], q[1], q[2], q[3]);
    }
}

}  // namespace python
}  // namespace vesk4

#endif
