// The four element types every typed test suite runs over.
#ifndef VESK4_TESTS_ELEMENT_TYPES_HPP
#define VESK4_TESTS_ELEMENT_TYPES_HPP

#include <gtest/gtest.h>

#include "support/reference.hpp"

namespace testref {

using element_types = ::testing::Types<double, long double, cd, cld>;

}  // namespace testref

#endif
