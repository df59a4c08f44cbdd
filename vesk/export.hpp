/// \file
/// VESK4_EXPORT marks what libvesk4 offers its users (the analyzer's
/// instantiations, the description of a construction, the version and thread
/// functions); the library is built with hidden visibility, so its internal
/// helpers (vesk4::detail) stay inside it.
#ifndef VESK4_EXPORT_HPP
#define VESK4_EXPORT_HPP

#if defined(__GNUC__)
/// Gives a declaration default visibility: exported from the shared library.
#define VESK4_EXPORT __attribute__((visibility("default")))
#else
/// Nothing where the compiler has no visibility attribute.
#define VESK4_EXPORT
#endif

#endif
