// One fuzz input run against the analyzer: decoded into a construction (element
// type, constructor form, n, p, mode text, extra values, samples) and a few
// direct calls of the public methods on the constructed object, as a caller
// could make them.  Shared by the libFuzzer target and the corpus replay test.
//
// Input layout (missing bytes read as zero):
//   byte 0        element type (bits 0-1) and constructor form (bits 2-3, mod 3)
//   bytes 1-2     n = u16 mod 5003 - 2, so -2 ... 5000
//   byte 3        p as a signed byte (-128 ... 127)
//   mode text     count byte and tokens (input_bytes.hpp)
//   4 parameters  each a selector byte, and 8 more bytes for the top selectors
//   byte          number of direct calls (mod 5), then each call's bytes
//   the rest      sample components, one byte each, cycled to fill the block
//
// Refusals of the library (std::invalid_argument, std::runtime_error,
// std::bad_alloc and so std::bad_array_new_length) are expected; any other
// exception leaves this function and is a finding, as is any sanitizer report.
#ifndef VESK4_FUZZ_ANALYZER_DRIVER_HPP
#define VESK4_FUZZ_ANALYZER_DRIVER_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "duon/duon.hpp"
#include "fuzz/input_bytes.hpp"
#include "fuzz/work_bounds.hpp"
#include "reference/finish.hpp"
#include "reference/same_value.hpp"
#include "reference/segmented.hpp"
#include "reference/transform.hpp"
#include "vesk/vesk.hpp"

