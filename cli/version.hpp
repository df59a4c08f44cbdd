// The version vesk reports.  Until the library exports a version function of
// its own, it is the project version that CMake passes in VESK4_VERSION_TEXT.
#ifndef VESK4_CLI_VERSION_HPP
#define VESK4_CLI_VERSION_HPP

#ifndef VESK4_VERSION_TEXT
#error "VESK4_VERSION_TEXT must be defined by the build"
#endif

namespace vesk4 {
namespace cli {

inline const char* version_text() { return VESK4_VERSION_TEXT; }

}  // namespace cli
}  // namespace vesk4

#endif
