// The analyses on real elements: double and long double.
#include "analysis.hpp"
#include "bindings.hpp"

namespace vesk4 {
namespace python {

void bind_real(pybind11::module_& m)
{
    bind_element<double>(m);
    bind_element<long double>(m);
}

}  // namespace python
}  // namespace vesk4