namespace vesk4_fuzz {

using namespace vesk4_reference;

// Thrown by the driver when the library breaks a promise it makes about its
// state; not one of the expected refusals, so it is reported.
struct broken_promise : std::logic_error {
    using std::logic_error::logic_error;
};

inline void check(bool ok, const char* what)
{
    if (!ok) throw broken_promise(what);
}

// Runs f and swallows the library's expected refusals; false when f was
// refused.  A refusal must say what was wrong: an empty message is reported.
template <class F>
bool expect_refusals(F f)
{
    try {
        f();
        return true;
    } catch (const std::invalid_argument& e) {
        check(e.what()[0] != '\0', "invalid_argument without a message");
    } catch (const std::runtime_error& e) {
        check(e.what()[0] != '\0', "runtime_error without a message");
    } catch (const std::bad_alloc&) {
        // includes std::bad_array_new_length
    }
    return false;
}

template <class T>
T element(const std::uint8_t* bytes, std::size_t size, std::size_t& next);

template <>
inline double element<double>(const std::uint8_t* b, std::size_t size, std::size_t& next)
{
    return size ? static_cast<double>(component(b[next++ % size])) : 0.0;
}

template <>
inline long double element<long double>(const std::uint8_t* b, std::size_t size, std::size_t& next)
{
    return size ? component(b[next++ % size]) : 0.0L;
}

template <>
inline duon4::duon<double> element<duon4::duon<double>>(const std::uint8_t* b, std::size_t size,
                                                        std::size_t& next)
{
    const double re = element<double>(b, size, next);
    return duon4::duon<double>(re, element<double>(b, size, next));
}

template <>
inline duon4::duon<long double> element<duon4::duon<long double>>(const std::uint8_t* b,
                                                                  std::size_t size,
                                                                  std::size_t& next)
{
    const long double re = element<long double>(b, size, next);
    return duon4::duon<long double>(re, element<long double>(b, size, next));
}

// Whether a finish() tag (an exact tag text) is a segmented one.
inline bool is_segmented(const std::string& tag)
{
    const vesk4::mode_reading m = vesk4::describe_mode(tag);
    return m.tag == tag && m.family == vesk4::mode_family::segmented;
}

template <class T>
struct public_fields {
    T* re;
    T* im;
    T* out_re;
    T* out_im;
    int nfft;
};

// Arrays a caller owns once it takes them out of the object.
template <class T>
void drop(T*& a)
{
    delete[] a;
    a = nullptr;
}

// Lengths of the arrays the object holds, as the driver has seen them made:
// re/im by the constructor, out_re/out_im by the first call that created them.
struct array_lengths {
    long long work;
    long long out;
};

// Runs a call whose preconditions hold: a refusal breaks a promise.
template <class F>
void must_accept(F f, const char* what)
{
    try {
        f();
    } catch (const std::exception& e) {
        throw broken_promise(std::string(what) + " refused a valid call: " + e.what());
    }
}

// cooley on the values re/im hold now, against the plain transform.  When
// its preconditions hold (re/im of at least nfft entries, nfft a power of
// two) it must accept, and it must agree to the last bit.
template <class T>
void checked_cooley(vesk4::vesk<T>& v, const array_lengths& lengths)
{
    const long long n = v.nfft;
    if (!(v.re && v.im && n >= 1 && (n & (n - 1)) == 0 && n <= lengths.work)) {
        expect_refusals([&] { v.cooley(); });
        return;
    }
    std::vector<T> re(v.re, v.re + n), im(v.im, v.im + n);
    reference_transform(re.data(), im.data(), static_cast<std::size_t>(n));
    must_accept([&] { v.cooley(); }, "cooley");
    for (long long k = 0; k < n; ++k)
        check(same_value(v.re[k], re[k]) && same_value(v.im[k], im[k]),
              "cooley differs from the plain transform");
}

// finish on the values the object holds now.  A tag it does not know changes
// nothing.  Otherwise, when its preconditions hold, it must accept, and its
// output must agree to the last bit with the plain level treatment applied
// to the first stage: re/im copied ("F0"), the library's own f1, f2 or f4
// (checked elsewhere only for not failing), or the output as it stands.
template <class T>
void checked_finish(vesk4::vesk<T>& v, double inner, double outer, const std::string& tag,
                    const array_lengths& lengths)
{
    const long long n = v.nfft;
    const bool derivative = tag == "F1" || tag == "F2" || tag == "F4";
    const bool segmented = is_segmented(tag);
    if (tag != "F0" && !derivative && !segmented) {
        const public_fields<T> before{v.re, v.im, v.out_re, v.out_im, v.nfft};
        const bool paired = v.out_re && v.out_im;
        std::vector<T> out_re, out_im;
        if (paired) out_re.assign(v.out_re, v.out_re + lengths.out);
        if (paired) out_im.assign(v.out_im, v.out_im + lengths.out);
        must_accept([&] { v.finish(inner, outer, tag); }, "finish");
        check(v.out_re == before.out_re && v.out_im == before.out_im && v.nfft == before.nfft,
              "finish with an unknown tag changed the object");
        for (long long k = 0; paired && k < lengths.out; ++k)
            check(same_value(v.out_re[k], out_re[k]) && same_value(v.out_im[k], out_im[k]),
                  "finish with an unknown tag changed the output");
        return;
    }
    const bool outputs_fit = (!v.out_re && !v.out_im) ||
                             (v.out_re && v.out_im && n <= lengths.out);
    const long long shortest = tag == "F4" ? 11 : derivative ? 9 : 0;
    const bool inputs_fit = v.re && v.im && n <= lengths.work;
    const bool valid = n >= shortest &&
                       (segmented ? v.out_re && v.out_im && n <= lengths.out
                                  : inputs_fit && outputs_fit);
    if (!valid) {
        expect_refusals([&] { v.finish(inner, outer, tag); });
        return;
    }
    std::vector<T> re, im;
    if (tag == "F0") {
        re.assign(v.re, v.re + n);
        im.assign(v.im, v.im + n);
    } else {
        if (derivative) {
            must_accept([&] {
                if (tag == "F1") v.f1();
                if (tag == "F2") v.f2();
                if (tag == "F4") v.f4();
            }, "f1/f2/f4");
        }
        re.assign(v.out_re, v.out_re + n);
        im.assign(v.out_im, v.out_im + n);
    }
    const int edge = tag == "F4" ? 5 : derivative ? 4 : 0;
    reference_level(re, im, edge, v.raw, v.rms, v.pad_factor, inner, outer);
    must_accept([&] { v.finish(inner, outer, tag); }, "finish");
    for (long long k = 0; k < n; ++k)
        check(same_value(v.out_re[k], re[k]) && same_value(v.out_im[k], im[k]),
              "finish differs from the plain level treatment");
}

// fc, fx, fe or fw (what = 5 ... 8) on the samples the object holds now.
// Accepted or refused, re and im name the object's sample arrays again; a
// refusal changes nothing.  When the arguments define a segment plan (length
// L > 0) and the arrays fit, the call must be accepted, leave nfft = L and add
// to the output exactly what the plain segment-by-segment sum adds.
template <class T>
void checked_segmented(vesk4::vesk<T>& v, int what, double freq, double sigma, long long length,
                       const array_lengths& lengths)
{
    const public_fields<T> before{v.re, v.im, v.out_re, v.out_im, v.nfft};
    const long long n = v.nfft;
    const bool inputs_fit = v.re && v.im && n >= 0 && n <= lengths.work;
    const bool fresh = !v.out_re && !v.out_im;
    const bool outputs_fit = fresh || (v.out_re && v.out_im && length <= lengths.out);
    const bool valid = length > 0 && inputs_fit && outputs_fit;
    std::vector<T> out_re, out_im;
    if (valid) {
        out_re.assign(static_cast<std::size_t>(length), T());
        out_im.assign(static_cast<std::size_t>(length), T());
        if (!fresh) {
            out_re.assign(v.out_re, v.out_re + length);
            out_im.assign(v.out_im, v.out_im + length);
        }
        reference_segmented(v.re, v.im, static_cast<int>(n), v.pad_factor, freq, sigma,
                            static_cast<segment_window>(what - 5), out_re, out_im);
    }
    auto call = [&] {
        if (what == 5) v.fc(freq, sigma);
        if (what == 6) v.fx(freq, sigma);
        if (what == 7) v.fe(freq, sigma);
        if (what == 8) v.fw(freq, sigma);
    };
    const bool accepted = valid ? (must_accept(call, "fc/fx/fe/fw"), true) : expect_refusals(call);
    check(v.re == before.re && v.im == before.im, "segmented call left re/im repointed");
    if (!accepted) {
        check(v.nfft == before.nfft && v.out_re == before.out_re && v.out_im == before.out_im,
              "refused segmented call changed the object");
        return;
    }
    check(valid, "segmented call accepted arguments without a segment plan or arrays that fit");
    check(v.nfft == length, "segmented call left nfft other than L");
    for (long long k = 0; k < length; ++k)
        check(same_value(v.out_re[k], out_re[k]) && same_value(v.out_im[k], out_im[k]),
              "segmented sum differs from the plain segment-by-segment sum");
}

// One direct call (or change of a public member) decoded from the input and
// made when it is cheap enough.
template <class T>
void direct_call(vesk4::vesk<T>& v, input_bytes& in, array_lengths& lengths)
{
    // Every array the driver lets the object create holds at most max_length
    // entries, so a longer nfft is refused by the length checks before any work.
    const long long n = v.nfft;
    const bool in_range = n <= max_length;
    const bool had_outputs = v.out_re || v.out_im;
    const std::uint8_t what = in.byte() % 12;
    switch (what) {
    case 0:
        if (in_range && transform_work(n) <= max_work) checked_cooley(v, lengths);
        break;
    case 1: {
        const double inner = parameter(in);
        const double outer = parameter(in);
        const std::string tag = mode_text(in, 2);
        if (in_range &&
            2 * smoothing_work(n, v.pad_factor, inner, outer, v.raw) + 40.0 * n <= max_work)
            checked_finish(v, inner, outer, tag, lengths);
        break;
    }
    case 2:
        if (in_range) expect_refusals([&] { v.f1(); });
        break;
    case 3:
        if (in_range) expect_refusals([&] { v.f2(); });
        break;
    case 4:
        if (in_range) expect_refusals([&] { v.f4(); });
        break;
    case 5:
    case 6:
    case 7:
    case 8: {
        const double freq = parameter(in);
        const double sigma = parameter(in);
        if (!in_range) break;
        const char* const tags[] = {"FC", "FX", "FE", "FW"};
        const segment_cost cost = segmented_cost(tags[what - 5], freq, sigma, v.pad_factor, n);
        // The plain sum costs as much again.
        if (cost.length > max_length || 2 * cost.work > max_work) break;
        checked_segmented(v, what, freq, sigma, cost.length, lengths);
        break;
    }
    case 9:
        v.nfft = length_value(in, v.nfft);
        break;
    case 10:
        v.pad_factor = parameter(in);
        break;
    default: {
        const std::uint8_t sub = in.byte() % 6;
        if (sub == 0) drop(v.re);
        if (sub == 1) drop(v.im);
        if (sub == 2) drop(v.out_re);
        if (sub == 3) drop(v.out_im);
        if (sub == 4) v.raw = !v.raw;
        if (sub == 5) v.rms = parameter(in);
        break;
    }
    }
    // Output arrays made by this call have the length nfft holds now.
    if (!had_outputs && v.out_re && v.out_im) lengths.out = v.nfft;
    if (!v.out_re && !v.out_im) lengths.out = 0;
}

template <class T>
void run_analyzer(int form, int n, int p, const std::string& mode, const double (&par)[4],
                  input_bytes& in)
{
    // The length of re/im as the library describes it (0 for refused
    // arguments: such an object never exists).
    const long long work = static_cast<long long>(
        vesk4::describe(vesk4::element_type::real, n, p, mode, 0.0, 0.0).work_length);
    array_lengths lengths{work, 0};
    const int calls = in.byte() % 5;
    std::vector<std::uint8_t> actions;
    // The calls' bytes come before the samples; take a generous slice for them.
    for (int i = 0; i < calls * 12 && in.rest_size() > 0; ++i) actions.push_back(in.byte());

    const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    std::vector<T> x(count), y(count);
    std::size_t next = 0;
    for (std::size_t j = 0; j < count; ++j) {
        x[j] = element<T>(in.rest(), in.rest_size(), next);
        y[j] = element<T>(in.rest(), in.rest_size(), next);
    }
    // n < 0 must be refused before the (empty) sample arrays are read.
    const T* const xs = x.empty() ? nullptr : x.data();
    const T* const ys = y.empty() ? nullptr : y.data();

    expect_refusals([&] {
        vesk4::vesk<T>* v = nullptr;
        if (form == 0) v = new vesk4::vesk<T>(xs, ys, n, p, mode, par[0], par[1]);
        if (form == 1) v = new vesk4::vesk<T>(xs, ys, n, p, mode, par[0], par[1], par[2]);
        if (form == 2)
            v = new vesk4::vesk<T>(xs, ys, n, p, mode, par[0], par[1], par[2], par[3]);
        std::unique_ptr<vesk4::vesk<T>> owner(v);
        check((v->out_re == nullptr) == (v->out_im == nullptr),
              "exactly one output array after construction");
        if (v->out_re) lengths.out = v->nfft;
        input_bytes call_bytes(actions.data(), actions.size());
        for (int i = 0; i < calls; ++i) direct_call(*v, call_bytes, lengths);
    });
}

inline void run_analyzer_input(const std::uint8_t* data, std::size_t size)
{
    input_bytes in(data, size);
    const std::uint8_t kind = in.byte();
    const int type = kind & 3;
    const int form = ((kind >> 2) & 3) % 3;
    const int n = static_cast<int>(in.u16() % 5003) - 2;
    const int p = static_cast<std::int8_t>(in.byte());
    const std::string mode = mode_text(in, 6);
    double par[4];
    for (double& v : par) v = parameter(in);
    // Parameters a form does not have count as 0.
    if (form < 2) par[3] = 0.0;
    if (form < 1) par[2] = 0.0;
    if (!construction_affordable(n, p, mode, par)) return;

    switch (type) {
    case 0: run_analyzer<double>(form, n, p, mode, par, in); break;
    case 1: run_analyzer<long double>(form, n, p, mode, par, in); break;
    case 2: run_analyzer<duon4::duon<double>>(form, n, p, mode, par, in); break;
    default: run_analyzer<duon4::duon<long double>>(form, n, p, mode, par, in); break;
    }
}

}  // namespace vesk4_fuzz

#endif
