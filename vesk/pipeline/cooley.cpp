// cooley(): the forward transform of re/im in place, centred order, made by
// the transform's plan for the object's length, kept for the process
// (transform/plan_cache.hpp).
#include <cstddef>
#include <stdexcept>
#include <string>

#include "vesk/support/instances.hpp"
#include "vesk/transform/permutations.hpp"
#include "vesk/transform/plan_cache.hpp"
#include "vesk/vesk.hpp"

namespace vesk4 {

template <class T>
void vesk<T>::cooley()
{
    if (nfft < 1 || (nfft & (nfft - 1)) != 0)
        throw std::invalid_argument("cooley: nfft = " + std::to_string(nfft) +
                                    " is not a power of two of at least 1");
    const std::size_t n = static_cast<std::size_t>(nfft);
    if (!re || !im || work_size < n)
        throw std::invalid_argument("cooley: re and im hold " + std::to_string(work_size) +
                                    " entries, fewer than nfft = " + std::to_string(nfft));
    // The permutation first, while the staged block is still in cache: a
    // long table would push it out.
    detail::bit_reverse(re, im, n, n);
    detail::shared_plan<T>(n)->run_permuted(re, im, n);
}

template <class T>
void vesk<T>::cooley_permuted(std::size_t filled, bool natural)
{
    detail::shared_plan<T>(static_cast<std::size_t>(nfft))->run_permuted(re, im, filled, natural);
}

#define VESK4_COOLEY_MEMBERS(T)       \
    template void vesk<T>::cooley(); \
    template void vesk<T>::cooley_permuted(std::size_t, bool);
VESK4_FOR_EACH_ELEMENT(VESK4_COOLEY_MEMBERS)

}  // namespace vesk4
