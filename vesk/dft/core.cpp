// A length's route and tables (core.hpp).
#include "vesk/dft/core.hpp"

namespace vesk4 {
namespace detail {

// Builds tables for one route at most; a power of two leaves both pointers null, which bytes() and
// forward() rely on.
template <class R>
dft_core<R>::dft_core(std::size_t length) : n(length), route(route_of(length))
{
    if (route == dft_route::mixed_radix) mixed = std::make_unique<const mixed_radix<R>>(n);
    if (route == dft_route::chirp) chirp = std::make_unique<const chirp_transform<R>>(n);
}

template <class R>
std::size_t dft_core<R>::bytes() const
{
    return sizeof(*this) + (mixed ? mixed->bytes() : 0) + (chirp ? chirp->bytes() : 0);
}

template <class R>
std::size_t dft_core<R>::work_size() const
{
    // Counted in entries of R, not bytes: a chirp of length 67 has M = 256 and so asks for 6 * 256
    // = 1536.
    switch (route) {
    case dft_route::power_of_two: return 0;
    case dft_route::mixed_radix: return 2 * n;
    case dft_route::chirp: return chirp->work_size();
    }
    return 0;
}

template struct dft_core<double>;
template struct dft_core<long double>;

}  // namespace detail
}  // namespace vesk4
