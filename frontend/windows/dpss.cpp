// The discrete prolate spheroidal sequences of m >= 2 samples: the
// eigenvectors of the tridiagonal matrix that commutes with the time and band
// limiting operator (diagonal ((m - 1 - 2n) / 2)^2 cos(2 pi W), off-diagonal
// n (m - n) / 2), the kmax largest by LAPACK's bisection (dstebz) and inverse
// iteration (dstein), of unit energy, signed as the usual convention has them.
// LAPACK is loaded on the first dpss (liblapack.so.3), so that no other
// window, and no program that never asks for one, carries it.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/windows/shapes.hpp"

namespace vesk4 {
namespace frontend {
namespace shapes {
namespace {

// LAPACK's bisection and inverse iteration for symmetric tridiagonal matrices.
using dstebz_t = void(const char* range, const char* order, const int* n, const double* vl, const double* vu,
                      const int* il, const int* iu, const double* abstol, const double* d, const double* e,
                      int* m, int* nsplit, double* w, int* iblock, int* isplit, double* work, int* iwork,
                      int* info, std::size_t range_len, std::size_t order_len);
using dstein_t = void(const int* n, const double* d, const double* e, const int* m, const double* w,
                      const int* iblock, const int* isplit, double* z, const int* ldz, double* work,
                      int* iwork, int* ifail, int* info);

struct lapack_routines {
    dstebz_t* dstebz_;
    dstein_t* dstein_;
};

// Loaded once, by the first thread that asks (a failure is retried next time).
const lapack_routines& lapack()
{
    static const lapack_routines routines = [] {
        void* library = dlopen("liblapack.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            throw std::runtime_error(std::string("dpss needs LAPACK (Debian: liblapack3): ") + dlerror());
        lapack_routines r{reinterpret_cast<dstebz_t*>(dlsym(library, "dstebz_")),
                          reinterpret_cast<dstein_t*>(dlsym(library, "dstein_"))};
        if (!r.dstebz_ || !r.dstein_) throw std::runtime_error("dpss: liblapack.so.3 has no dstebz_ or dstein_");
        return r;
    }();
    return routines;
}

}  // namespace

std::vector<weights> dpss(std::size_t m, double nw, std::size_t kmax)
{
    if (m > 0x7fffffffu) throw std::invalid_argument("dpss: " + std::to_string(m) + " samples exceed 2**31 - 1");
    const double pi = 3.141592653589793, md = static_cast<double>(m);
    const double width = nw / md;
    const int n = static_cast<int>(m);
    std::vector<double> d(m), e(m > 1 ? m - 1 : 0);
    for (std::size_t i = 0; i < m; ++i) {
        const double h = (md - 1 - 2 * static_cast<double>(i)) / 2.;
        d[i] = h * h * std::cos(2 * pi * width);
    }
    for (std::size_t i = 1; i < m; ++i) e[i - 1] = static_cast<double>(i) * (md - static_cast<double>(i)) / 2.;
    // The eigenvalues with (1-based) indices m - kmax + 1 .. m, then their vectors.
    const int il = n - static_cast<int>(kmax) + 1, iu = n;
    const double vl = 0, vu = 1, abstol = 0;
    int found = 0, nsplit = 0, info = 0;
    std::vector<double> values(m), work(5 * m);
    std::vector<int> iblock(m), isplit(m), iwork(5 * m);
    const lapack_routines& la = lapack();
    la.dstebz_("I", "B", &n, &vl, &vu, &il, &iu, &abstol, d.data(), e.data(), &found, &nsplit,
            values.data(), iblock.data(), isplit.data(), work.data(), iwork.data(), &info, 1, 1);
    if (info != 0 || found != static_cast<int>(kmax))
        throw std::invalid_argument("dpss: the eigenvalues did not converge (LAPACK dstebz info " +
                                    std::to_string(info) + ")");
    std::vector<double> z(m * kmax);
    std::vector<int> ifail(kmax);
    la.dstein_(&n, d.data(), e.data(), &found, values.data(), iblock.data(), isplit.data(), z.data(), &n,
            work.data(), iwork.data(), ifail.data(), &info);
    if (info != 0)
        throw std::invalid_argument("dpss: the eigenvectors did not converge (LAPACK dstein info " +
                                    std::to_string(info) + ")");
    // Ascending eigenvalues (a stable order, as the block order may differ), then the largest first.
    std::vector<std::size_t> order(kmax);
    for (std::size_t k = 0; k < kmax; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    std::vector<weights> tapers(kmax, weights(m));
    for (std::size_t k = 0; k < kmax; ++k)
        std::copy_n(z.begin() + static_cast<std::ptrdiff_t>(order[kmax - 1 - k] * m), m, tapers[k].begin());
    // Signs: the symmetric sequences sum to a positive value, the antisymmetric
    // ones start positive (their first weight clearly above zero).
    const double thresh = std::max(1e-7, 1. / md);
    for (std::size_t k = 0; k < kmax; ++k) {
        weights& t = tapers[k];
        bool flip = false;
        if (k % 2 == 0) {
            long double sum = 0;
            for (double v : t) sum += v;
            flip = sum < 0;
        } else {
            for (double v : t)
                if (v * v > thresh) {
                    flip = v < 0;
                    break;
                }
        }
        if (flip)
            for (double& v : t) v = -v;
    }
    return tapers;
}

}  // namespace shapes
}  // namespace frontend
}  // namespace vesk4
