// The analyses on complex elements: duon4::duon<double> and duon<long double>.
#include "analysis.hpp"
#include "bindings.hpp"

namespace vesk4 {
namespace python {

void bind_complex(pybind11::module_& m)
{
    bind_element<duon4::duon<double>>(m);
    bind_element<duon4::duon<long double>>(m);
}

}  // namespace python
}  // namespace vesk4
