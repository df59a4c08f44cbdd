// Files that vesk writes (tables and plots), written so that nothing is lost:
// an output is never one of the inputs, and it appears under its name only
// complete, through a temporary in the same folder that is flushed to disk
// and then renamed over the name.
#ifndef VESK4_CLI_OUTPUT_FILES_HPP
#define VESK4_CLI_OUTPUT_FILES_HPP

#include <cstdio>
#include <string>
#include <vector>

namespace vesk4 {
namespace cli {

/// One file to be written and the input it is made from.
struct planned_output {
    std::string path;   // as the options give it
    std::string input;  // the input file's path as given ("-" for standard input)
};

/// Throws usage_error, naming both, when an output is one of the inputs:
/// the same path once symbolic links are resolved, or the same file (device
/// and inode) when it exists, a hard link included.  Standard input and, when
/// tables_on_stdout, standard output count as files when they are.
void refuse_outputs_that_are_inputs(const std::vector<planned_output>& outputs,
                                    const std::vector<std::string>& inputs, bool tables_on_stdout);

/// A file being written: a temporary in the destination's folder until
/// commit() renames it over the destination.  Destroyed uncommitted, it
/// removes the temporary and leaves any existing file of that name as it was.
/// Failures throw data_error "<path>: cannot write<what>: <the system's reason>".
class output_file {
public:
    /// what: the words after "cannot write" in messages (" the plot", or "").
    explicit output_file(const std::string& path, const std::string& what = "");
    ~output_file();
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;

    /// Appends bytes.
    void write(const std::string& bytes);
    /// A stdio stream on the temporary for a library that writes through one
    /// and closes it itself; its write failures are kept and reported by
    /// commit().  At most one per file.
    std::FILE* stream();
    /// Flushes to disk and renames the temporary into place.
    void commit();

private:
    [[noreturn]] void fail(int error);

    struct stream_state;
    std::string path_, what_, target_, prefix_;
    std::string temporary_;  // the temporary's name; "" while it is unnamed
    int fd_ = -1;
    stream_state* stream_ = nullptr;
    bool committed_ = false;
};

/// The whole text as the file at path.
void write_file_atomically(const std::string& path, const std::string& text);

}  // namespace cli
}  // namespace vesk4

#endif
