// libduon4: the explicit instantiations of the complex type for both part types.
#include "duon/duon.hpp"

namespace duon4 {

template struct duon<double>;
template struct duon<long double>;

}  // namespace duon4
