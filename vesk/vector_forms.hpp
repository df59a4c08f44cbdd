// The switch between the plain forms and the vector forms of the library's
// loops (the four-lane butterflies, permutation tiles and kernel sums, which
// need AVX2 and FMA).  Both give the same bits; the plain forms are what a
// processor without those instructions computes.
//
// A build with -DVESK4_VECTOR_FORMS=OFF leaves the vector forms out; the
// macro is 1 (built) unless the build says otherwise.
#ifndef VESK4_VECTOR_FORMS_HPP
#define VESK4_VECTOR_FORMS_HPP

#ifndef VESK4_VECTOR_FORMS
#define VESK4_VECTOR_FORMS 1
#endif

namespace vesk4 {
namespace detail {

// Whether the vector forms run: built, offered by the processor, and not
// turned off.  Plans read it when they are made.
bool vector_forms();
// For tests and benchmarks: false forces the plain forms, true restores the
// default.
void set_vector_forms(bool on);

}  // namespace detail
}  // namespace vesk4

#endif
