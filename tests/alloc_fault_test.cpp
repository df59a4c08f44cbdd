// Allocation failures: this executable replaces operator new so that the k-th
// allocation of a call throws std::bad_alloc, and sweeps k over every
// allocation of a construction of each mode family and element type, and of
// each direct call.  Whatever surfaces is std::bad_alloc; nothing that was
// allocated during the call is left behind (counted here, and seen by
// LeakSanitizer in the sanitizer build); an object whose direct call failed
// can be called again and destroyed.  Plans are made inside each run: the
// plan cache is emptied around it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/constructions.hpp"
#include "support/element_types.hpp"
#include "support/generators.hpp"
#include "support/reference.hpp"
#include "support/replaced_new.hpp"
#include "vesk/transform/plan_cache.hpp"
#include "vesk/vesk.hpp"

namespace {

// While counting, allocation number fail_at (from 1) fails; blocks created
// while counting carry a mark, so that their release is counted too.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> fail_at{0};
std::atomic<long> live{0};

bool fails(std::size_t)
{
    return counting.load() && allocations.fetch_add(1) + 1 == fail_at.load();
}

bool made(std::size_t)
{
    if (!counting.load()) return false;
    live.fetch_add(1);
    return true;
}

void released(std::size_t) { live.fetch_sub(1); }

const bool hooked = [] {
    testref::hooks() = {fails, made, released};
    return true;
}();

enum class outcome { done, bad_alloc, other };

void PrintTo(outcome o, std::ostream* out)
{
    *out << (o == outcome::done ? "done" : o == outcome::bad_alloc ? "std::bad_alloc" : "other");
}

// Runs f with allocation k failing (0: none): what happened, and how many
// allocations it made.
struct run_result {
    outcome what;
    long allocations;
    std::string text;  // of another exception
};

run_result run_failing(const std::function<void()>& f, long k)
{
    allocations = 0;
    fail_at = k;
    counting = true;
    outcome what = outcome::done;
    std::string text;
    try {
        f();
    } catch (const std::bad_alloc&) {
        what = outcome::bad_alloc;
    } catch (const std::exception& e) {
        counting = false;
        what = outcome::other;
        text = e.what();
    } catch (...) {
        what = outcome::other;
    }
    counting = false;
    return {what, allocations.load(), text};
}

// f run with each of its allocations failing in turn: every run either
// throws std::bad_alloc or (should the library do without that allocation)
// ends normally; and every block counted during the run is released by its
// end.
void sweep(const std::string& what, const std::function<void()>& run)
{
    // Every run starts and ends with no plan kept, so that its plans are made
    // (and their allocations fail) inside it, and the plans the cache keeps
    // are released by its end.
    const auto f = [&] {
        struct emptied {
            emptied() { vesk4::detail::clear_plan_cache(); }
            ~emptied() { vesk4::detail::clear_plan_cache(); }
        } cache;
        run();
    };
    live = 0;
    const run_result dry = run_failing(f, 0);
    ASSERT_EQ(dry.what, outcome::done) << what << ": " << dry.text;
    ASSERT_EQ(live.load(), 0) << what << ": blocks left without a fault";
    ASSERT_GT(dry.allocations, 0) << what;
    long failures = 0;
    for (long k = 1; k <= dry.allocations; ++k) {
        live = 0;
        const run_result r = run_failing(f, k);
        EXPECT_NE(r.what, outcome::other) << what << ", allocation " << k << ": " << r.text;
        if (r.what == outcome::bad_alloc) ++failures;
        EXPECT_EQ(live.load(), 0) << what << ", allocation " << k << ": blocks left";
    }
    EXPECT_GT(failures, 0) << what;
}

template <class T>
std::vector<T> samples(int n, std::uint64_t seed)
{
    testref::splitmix gen{seed};
    std::vector<T> v(static_cast<std::size_t>(n));
    for (T& e : v) {
        const long double a = gen.value(testref::is_extended<T>);
        e = testref::make<T>(a, gen.value(testref::is_extended<T>));
    }
    return v;
}

template <class T>
std::uint64_t hash_of(const vesk4::vesk<T>& a, std::size_t kept)
{
    testref::bit_hash h;
    for (std::size_t i = 0; i < kept; ++i) h.add(a.re[i]);
    for (std::size_t i = 0; i < kept; ++i) h.add(a.im[i]);
    if (a.out_re)
        for (int i = 0; i < a.nfft; ++i) h.add(a.out_re[i]);
    if (a.out_im)
        for (int i = 0; i < a.nfft; ++i) h.add(a.out_im[i]);
    h.add(a.rms);
    return h.h;
}

template <class T>
struct AllocationFault : ::testing::Test {};

TYPED_TEST_SUITE(AllocationFault, testref::element_types);

// Every mode family, raw and smoothed; the smoothed "F0" of 100 samples at
// 2^12 splits its kernel sums over worker threads.
TYPED_TEST(AllocationFault, ConstructionsThrowBadAllocAndLeakNothing)
{
    using T = TypeParam;
    const struct {
        int n, p;
        const char* mode;
        std::vector<double> par;
    } rows[] = {
        {40, 6, "F0 raw", {0, 0}},        {20, 8, "F0", {1, 1.5}},
        {100, 12, "F0", {1, 1.5}},        {40, 6, "F1", {1, 3}},
        {70, 6, "F2 raw", {0, 0}},        {40, 6, "F4", {1, 3}},
        {40, 6, "F8", {1, 3}},            {40, 6, "F16 raw", {0, 0}},
        {40, 6, "GX", {10, 1, 3}},        {80, 2, "FC raw", {0.2, 20}},
        {80, 2, "FX", {0.1, 20, 1, 3}},   {80, 2, "FE raw", {0.1, 20}},
        {80, 2, "FW", {-0.2, 20, 1, 3}},  {40, 6, "", {0, 0}},
    };
    for (const auto& r : rows) {
        const std::vector<T> x = samples<T>(r.n, 1), y = samples<T>(r.n, 2);
        const std::string what = std::string("\"") + r.mode + "\" n=" + std::to_string(r.n);
        std::uint64_t expected = 0;
        const std::size_t kept = testref::work_length(r.n, r.p, r.mode);
        {
            const auto a = testref::construct(x, y, r.n, r.p, r.mode, r.par);
            expected = hash_of(*a, kept);
        }
        // A construction that ends normally has every bit of the plain one.
        sweep(what, [&] {
            const auto a = testref::construct(x, y, r.n, r.p, r.mode, r.par);
            counting = false;
            const std::uint64_t got = hash_of(*a, kept);
            counting = true;
            if (got != expected) throw std::runtime_error("changed bits");
        });
    }
}

// Direct calls on a constructed object.  After a call that failed, the object
// takes the same call again without a fault and is destroyed; every block of
// the object's life, from its construction on, is released.
TYPED_TEST(AllocationFault, DirectCallsLeaveAnObjectThatCanBeUsedAndDestroyed)
{
    using T = TypeParam;
    using analyzer = vesk4::vesk<T>;
    const int n = 64, p = 6;
    const std::vector<T> x = samples<T>(n, 3), y = samples<T>(n, 4);
    const struct {
        const char* name;
        const char* mode;  // of the construction before the call
        std::function<void(analyzer&)> call;
    } calls[] = {
        {"cooley", "", [](analyzer& a) { a.cooley(); }},
        {"finish F0, new outputs", "", [](analyzer& a) { a.finish(1.0, 1.5, "F0"); }},
        {"finish F0, smoothed again", "F0", [](analyzer& a) { a.finish(1.0, 3.0, "F0"); }},
        {"finish F1", "", [](analyzer& a) { a.finish(1.0, 3.0, "F1"); }},
        {"f1", "", [](analyzer& a) { a.f1(); }},
        {"f2", "", [](analyzer& a) { a.f2(); }},
        {"f4", "", [](analyzer& a) { a.f4(); }},
        {"fc", "", [](analyzer& a) { a.fc(0.2, 8.0); }},
        {"fx", "", [](analyzer& a) { a.fx(0.1, 8.0); }},
        {"fe", "", [](analyzer& a) { a.fe(-0.1, 12.0); }},
        // after the construction nfft holds the segment length
        {"fw, adding to outputs", "FW", [](analyzer& a) { a.nfft = 64; a.fw(0.3, 8.0); }},
    };
    for (const auto& c : calls)
        sweep(c.name, [&] {
            // Only the call's own allocations are counted for failing, so the
            // construction before it and the reuse after it never fail.
            const long k = fail_at.exchange(0);
            analyzer a(x.data(), y.data(), n, p, c.mode, 0.1, 8.0, 1.0, 3.0);
            allocations = 0;
            fail_at = k;
            try {
                c.call(a);
            } catch (const std::bad_alloc&) {
                fail_at = 0;
                c.call(a);  // the arrays hold unspecified values, yet the object works
                throw;
            }
        });
}

}  // namespace
