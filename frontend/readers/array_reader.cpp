// numpy's .npy and .npz files (see array_reader.hpp); archives through libzip.
#include "frontend/readers/array_reader.hpp"
#include "frontend/readers/npy_header.hpp"

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "frontend/text/numbers.hpp"
#include "frontend/text/printable.hpp"

namespace vesk4 {
namespace frontend {
namespace readers {

// What open() learns of one array from its header and sizes; read() takes the element type and the
// data's offset from here without parsing the header again.
struct array_file::array {
    std::string label;       // for messages: "file.npy" or "file.npz: x"
    header head;
    std::int64_t member = -1;  // index in the archive, or -1 for an .npy file
    // The most values the stored bytes can give: what is reserved before
    // reading, whatever the header claims.
    std::uint64_t most_values = 0;
};

struct array_file::archive {
    // Owns the handle, null until open_zip() has succeeded. zip_discard() frees it without trying
    // to write anything back. Member streams opened on the handle must be closed before it goes.
    zip_t* zip = nullptr;
    ~archive()
    {
        if (zip) zip_discard(zip);
    }
};

namespace {

// A member of an archive read from its start; closed at the end of scope.
struct member_stream {
    zip_file_t* file = nullptr;
    std::string label;
    member_stream(zip_t* zip, std::int64_t index, const std::string& label) : label(label)
    {
        // If opening fails the constructor throws and the destructor does not run, so zip_fclose()
        // is never given a null file.
        file = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
        if (!file) throw input_error(label + ": cannot read: " + zip_strerror(zip));
    }
    ~member_stream() { zip_fclose(file); }
    std::size_t read(void* to, std::size_t n)
    {
        // zip_fread() may deliver less than asked, so it is called until n bytes are in or the
        // member ends. A result below n therefore means the end was reached; callers compare the
        // counts to find a cut-off member.
        std::size_t done = 0;
        while (done < n) {
            const zip_int64_t got = zip_fread(file, static_cast<char*>(to) + done, n - done);
            if (got < 0) throw input_error(label + ": cannot read: " + zip_file_strerror(file));
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }
};

// The most bytes deflate (the method numpy's savez_compressed uses, and the
// densest that libzip reads) makes of one stored byte.
constexpr std::uint64_t most_expansion = 1032;

// A member's values as its sizes in the archive allow: its header's count is
// refused when the stated size cannot hold it, and the values reserved are
// capped by the compressed size, which the stated size cannot exceed.
std::uint64_t member_values(zip_t* zip, std::int64_t index, const header& h, const std::string& label)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0)
        throw input_error(label + ": cannot read: " + zip_strerror(zip));
    const std::uint64_t size = static_cast<std::uint64_t>(h.type.size);
    // Starts from the largest count whose size in bytes fits 64 bits; each size the archive states
    // can then lower it. The division needs an element size above zero from the header.
    std::uint64_t most = std::numeric_limits<std::uint64_t>::max() / size;
    // libzip flags which fields it filled in, and an absent size is not used. A member of 928
    // bytes with its data at 128 has room for 800 bytes, or 100 eight-byte values; a header
    // promising 101 is refused.
    if (st.valid & ZIP_STAT_SIZE) {
        // The comparison keeps the unsigned difference from wrapping when the member is shorter
        // than its header says.
        const std::uint64_t room = st.size > h.data_offset ? st.size - h.data_offset : 0;
        if (static_cast<std::uint64_t>(h.length) > room / size)
            throw input_error(label + ": cut off: its header promises " + std::to_string(h.length) +
                              " values, the member holds " + std::to_string(room / size));
        most = room / size;
    }
    // For eight-byte values, 1000 compressed bytes allow 1000 * 1032 / 8 = 129000 values, and 1000
    // stored bytes 125. This bound limits what is reserved and refuses nothing; where the product
    // would overflow, it is left out.
    if (st.valid & ZIP_STAT_COMP_SIZE) {
        const bool stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
        const std::uint64_t factor = stored ? 1 : most_expansion;
        if (st.comp_size <= std::numeric_limits<std::uint64_t>::max() / factor)
            most = std::min(most, st.comp_size * factor / size);
    }
    return std::min(most, static_cast<std::uint64_t>(h.length));
}

std::string strip_npy(std::string name)
{
    // "x.npy" becomes "x", while a name that is just ".npy" is kept, so stripping never leaves an
    // empty name.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".npy") == 0) name.resize(name.size() - 4);
    return name;
}

// The .npz archive of the source opened by libzip; throws open_error or
// input_error naming the file as shown.
zip_t* open_zip(byte_source& source, const std::string& shown)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* bytes = nullptr;
    if (source.file) {
        // The stdio source closes the FILE it is given, so it gets one on a duplicated descriptor
        // and source.file stays open for its owner. The two descriptors share one file position.
        const int copy = dup(fileno(source.file));
        std::FILE* own = copy >= 0 ? fdopen(copy, "rb") : nullptr;
        if (!own) {
            if (copy >= 0) close(copy);
            throw open_error(shown + ": cannot read: " + std::strerror(errno), errno);
        }
        bytes = zip_source_filep_create(own, 0, -1, &error);
        // The source takes over the FILE only when it has been created; until then closing it is
        // this function's task.
        if (!bytes) std::fclose(own);
    } else {
        // The final 0 tells libzip not to free the buffer. It reads the bytes in place, so
        // source.memory must stay unchanged for as long as the archive is open.
        bytes = zip_source_buffer_create(source.memory.data(), source.memory.size(), 0, &error);
    }
    zip_t* zip = bytes ? zip_open_from_source(bytes, ZIP_RDONLY, &error) : nullptr;
    if (!zip) {
        // zip_open_from_source() takes ownership only on success, so after a failure the source
        // must be freed here.
        if (bytes) zip_source_free(bytes);
        // Copied into a string before zip_error_fini(), as the text belongs to the error object.
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw input_error(shown + ": not a readable .npz archive: " + why);
    }
    zip_error_fini(&error);
    return zip;
}

}  // namespace

// Checks the request, finds the arrays and reads their headers; the values wait for read(). The
// result keeps a pointer to source, which must outlive it.
std::unique_ptr<array_file> array_file::open(byte_source& source, bool is_archive, const std::string& name,
                                             const read_request& q)
{
    const std::string shown = printable(name);
    if (q.time.given())
        throw request_error(shown + ": numpy files hold no time column; give the rate with " + option_name(q, "rate"));
    if (q.channel) throw request_error(shown + ": " + option_name(q, "channel") + " chooses a channel of an audio file");
    std::unique_ptr<array_file> file(new array_file());
    if (!is_archive) {
        if (!q.re.empty() || !q.im.empty())
            throw request_error(shown + ": an .npy file holds one array; " + option_name(q, "re") + " and " +
                                option_name(q, "im") + " choose arrays of an .npz archive");
        auto a = std::make_unique<array>();
        a->label = shown;
        std::uint64_t at = 0;
        // The header reader asks for bytes in sequence while read_at() takes a position, so the
        // callback carries the position along. Short counts are passed on as they are.
        a->head = read_header([&](void* to, std::size_t n) {
            const std::size_t got = source.read_at(at, to, n);
            at += got;
            return got;
        }, shown);
        file->re_.push_back(std::move(a));
    } else {
        // The archive object exists before the handle is opened, so an exception later in this
        // function still closes it.
        file->zip_ = std::make_unique<archive>();
        file->zip_->zip = open_zip(source, shown);
        zip_t* zip = file->zip_->zip;
        std::vector<std::string> names;
        for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
            const char* member = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
            // An entry without a name is listed as empty and not skipped, so that a position in
            // names stays the entry's index in the archive.
            names.push_back(strip_npy(member ? member : ""));
        }
        std::string listed;
        for (const std::string& n : names) listed += (listed.empty() ? "" : ", ") + printable(n);
        auto find = [&](const char* key, const column_ref& ref) -> std::int64_t {
            // The ".npy" ending is dropped on both sides, so "x" and "x.npy" find the same array.
            // Of equal names the first is taken.
            const std::string wanted = strip_npy(ref.text);
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == wanted) return static_cast<std::int64_t>(i);
            // Numbers count from 1 and are tried after the names, so an array called "2" wins over
            // the second array. The whole text must be digits: "2a" is refused, as is 0 or a
            // number past the last entry.
            std::size_t number = 0;
            const auto r = std::from_chars(ref.text.data(), ref.text.data() + ref.text.size(), number);
            if (r.ec == std::errc() && r.ptr == ref.text.data() + ref.text.size() && number >= 1 &&
                number <= names.size())
                return static_cast<std::int64_t>(number - 1);
            throw input_error(shown + ": " + option_name(q, key) + (q.python_names ? "" : " ") + printable(ref.text) +
                              ": no array of that name (arrays: " + listed + ")");
        };
        std::vector<std::int64_t> re, im;
        for (const column_ref& r : q.re) re.push_back(find("re", r));
        for (const column_ref& r : q.im) im.push_back(find("im", r));
        // With no real array named, "x" is taken, and "y" as its imaginary part unless one was
        // named; failing "x", a lone array will do. When the request names the real part alone,
        // "y" is not picked up.
        if (q.re.empty()) {
            const auto x = std::find(names.begin(), names.end(), "x");
            if (x != names.end()) {
                re.push_back(x - names.begin());
                const auto y = std::find(names.begin(), names.end(), "y");
                if (q.im.empty() && y != names.end()) im.push_back(y - names.begin());
            } else if (names.size() == 1) {
                re.push_back(0);
            } else {
                throw request_error(shown + ": name the array of samples with " + option_name(q, "re") +
                                    " (arrays: " + listed + ")");
            }
        }
        for (auto* list : {&re, &im})
            for (std::int64_t index : *list) {
                auto a = std::make_unique<array>();
                a->label = shown + ": " + printable(names[static_cast<std::size_t>(index)]);
                a->member = index;
                // This stream serves the header and closes at the end of the pass; read() opens
                // the member anew. An array chosen twice thus gets two independent entries.
                member_stream in(zip, index, a->label);
                a->head = read_header([&](void* to, std::size_t n) { return in.read(to, n); }, a->label);
                a->most_values = member_values(zip, index, a->head, a->label);
                (list == &re ? file->re_ : file->im_).push_back(std::move(a));
            }
    }
    for (const auto& a : file->re_)
        if (!file->re_.empty() && a->head.length != file->re_[0]->head.length)
            throw input_error(shown + ": the arrays differ in length");
    // re_ holds at least one array here: the .npy branch adds one, and the archive branch throws
    // when it finds none. length() and read() count on this and on the equal lengths.
    for (const auto& a : file->im_)
        if (a->head.length != file->re_[0]->head.length)
            throw input_error(a->label + " holds " + std::to_string(a->head.length) + " samples and " +
                              file->re_[0]->label + " " + std::to_string(file->re_[0]->head.length));
    if (!is_archive) {
        const header& h = file->re_[0]->head;
        // A file of 1128 bytes with its data at 128 has room for 250 four-byte values; a header
        // promising more is refused before anything is reserved. Having passed, the header's own
        // count can serve as most_values.
        const std::uint64_t room = source.size > h.data_offset ? source.size - h.data_offset : 0;
        if (static_cast<std::uint64_t>(h.length) > room / static_cast<std::uint64_t>(h.type.size))
            throw input_error(shown + ": cut off: its header promises " + std::to_string(h.length) +
                              " values, the file holds " + std::to_string(room / h.type.size));
        file->re_[0]->most_values = static_cast<std::uint64_t>(h.length);
    }
    file->source_ = &source;
    return file;
}

