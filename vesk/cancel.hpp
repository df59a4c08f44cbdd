// Stopping a construction from another thread.  A caller hands the library a
// flag to watch; constructions then check it between chunks of their long
// loops (the smoothing, the segments, the transform's stages) and, once it is
// raised, free what they made and throw vesk4::cancelled.  While the flag
// stays down nothing changes: the same results, bit for bit.
#ifndef VESK4_CANCEL_HPP
#define VESK4_CANCEL_HPP

#include <atomic>
#include <exception>

#include "vesk/export.hpp"

namespace vesk4 {

/// Thrown by a construction (or a public method) that stopped because the
/// flag it watched was raised.  The object under construction is gone and
/// has freed everything it allocated.
class VESK4_EXPORT cancelled : public std::exception {
public:
    const char* what() const noexcept override;
};

/// While it lives, the constructions and public methods that run on the thread
/// that made it watch `flag`, on whichever worker threads their parallel loops
/// run, and throw vesk4::cancelled soon after the flag becomes true (any
/// thread may raise it; a raised flag stops every later call too).  Watches
/// nest: the innermost counts, and ending it restores the one before.
class VESK4_EXPORT cancel_watch {
public:
    explicit cancel_watch(const std::atomic<bool>& flag) noexcept;
    ~cancel_watch();
    cancel_watch(const cancel_watch&) = delete;
    cancel_watch& operator=(const cancel_watch&) = delete;

private:
    const std::atomic<bool>* previous_;
};

}  // namespace vesk4

#endif
