// Samples from the records of a text file: columns chosen by number or header
// name, every field parsed exactly in the part type, values that are not
// finite refused, a time column checked for uniform spacing, and the block
// of the request kept (the lines after it are not read).
#ifndef VESK4_FRONTEND_READERS_TEXT_READER_HPP
#define VESK4_FRONTEND_READERS_TEXT_READER_HPP

#include <string>

#include "frontend/readers/request.hpp"
#include "frontend/readers/samples.hpp"
#include "frontend/readers/text_records.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

/// The samples of the records, by the request; name is the file's in messages.
template <class R>
samples<R> read_text(text_records& records, const std::string& name, const read_request& q);

/// The samples of a text held in memory (its whole contents).
template <class R>
samples<R> parse_text(const std::string& name, const std::string& text, const read_request& q);

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4

#endif