array_file::~array_file() = default;

long long array_file::length() const { return re_[0]->head.length; }

// True when a chosen array has 16-byte floats or complex pairs of them, which reading as double
// could round.
bool array_file::extended() const
{
    for (const auto* list : {&re_, &im_})
        for (const auto& a : *list)
            if ((a->head.type.kind == 'f' && a->head.type.size == 16) ||
                (a->head.type.kind == 'c' && a->head.type.size == 32))
                return true;
    return false;
}

bool array_file::complex_elements() const
{
    // Two arrays for the real part, or a complex one beside an imaginary part, need complex
    // elements. A lone complex array does not: read() splits it into ordinary real and imaginary
    // parts.
    return re_.size() == 2 || (re_[0]->head.type.kind == 'c' && !im_.empty());
}

template <class R>
samples<R> array_file::read(const std::string& name, const read_request& q)
{
    const std::string shown = printable(name);
    const double rate = q.rate ? *q.rate : 0.0;
    const long long total = length();
    if (total == 0) throw input_error(shown + ": no numeric data (the array is empty)");
    const window w = resolve_window(q, rate);
    check_window_start(q, w, total, rate, name);
    // A negative count means up to the end. Of 1000 values, a window at 900 asking for 500 gets
    // the remaining 100.
    const long long count = w.count < 0 ? total - w.first : std::min(w.count, total - w.first);
    check_sample_count(name, count);

    samples<R> s;
    // Reads the block of one array into its real (and imaginary) parts.
    auto take = [&](const array& a, std::vector<R>* real, std::vector<R>* imaginary) {
        const number_type& t = a.head.type;
        const bool complex = t.kind == 'c';
        // A complex element is two floats of half its size, the real one first: eight bytes make
        // two of four.
        const int part = complex ? t.size / 2 : t.size;
        if (complex && !imaginary)
            throw request_error(a.label + " holds complex values; with " +
                                (q.complex_elements ? "two arrays for the parts, each must be real"
                                                    : "imaginary parts named too, read them as complex elements"));
        // Reserved as far as the stored bytes reach; beyond that the parts grow as values arrive.
        const std::size_t reserved = static_cast<std::size_t>(std::min<std::uint64_t>(
            static_cast<std::uint64_t>(count), a.most_values > static_cast<std::uint64_t>(w.first)
                                                   ? a.most_values - static_cast<std::uint64_t>(w.first) : 0));
        real->reserve(reserved);
        if (complex) imaginary->reserve(reserved);
        std::unique_ptr<member_stream> member;
        // With data at 128, eight-byte elements and a window starting at 1000, reading begins at
        // byte 8128, counted from the start of the file or the member.
        std::uint64_t at = a.head.data_offset + static_cast<std::uint64_t>(w.first) * t.size;
        if (a.member >= 0) {
            member = std::make_unique<member_stream>(zip_->zip, a.member, a.label);
            // Compressed data is decoded from its start, so the header and the values before the
            // window are read and dropped, 64 KiB at a time. A late window in a large member costs
            // that decoding.
            std::vector<char> skip(1 << 16);
            for (std::uint64_t left = at; left > 0;) {
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, skip.size()));
                if (member->read(skip.data(), n) != n) throw input_error(a.label + ": cut off");
                left -= n;
            }
        }
        // Room for 8192 values of any element size, 128 KiB for 16-byte ones. A count of 20000 is
        // read as 8192, 8192 and 3616.
        std::vector<unsigned char> block(static_cast<std::size_t>(t.size) << 13);
        for (long long done = 0; done < count;) {
            const std::size_t values = static_cast<std::size_t>(std::min<long long>(count - done, 1 << 13));
            const std::size_t bytes = values * static_cast<std::size_t>(t.size);
            // A member stream keeps its own position; at steers just the reads from a plain file.
            const std::size_t got = member ? member->read(block.data(), bytes) : source_->read_at(at, block.data(), bytes);
            // Tested before the count, since a failed read also comes back short and would be
            // reported as a cut-off file.
            if (source_->fault) throw open_error(shown + ": cannot read: " + std::strerror(source_->fault), source_->fault);
            if (got != bytes) throw input_error(a.label + ": cut off");
            at += bytes;
            for (std::size_t j = 0; j < values; ++j) {
                const unsigned char* p = &block[j * static_cast<std::size_t>(t.size)];
                // Each half of a complex element is decoded as a float by itself, because byte
                // order applies to the parts and not to the pair.
                const R parts[2] = {real_value<R>(p, complex ? 'f' : t.kind, part, t.swap),
                                    complex ? real_value<R>(p + part, 'f', part, t.swap) : R(0)};
                // The reported element number counts from 0 at the start of the array, not of the
                // window.
                for (int k = 0; k < (complex ? 2 : 1); ++k)
                    if (!std::isfinite(parts[k]))
                        throw input_error(a.label + ": element " + std::to_string(w.first + done + j) + ": " +
                                          (complex ? (k ? "imaginary part " : "real part ") : "value ") +
                                          number_text(static_cast<double>(parts[k])) + " is not finite");
                real->push_back(parts[0]);
                if (complex) imaginary->push_back(parts[1]);
            }
            done += static_cast<long long>(values);
        }
    };
    if (!q.complex_elements) {
        if (re_.size() > 1)
            throw request_error(shown + ": two arrays for the real parts need a complex element type");
        const bool complex_x = re_[0]->head.type.kind == 'c';
        // A complex array fills both parts when no imaginary array was chosen. Otherwise the null
        // pointer makes take() refuse it, as im[0] would be filled twice.
        take(*re_[0], &s.re[0], complex_x && im_.empty() ? &s.im[0] : nullptr);
        if (!im_.empty()) take(*im_[0], &s.im[0], nullptr);
    } else {
        // Two arrays give the two parts of the elements and must each be real. A single complex
        // array is split over both; a single real one leaves re[1] empty rather than filled with
        // zeros.
        if (re_.size() == 2) take(*re_[0], &s.re[0], nullptr), take(*re_[1], &s.re[1], nullptr);
        else take(*re_[0], &s.re[0], &s.re[1]);
        if (im_.size() == 2) take(*im_[0], &s.im[0], nullptr), take(*im_[1], &s.im[1], nullptr);
        else if (im_.size() == 1) take(*im_[0], &s.im[0], &s.im[1]);
    }
    s.count = static_cast<std::size_t>(count);
    s.first = w.first;
    // Without a rate the interval keeps the value samples starts with.
    if (q.rate) s.interval = 1.0 / *q.rate;
    return s;
}

template samples<double> array_file::read<double>(const std::string&, const read_request&);
template samples<long double> array_file::read<long double>(const std::string&, const read_request&);

}  // namespace readers
}  // namespace frontend
}  // namespace vesk4
