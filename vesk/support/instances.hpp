// The four element types the library is built for, as a list macro.  The class
// vesk<T> is instantiated as a whole once (pipeline/pipeline.cpp); every other
// source that defines members of it instantiates just those members, once per
// element type, so that each definition is instantiated exactly once.
#ifndef VESK4_SUPPORT_INSTANCES_HPP
#define VESK4_SUPPORT_INSTANCES_HPP

#include "duon/duon.hpp"

// X(T) for T = double, long double, duon4::duon<double>, duon4::duon<long double>.
#define VESK4_FOR_EACH_ELEMENT(X) \
    X(double)                     \
    X(long double)                \
    X(duon4::duon<double>)        \
    X(duon4::duon<long double>)

#endif
