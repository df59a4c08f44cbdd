// The column of values a text file is read from when none is named: the
// first numeric column that is neither the time column nor one that counts
// along the rows (an index 0, 1, 2 ..., as a table saved with its row labels
// starts, or times in even steps), judged on the first rows of data.
#ifndef VESK4_FRONTEND_READERS_VALUE_COLUMN_HPP
#define VESK4_FRONTEND_READERS_VALUE_COLUMN_HPP

#include <cstddef>
#include <string>
#include <vector>

namespace vesk4 {
namespace frontend {
namespace readers {

/// Rows of data looked at to choose the column.
constexpr std::size_t value_column_rows = 8;

struct value_column {
    std::size_t index = 0;  ///< 0-based
    /// "" when the choice is plain; else a note naming the column chosen and
    /// those passed over, for a warning ("the values are read from column 3
    /// (value); column 1 (unnamed) counts the rows, column 2 (YEAR) is the
    /// time column; give --re to read another").
    std::string note;
};

/// The column for a file's header (empty when it has none) and its first
/// rows of data (fields as text); `time` is the time column (none:
/// static_cast<std::size_t>(-1)); `re_option` names the option in the note.
value_column choose_value_column(const std::vector<std::string>& header,
                                 const std::vector<std::vector<std::string>>& rows, std::size_t time,
                                 const std::string& re_option);

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4

#endif
