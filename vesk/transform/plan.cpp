// Radix-2 decimation-in-time transform with an extended-precision twiddle
// table: the plan behind cooley() (pipeline/cooley.cpp).
//
// The butterflies use twiddle (j + 1) t instead of j t, which yields the
// transform with a positive exponent shifted by one bin; reversing the array
// turns that into the forward transform, and a half rotation centres it.
//   permutation   permutations.hpp   bit reversal of the input
//   table         tables.hpp         the extended (or split) twiddle table
//   stages        schedule.hpp       depth first, threads, the last stage
//                                    storing each half reversed
//   butterflies   forms.hpp          plain or four lanes, the same bits
#include "vesk/transform/plan.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "vesk/transform/forms.hpp"
#include "vesk/transform/permutations.hpp"
#include "vesk/transform/schedule.hpp"
#include "vesk/transform/tables.hpp"

namespace vesk4 {
namespace detail {

template <class T>
transform_plan<T>::transform_plan(std::size_t n)
    : n_(n), tables_(new plan_tables(n, lanes_for_new_plan<T>()))
{
    if (two_stage_for_new_plan<T>()) tables_->keep_two_stage();
}

template <class T>
transform_plan<T>::~transform_plan() = default;

template <class T>
std::size_t transform_plan<T>::bytes(std::size_t n)
{
    return sizeof(plan_tables) +
           plan_tables::bytes(n, lanes_for_new_plan<T>(), two_stage_for_new_plan<T>());
}

template <class T>
void transform_plan<T>::run(T* re, T* im, std::size_t filled) const
{
    bit_reverse(re, im, n_, filled);
    run_permuted(re, im, filled);
}

template <class T>
void transform_plan<T>::run_permuted(T* re, T* im, std::size_t filled, bool natural) const
{
    if (n_ < 2) return;
    run_stages(re, im, *tables_, std::min(filled, n_), natural);
}

template class transform_plan<double>;
template class transform_plan<long double>;
template class transform_plan<duon4::duon<double>>;
template class transform_plan<duon4::duon<long double>>;

}  // namespace detail
}  // namespace vesk4
