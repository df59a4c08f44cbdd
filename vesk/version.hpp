/// \file
/// Version of vesk4.  The macros give the version of these headers; the
/// function gives that of the library a program actually loaded.  The build
/// reads its project version (and so the library's SONAME) from this file.
#ifndef VESK4_VERSION_HPP
#define VESK4_VERSION_HPP

#include "vesk/export.hpp"

/// Major version: the SONAME's number and the namespaces' digit.
#define VESK4_VERSION_MAJOR 4
/// Minor version.
#define VESK4_VERSION_MINOR 0
/// Patch version.
#define VESK4_VERSION_PATCH 0
/// "4.0.0", spelled from the three numbers above.
#define VESK4_VERSION_STRING \
    VESK4_VERSION_TEXT(VESK4_VERSION_MAJOR, VESK4_VERSION_MINOR, VESK4_VERSION_PATCH)
/// The text "major.minor.patch" of three numbers (their values, expanded).
#define VESK4_VERSION_TEXT(major, minor, patch) VESK4_VERSION_TEXT_(major, minor, patch)
/// The text of three numbers as they are written (VESK4_VERSION_TEXT expands them first).
#define VESK4_VERSION_TEXT_(major, minor, patch) #major "." #minor "." #patch
/// One number that grows with every release: major * 10000 + minor * 100 + patch.
#define VESK4_VERSION \
    (VESK4_VERSION_MAJOR * 10000 + VESK4_VERSION_MINOR * 100 + VESK4_VERSION_PATCH)

namespace vesk4 {

/// The version string the library was built with, e.g. "4.0.0".
VESK4_EXPORT const char* version() noexcept;

}  // namespace vesk4

#endif
