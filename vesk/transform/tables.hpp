// The twiddle table of a transform of length N: cos and sin of 2 pi k / N from
// one sincos seed, an extended recurrence up to N/4 and the rest by exact
// negation and exchange.  The butterflies read only entries 1 .. N/2; they are
// kept as the recurrence part (entries below N/4) and formed from it when read.
//
// Plans that run four lanes keep the table in split form instead
// (butterfly.hpp): entries 1 .. N/4, and per stage the entries it reads.
#ifndef VESK4_TRANSFORM_TABLES_HPP
#define VESK4_TRANSFORM_TABLES_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vesk/support/large_array.hpp"
#include "vesk/transform/butterfly.hpp"

namespace vesk4 {
namespace detail {

// x with its low `bits` bits in reverse order (0 <= bits <= 64; higher bits
// of x are ignored): all 64 bits reversed by exchanging ever smaller groups,
// then shifted down.
inline std::size_t reverse_bits(std::size_t x, int bits)
{
    if (bits <= 0) return 0;
    std::uint64_t v = x;
    v = ((v >> 1) & 0x5555555555555555ull) | ((v & 0x5555555555555555ull) << 1);
    v = ((v >> 2) & 0x3333333333333333ull) | ((v & 0x3333333333333333ull) << 2);
    v = ((v >> 4) & 0x0f0f0f0f0f0f0f0full) | ((v & 0x0f0f0f0f0f0f0f0full) << 4);
    v = __builtin_bswap64(v);
    return static_cast<std::size_t>(v >> (64 - bits));
}

// log2 of a power of two.
inline int log2_exact(std::size_t n)
{
    int bits = 0;
    while ((std::size_t(1) << bits) < n) ++bits;
    return bits;
}

struct plan_tables {
    std::size_t n = 0, q = 0, h = 0;  // N, N/4, N/2
    int bits = 0;                     // the stage count L
    std::vector<twiddle> base;        // entries 0 .. q-1 (plans without four lanes)
    twiddle half{};                   // entry N/2 (for N = 2 the seed itself)
    twiddle quarter{};                // entry N/4 (N >= 4)

    // Four lanes: entries 1 .. N/4 in split form, and per stage s from 2 to
    // L - 2 the 2^s twiddles (j + 1) t (the last stage reads the quarter
    // table, turned for its upper half).
    bool lanes = false;
    // Elements of long double parts: stages two per pass (extended_stages.hpp),
    // which read the entries in split form: entries 0 .. q-1 as ch, cl, sh, sl.
    bool two_stage = false;
    std::vector<double> split_base;
    storage<double> split_store;
    split_twiddles quarter_table{};
    std::vector<split_twiddles> by_stage;

    // length: a power of two, at least 1 (else std::invalid_argument);
    // four_lanes: keep the split form (used from N = 16 on).
    plan_tables(std::size_t length, bool four_lanes);

    // Doubles of the split store of four-lane plans: 3 N - 16, with slack for
    // short lengths (lane_tables.cpp).
    static std::size_t split_store_count(std::size_t length)
    {
        return 3 * length - 16 > 2 * length + 32768 ? 3 * length - 16 : 2 * length + 32768;
    }

    // The bytes the tables of a plan of this length ask for (beside the
    // object itself), with four lanes and two stages per pass as given.
    static std::size_t bytes(std::size_t length, bool four_lanes, bool two_stage);

    // Entry w of the table, 1 <= w <= N/2.  Plans with four lanes keep only
    // the split tables and the entries N/4 and N/2.
    twiddle at(std::size_t w) const
    {
        if (w == h) return half;
        if (w == q) return quarter;
        if (w < q) return base[w];
        if (w < 2 * q) return {-base[w - q].s, base[w - q].c};
        return half;
    }

    // Takes two stages per pass: keeps the entries in split form too.
    void keep_two_stage();

    // at(w) in split form: ch, cl, sh, sl (two-stage plans).
    void split_at(std::size_t w, double (&to)[4]) const
    {
        if (w == h) {
            split_entry(half, to);
        } else if (w == q) {
            split_entry(quarter, to);
        } else if (w < q) {
            for (int k = 0; k < 4; ++k) to[k] = split_base[4 * w + k];
        } else if (w < 2 * q) {  // N/4 + i = (-S[i], C[i]): both parts negated, exactly
            const double* e = &split_base[4 * (w - q)];
            to[0] = -e[2];
            to[1] = -e[3];
            to[2] = e[0];
            to[3] = e[1];
        } else {
            split_entry(half, to);
        }
    }

    // The same as a pointer: into the table for entries it keeps as they are
    // (w < N/4), else to `to`, filled.
    const double* split_ptr(std::size_t w, double (&to)[4]) const
    {
        if (w < q) return &split_base[4 * w];
        split_at(w, to);
        return to;
    }

private:
    static void split_entry(const twiddle& t, double (&to)[4])
    {
        split(t.c, to[0], to[1]);
        split(t.s, to[2], to[3]);
    }

    // The split tables from the seed (cs, sn) (lane_tables.cpp).
    void build_split(double cs, double sn);
};

}  // namespace detail
}  // namespace vesk4

#endif
