// The radix-2 transform behind cooley(), reusable for many blocks of one
// length: the twiddle table is built once per plan and read by every run.
// Made while lane_forms() holds, a plan of double elements (or of complex
// elements of double parts) runs four lanes (forms.hpp).
//
// A run gives exactly cooley's result (the same butterflies with the same
// operands, the same table, the same output order); only the order in which
// independent butterflies are taken, the memory passes and the threads differ.
#ifndef VESK4_TRANSFORM_PLAN_HPP
#define VESK4_TRANSFORM_PLAN_HPP

#include <cstddef>
#include <memory>

namespace vesk4 {
namespace detail {

struct plan_tables;

template <class T>
class transform_plan {
public:
    // n: a power of two, at least 1.
    explicit transform_plan(std::size_t n);
    ~transform_plan();
    transform_plan(const transform_plan&) = delete;
    transform_plan& operator=(const transform_plan&) = delete;

    std::size_t size() const { return n_; }

    // The bytes a plan of length n made now asks for: its tables (beside the
    // plan object itself).
    static std::size_t bytes(std::size_t n);

    // Forward transform of re/im (size() entries each) in place, centred order.
    // Entries from `filled` on must hold exact +0 in both arrays (a zero-padded
    // buffer): butterflies whose inputs are all +0 give +0 and are skipped.
    // Pass size() when nothing is known.  One run may use several threads
    // (thread_count()); distinct runs of one plan may run concurrently.
    void run(T* re, T* im, std::size_t filled) const;

    // run() without its first step, the permutation: for input that
    // bit_reverse() has already put in bit-reversed order (permutations.hpp).  Natural: the
    // result in natural order (zero frequency first) instead of centred.
    void run_permuted(T* re, T* im, std::size_t filled, bool natural = false) const;

private:
    std::size_t n_;
    std::unique_ptr<plan_tables> tables_;
};

}  // namespace detail
}  // namespace vesk4

#endif
