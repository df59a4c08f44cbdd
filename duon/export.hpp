/// \file
/// DUON4_EXPORT marks what the complex layer offers outside its shared
/// library (the class template's instantiations, the constants); the library
/// is built with hidden visibility, so everything else stays inside it.
#ifndef DUON4_EXPORT_HPP
#define DUON4_EXPORT_HPP

#if defined(__GNUC__)
/// Gives a declaration default visibility: exported from the shared library.
#define DUON4_EXPORT __attribute__((visibility("default")))
#else
/// Nothing where the compiler has no visibility attribute.
#define DUON4_EXPORT
#endif

#endif
