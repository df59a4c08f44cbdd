// frame_dft (frame_dft.hpp) on the library's transform of any length.
#include "frontend/periodogram/frame_dft.hpp"

#include "vesk/dft.hpp"

namespace vesk4 {
namespace frontend {

// Holds the library's plan where the header has only a forward declaration.
template <class R>
struct frame_dft<R>::impl {
    explicit impl(std::size_t n) : plan(n) {}
    vesk4::dft_plan<R> plan;
};

template <class R>
frame_dft<R>::frame_dft(std::size_t n) : n_(n), impl_(new impl(n))
{
}

template <class R>
void frame_dft<R>::forward(const R* re, const R* im, R* out_re, R* out_im) const
{
    // A null im is handed on as it came: it marks real entries.
    impl_->plan.forward(re, im, out_re, out_im);
}

// Defaulted here because unique_ptr can delete an impl only where that type is complete.
template <class R>
frame_dft<R>::~frame_dft() = default;
template <class R>
frame_dft<R>::frame_dft(frame_dft&&) noexcept = default;
template <class R>
frame_dft<R>& frame_dft<R>::operator=(frame_dft&&) noexcept = default;

// The members are defined in this file, so another R needs its own line here to link.
template class frame_dft<double>;
template class frame_dft<long double>;

}  // namespace frontend
}  // namespace vesk4
