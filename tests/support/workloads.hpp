// Constructions of every element type and mode family, several of them large
// enough that the library splits their work over threads (transforms of 2^18
// entries, a long smoothing kernel, segment transforms of 2^16), each reduced to
// a hash of every bit it leaves in the object.  Shared by the tests that
// build them concurrently or with thread creation refused and compare each
// result with the same construction made alone.
#ifndef VESK4_TESTS_WORKLOADS_HPP
#define VESK4_TESTS_WORKLOADS_HPP

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/constructions.hpp"
#include "support/generators.hpp"
#include "support/reference.hpp"

namespace testref {

enum class element { d, ld, cd, cld };

struct workload {
    element type;
    int n;
    int p;
    const char* mode;
    std::vector<double> par;
};

inline const char* element_name(element e)
{
    switch (e) {
    case element::d: return "double";
    case element::ld: return "long double";
    case element::cd: return "duon<double>";
    case element::cld: return "duon<long double>";
    }
    return "";
}

inline std::string describe(const workload& w)
{
    return std::string(element_name(w.type)) + " \"" + w.mode + "\" n=" + std::to_string(w.n) +
           " p=" + std::to_string(w.p);
}

// Every mode family, raw and smoothed, for each element type.
inline std::vector<workload> workloads()
{
    const struct {
        int n, p;
        const char* mode;
        std::vector<double> par;
    } shapes[] = {
        {(1 << 18) - 3, 18, "F0 raw", {0.0, 0.0}},   // transform split over threads
        {(1 << 18) + 77, 18, "F2 raw", {0.0, 0.0}},  // folded, derivative
        {100, 12, "F0", {1.0, 1.5}},                 // long smoothing kernel
        {3000, 12, "F16", {1.0, 3.0}},               // window, smoothed
        {5000, 12, "GX raw", {600.0, 0.0, 0.0}},     // window over a folded block
        {5000, 13, "F4", {1.0, 3.0}},                // derivative, smoothed
        {4000, 2, "FC raw", {0.2, 2000.0}},          // segments of 2^16
        {2000, 2, "FE", {0.1, 1000.0, 1.0, 3.0}},    // fifteen segments, smoothed
    };
    std::vector<workload> all;
    for (element e : {element::d, element::ld, element::cd, element::cld})
        for (const auto& s : shapes) all.push_back({e, s.n, s.p, s.mode, s.par});
    return all;
}

template <class T>
std::uint64_t result_hash(const workload& w, std::uint64_t seed)
{
    splitmix gen{seed};
    std::vector<T> x(static_cast<std::size_t>(w.n)), y(x.size());
    for (std::size_t j = 0; j < x.size(); ++j) {
        const long double a = gen.value(is_extended<T>);
        x[j] = make<T>(a, gen.value(is_extended<T>));
        const long double b = gen.value(is_extended<T>);
        y[j] = make<T>(b, gen.value(is_extended<T>));
    }
    const std::unique_ptr<vesk4::vesk<T>> a = construct(x, y, w.n, w.p, w.mode, w.par);
    const std::size_t kept = work_length(w.n, w.p, w.mode);
    bit_hash h;
    for (std::size_t i = 0; i < kept; ++i) h.add(a->re[i]);
    for (std::size_t i = 0; i < kept; ++i) h.add(a->im[i]);
    for (int i = 0; i < a->nfft; ++i) h.add(a->out_re[i]);
    for (int i = 0; i < a->nfft; ++i) h.add(a->out_im[i]);
    h.bytes(&a->nfft, sizeof a->nfft);
    h.add(a->pad_factor);
    h.add(a->rms);
    return h.h;
}

// The hash of one construction; the samples depend on the seed only.
inline std::uint64_t result_hash(const workload& w, std::uint64_t seed = 1)
{
    switch (w.type) {
    case element::d: return result_hash<double>(w, seed);
    case element::ld: return result_hash<long double>(w, seed);
    case element::cd: return result_hash<cd>(w, seed);
    case element::cld: return result_hash<cld>(w, seed);
    }
    return 0;
}

}  // namespace testref

#endif
