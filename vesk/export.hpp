// VESK4_EXPORT marks what libvesk4 offers its users (the analyzer's
// instantiations, the version function); the library is built with hidden
// visibility, so its internal helpers (vesk4::detail) stay inside it.
#ifndef VESK4_EXPORT_HPP
#define VESK4_EXPORT_HPP

#if defined(__GNUC__)
#define VESK4_EXPORT __attribute__((visibility("default")))
#else
#define VESK4_EXPORT
#endif

#endif
