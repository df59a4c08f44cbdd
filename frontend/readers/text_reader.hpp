// Samples from the records of a text file: columns chosen by number or header
// name, every field parsed exactly in the part type, values that are not
// finite refused, a time column checked for uniform spacing, and the block
// of the request kept (the lines after it are not read).
#ifndef VESK4_FRONTEND_READERS_TEXT_READER_HPP
#define VESK4_FRONTEND_READERS_TEXT_READER_HPP

#include <functional>
#include <string>

#include "frontend/readers/request.hpp"
#include "frontend/readers/samples.hpp"
#include "frontend/readers/text_records.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

/// Called after every sample kept, with the samples gathered so far; it may
/// take them (clear the vectors and set count to 0), so that a stream of any
/// length is read in the memory of what the drain holds.
template <class R>
using sample_drain = std::function<void(samples<R>&)>;

/// The samples of the records, by the request; name is the file's in messages.
/// With a drain, the samples pass through it as they are read (what it leaves
/// is returned).
template <class R>
samples<R> read_text(text_records& records, const std::string& name, const read_request& q,
                     const sample_drain<R>* drain = nullptr);

/// The samples of a text held in memory (its whole contents).
template <class R>
samples<R> parse_text(const std::string& name, const std::string& text, const read_request& q);

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4

#endif
