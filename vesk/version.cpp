// The library's own version, for programs that compare it with their headers'.
#include "vesk/version.hpp"

namespace vesk4 {

const char* version() noexcept { return VESK4_VERSION_STRING; }

}  // namespace vesk4
