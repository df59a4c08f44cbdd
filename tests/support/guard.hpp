// What the bit-pattern guards (guard_*_test.cpp) share: the element type of a
// row, the settings every row runs under (fast forms on and off, several
// thread counts), the hashes of an analyzer's outputs, the samples, and the
// re-recording of a table's hash column.
//
// Re-recording, after an intended change of results: run a guard with
// VESK4_GUARD_RECORD=1 in the environment (docs/DEVELOPING.md); it prints the
// rows with their new hashes instead of checking them.
#ifndef VESK4_TESTS_GUARD_HPP
#define VESK4_TESTS_GUARD_HPP

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/generators.hpp"
#include "support/reference.hpp"
#include "vesk/support/threads.hpp"
#include "vesk/support/fast_forms.hpp"
#include "vesk/vesk.hpp"

namespace testref {

// --- element types ------------------------------------------------------------

enum class elem { d, ld, cd, cld };
constexpr elem D = elem::d, LD = elem::ld, CD = elem::cd, CLD = elem::cld;
constexpr elem all_elements[] = {D, LD, CD, CLD};

inline const char* type_name(elem e)
{
    switch (e) {
    case elem::d: return "double";
    case elem::ld: return "long double";
    case elem::cd: return "duon<double>";
    case elem::cld: return "duon<long double>";
    }
    return "?";
}

// fn(static_cast<T*>(nullptr)) for the element type T of e.
template <class Fn>
std::uint64_t with_element(elem e, Fn fn)
{
    switch (e) {
    case elem::d: return fn(static_cast<double*>(nullptr));
    case elem::ld: return fn(static_cast<long double*>(nullptr));
    case elem::cd: return fn(static_cast<cd*>(nullptr));
    case elem::cld: return fn(static_cast<cld*>(nullptr));
    }
    return 0;
}

// --- settings -------------------------------------------------------------------

// The library's forms and thread count for one run of a table: the plain
// forms are what a processor without the fast forms computes.
// four_lanes: the fast forms kept at four lanes (the form of processors
// without AVX-512).
struct setting {
    bool fast_forms;
    int threads;
    bool four_lanes = false;
};

inline std::string setting_name(const setting& s)
{
    return std::string(s.fast_forms ? (s.four_lanes ? "four" : "fast") : "plain") + "_" +
           std::to_string(s.threads);
}

// Puts a setting in place for one scope, the defaults back after it.
class scoped_setting {
public:
    explicit scoped_setting(const setting& s)
    {
        vesk4::detail::set_fast_forms(s.fast_forms);
        vesk4::detail::set_eight_lanes(!s.four_lanes);
        vesk4::detail::set_thread_count(s.threads);
    }
    ~scoped_setting()
    {
        vesk4::detail::set_fast_forms(true);
        vesk4::detail::set_eight_lanes(true);
        vesk4::detail::set_thread_count(0);
    }
    scoped_setting(const scoped_setting&) = delete;
    scoped_setting& operator=(const scoped_setting&) = delete;
};

// Every table runs with both forms and with one worker, an uneven split and
// the default maximum of four; where the processor has eight lanes, the fast
// forms also at four lanes.
inline std::vector<setting> guard_settings()
{
    std::vector<setting> all;
    for (const bool forms : {true, false})
        for (const int threads : {1, 3, 4}) all.push_back({forms, threads});
    if (vesk4::detail::eight_lanes())
        for (const int threads : {1, 4}) all.push_back({true, threads, true});
    return all;
}

// The test names of a suite parameterised by setting.
struct setting_names {
    std::string operator()(const ::testing::TestParamInfo<setting>& info) const
    {
        return setting_name(info.param);
    }
};

inline std::ostream& operator<<(std::ostream& out, const setting& s)
{
    return out << setting_name(s);
}

// --- hashes ---------------------------------------------------------------------

// Each entry of an array, or the marker "null" for a missing one.
template <class T>
void hash_array(bit_hash& h, const T* a, int count)
{
    if (!a) {
        h.bytes("null", 4);
        return;
    }
    for (int i = 0; i < count; ++i) h.add(a[i]);
}

// --- samples --------------------------------------------------------------------

// An element of two values from splitmix (extended bits for the extended
// types), scaled.
template <class T>
T random_element(splitmix& g, long double scale = 1)
{
    const long double a = g.value(is_extended<T>) * scale;
    const long double b = g.value(is_extended<T>) * scale;
    return make<T>(a, b);
}

// n elements whose parts are multiples of 1/1024 in [-4, 4) from a fixed
// integer sequence, with a few bits below double precision for the extended
// types.
template <class T>
std::vector<T> lattice_samples(int n, std::uint64_t seed)
{
    std::vector<T> v(static_cast<std::size_t>(n));
    std::uint64_t s = seed;
    auto next = [&]() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        long double x = static_cast<long double>(static_cast<int>(s >> 51) - 4096) / 1024.0L;
        if (is_extended<T>) x += static_cast<long double>((s >> 20) & 0x3ff) * 0x1p-62L;
        return x;
    };
    for (T& e : v) {
        const long double a = next();
        e = make<T>(a, next());
    }
    return v;
}

// --- re-recording -----------------------------------------------------------------

inline bool recording() { return std::getenv("VESK4_GUARD_RECORD") != nullptr; }

// Checks one hash against its row, or while recording prints the row's new hash.
inline void check_hash(std::uint64_t got, std::uint64_t expected, const std::string& row,
                       const setting& s)
{
    if (recording())
        std::printf("%s -> 0x%016llxull\n", row.c_str(), static_cast<unsigned long long>(got));
    else
        EXPECT_EQ(got, expected) << row << ", " << setting_name(s);
}

}  // namespace testref

#endif
