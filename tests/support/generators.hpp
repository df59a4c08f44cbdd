// Deterministic test inputs from fixed integer sequences, so that the values
// (and the hashes recorded from them) do not depend on any library's random
// distributions.
#ifndef VESK4_TESTS_GENERATORS_HPP
#define VESK4_TESTS_GENERATORS_HPP

#include <cstdint>

namespace testref {

// Values in [-1, 1) on a 2^-52 grid from a 64-bit linear congruential sequence.
struct lcg {
    std::uint64_t s;
    explicit lcg(std::uint64_t seed) : s(seed * 2862933555777941757ull + 3037000493ull) {}
    long double next()
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<long double>(s >> 11) / 4503599627370496.0L - 1.0L;
    }
};

// The splitmix64 sequence, with two ways of turning its words into samples.
struct splitmix {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // A multiple of 1/256 in [-8, 8), plus for extended values a few bits
    // below double precision.
    long double value(bool extended)
    {
        const std::uint64_t z = next();
        long double v = static_cast<long double>(static_cast<int>(z >> 52) - 2048) / 256.0L;
        if (extended) v += static_cast<long double>(static_cast<int>(z & 0x3ff)) * 0x1p-60L;
        return v;
    }
    // In [-1, 1) with a full 64-bit significand.
    long double unit() { return static_cast<long double>(next()) * 0x1p-63L - 1.0L; }
};

}  // namespace testref

#endif
