// The permutations of the radix-2 transform, each under the name of what it
// does to the indices of re and im (n entries, a power of two).
#ifndef VESK4_TRANSFORM_PERMUTATIONS_HPP
#define VESK4_TRANSFORM_PERMUTATIONS_HPP

#include <cstddef>

namespace vesk4 {
namespace detail {

// Bit reversal, the first step of a transform: new a[i] = old a[reverse(i)].
// Entries from `filled` on are +0 (pass n when nothing is known).
template <class T>
void bit_reverse(T* re, T* im, std::size_t n, std::size_t filled);

// The same as a copy: re/im[reverse(i)] = x/y[i] for i < count, zero for the
// rest (a staging copy and the permutation in one pass).
template <class T>
void bit_reverse_copy(T* re, T* im, const T* x, const T* y, std::size_t count, std::size_t n);

// Index reversal of each half: new a[k] = old a[k ^ (n/2 - 1)], the reversal
// followed by the half rotation (the centred order of the output).
template <class T>
void reverse_each_half(T* re, T* im, std::size_t n);

// Index reversal of the whole: new a[k] = old a[n - 1 - k].
template <class T>
void reverse_order(T* re, T* im, std::size_t n);

}  // namespace detail
}  // namespace vesk4

#endif
