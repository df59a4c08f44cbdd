// numpy's files: an .npy array, or the arrays of an .npz archive chosen by
// name (by default "x" for the real parts and "y", when present, for the
// imaginary parts, as numpy.savez(path, x=..., y=...) writes them).  Every
// number type numpy stores is read (integers, bool, float16 to float128,
// complex), either byte order, converted to the part type as numpy's astype
// converts it; a complex array gives both parts.  Only the block of the
// request is read.
#ifndef VESK4_FRONTEND_READERS_ARRAY_READER_HPP
#define VESK4_FRONTEND_READERS_ARRAY_READER_HPP

#include <memory>
#include <string>

#include "frontend/readers/request.hpp"
#include "frontend/readers/samples.hpp"
#include "frontend/readers/source.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

class array_file {
public:
    /// The arrays of an .npy file (archive false) or an .npz archive that
    /// the request reads; their headers are read and checked here.
    static std::unique_ptr<array_file> open(byte_source& source, bool archive, const std::string& name,
                                            const read_request& q);
    ~array_file();

    /// Samples in the chosen arrays.
    long long length() const;
    /// Whether the values are stored as long double (float128, complex256).
    bool extended() const;
    /// Whether the real parts are complex and imaginary parts are named too,
    /// so that the samples are complex elements.
    bool complex_elements() const;

    template <class R>
    samples<R> read(const std::string& name, const read_request& q);

    struct array;

private:
    array_file() = default;
    struct archive;
    std::unique_ptr<archive> zip_;
    std::vector<std::unique_ptr<array>> re_, im_;  // one or two each
    byte_source* source_ = nullptr;
};

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4

#endif
