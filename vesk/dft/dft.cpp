// The public transform of any length (vesk/dft.hpp): a plan holds its
// length's kept core; a run picks the route's transform.
#include "vesk/dft.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "vesk/dft/core.hpp"
#include "vesk/transform/permutations.hpp"
#include "vesk/transform/plan_cache.hpp"

namespace vesk4 {

namespace {

// Working space of a run: the calling thread's kept buffer (up to
// kept_entries) when it is free, else a buffer of the run's own.
template <class R>
class working_space {
public:
    // The busy mark sends a second working_space on the same thread to its own buffer while the
    // first still uses the kept one. Contents are not cleared for the caller: a reused buffer
    // shows old values, so forward() fills what it needs zeroed.
    explicit working_space(std::size_t entries)
    {
        constexpr std::size_t kept_entries = std::size_t(1) << 17;
        if (entries <= kept_entries && !kept().busy) {
            kept_ = &kept();
            kept_->busy = true;
            // The kept buffer only grows, up to kept_entries, so later runs of the same or smaller
            // size allocate nothing.
            if (kept_->buffer.size() < entries) kept_->buffer.resize(entries);
            data_ = kept_->buffer.data();
        } else {
            own_.resize(entries);
            data_ = own_.data();
        }
    }
    ~working_space()
    {
        // kept_ is null when the run used its own buffer, and then there is no mark to lift.
        if (kept_) kept_->busy = false;
    }
    working_space(const working_space&) = delete;
    working_space& operator=(const working_space&) = delete;

    R* data() const { return data_; }

private:
    struct held {
        std::vector<R> buffer;
        bool busy = false;
    };
    static held& kept()
    {
        // One buffer per thread and element type, so the busy mark needs no lock.
        thread_local held h;
        return h;
    }
    held* kept_ = nullptr;
    std::vector<R> own_;
    R* data_ = nullptr;
};

}  // namespace

template <class R>
dft_plan<R>::dft_plan(std::size_t n) : n_(n)
{
    if (n == 0 || n > dft_max_length)
        throw std::invalid_argument("dft_plan: the length " + std::to_string(n) +
                                    " is not between 1 and " + std::to_string(dft_max_length));
    // The length is checked first because the core's range is a precondition of the cache. The
    // shared pointer keeps the tables alive even if the cache drops them.
    core_ = detail::shared_dft_core<R>(n);
}

template <class R>
void dft_plan<R>::forward(const R* re, const R* im, R* out_re, R* out_im) const
{
    if (!re || !out_re || !out_im)
        throw std::invalid_argument("dft_plan::forward: re, out_re and out_im must not be null");
    const std::size_t n = n_;
    const detail::dft_core<R>& core = *core_;
    // Inputs that are outputs are copied first; missing imaginary parts are zeros.
    const bool alias = re == out_re || re == out_im || (im && (im == out_re || im == out_im));
    // Input copies come first, then the route's scratch. For n = 15 (mixed radix, scratch 30) that
    // is 30 entries with separate complex input, 45 with im null and 60 in place.
    working_space<R> space((alias ? 2 * n : (im ? 0 : n)) + core.work_size());
    R* work = space.data();
    // Both parts are copied even if only one is also an output, because the routes write outputs
    // while input may still be needed. Only equal start pointers are detected, not partial
    // overlaps.
    if (alias) {
        std::copy(re, re + n, work);
        if (im)
            std::copy(im, im + n, work + n);
        else
            std::fill(work + n, work + 2 * n, R(0));
        re = work;
        im = work + n;
        work += 2 * n;
    } else if (!im) {
        std::fill(work, work + n, R(0));
        im = work;
        work += n;
    }
    switch (core.route) {
    case detail::dft_route::power_of_two:
        // The permuted copy puts the samples into the outputs, where the plan then works in place;
        // this route asks for no scratch.
        detail::bit_reverse_copy(out_re, out_im, re, im, n, n);
        detail::shared_plan<R>(n)->run_permuted(out_re, out_im, n, true);
        break;
    case detail::dft_route::mixed_radix: core.mixed->run(re, im, out_re, out_im, work, work + n); break;
    case detail::dft_route::chirp: core.chirp->run(re, im, out_re, out_im, work); break;
    }
}

template <class R>
void dft(std::size_t n, const R* re, const R* im, R* out_re, R* out_im)
{
    dft_plan<R>(n).forward(re, im, out_re, out_im);
}

template class dft_plan<double>;
template class dft_plan<long double>;
template void dft<double>(std::size_t, const double*, const double*, double*, double*);
template void dft<long double>(std::size_t, const long double*, const long double*, long double*,
                               long double*);

}  // namespace vesk4
