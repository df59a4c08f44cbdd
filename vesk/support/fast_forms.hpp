// The switch between the plain forms of the library's loops and its fast
// forms, which give the same bits:
//   lane forms  four-lane butterflies, permutation tiles and kernel sums for
//               elements of double parts; they need AVX2 and FMA
//   eight lanes the spans of double elements on eight lanes, within the lane
//               forms, where the processor has AVX-512 (F and DQ)
//   x87 forms   two transform stages per pass in the x87 registers for
//               elements of long double parts; any x86-64 processor runs them
// A processor without AVX2 keeps the x87 forms.  The plain forms are what a
// build without the fast forms computes.
//
// A build with -DVESK4_FAST_FORMS=OFF leaves both fast forms out; the macro is
// 1 (built) unless the build says otherwise.
#ifndef VESK4_SUPPORT_FAST_FORMS_HPP
#define VESK4_SUPPORT_FAST_FORMS_HPP

#ifndef VESK4_FAST_FORMS
#define VESK4_FAST_FORMS 1
#endif

namespace vesk4 {
namespace detail {

// Whether the lane forms run: built, offered by the processor (AVX2 and FMA),
// and not turned off.  Plans read it when they are made.
bool lane_forms();
// Whether the spans of the lane forms take eight lanes: lane_forms(), the
// processor offers AVX-512 F and DQ, and eight lanes are not turned off.
// Read at every span, so a plan runs whichever holds at the time.
bool eight_lanes();
// Whether the x87 forms run: built (x86-64) and not turned off.
bool x87_forms();
// For tests and benchmarks: false forces the plain forms, true restores the
// default.
void set_fast_forms(bool on);
// For tests and benchmarks: false keeps the lane forms at four lanes, true
// restores the default.
void set_eight_lanes(bool on);

}  // namespace detail
}  // namespace vesk4

#endif
