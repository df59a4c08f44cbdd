// Storage of large arrays, in one place: huge-page advice and its threshold.
// Touching a fresh array a small page at a time costs more than filling it,
// so arrays of at least `huge_advice_bytes` ask for huge pages (advice only;
// the system may decline it).
#ifndef VESK4_SUPPORT_LARGE_ARRAY_HPP
#define VESK4_SUPPORT_LARGE_ARRAY_HPP

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "vesk/support/threads.hpp"

namespace vesk4 {
namespace detail {

constexpr std::size_t huge_page_bytes = std::size_t(2) << 20;
constexpr std::size_t huge_advice_bytes = 2 * huge_page_bytes;

// Asks for huge pages behind the whole pages inside [p, p + bytes) when the
// range is large.
inline void advise_huge_pages(void* p, std::size_t bytes)
{
    if (bytes < huge_advice_bytes) return;
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t begin = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Writes one byte into every page of [p, p + bytes), the pages shared among
// the worker threads: the system's work at a page's first touch (clearing
// it) then runs on several threads instead of in the serial loop that fills
// the block.  Only for storage whose contents are written afterwards.
inline void touch_pages(void* p, std::size_t bytes)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    char* const start = static_cast<char*>(p);
    parallel_chunks(bytes / page, huge_page_bytes / page, [&](std::size_t k0, std::size_t k1) {
        for (std::size_t k = k0; k < k1; ++k) start[k * page] = 0;
    });
}

// Alignment of storage below huge_advice_bytes: a cache line.
constexpr std::size_t line_bytes = 64;

// Releases storage by the aligned operator delete of the alignment it was
// made with.
struct free_storage {
    std::size_t alignment = line_bytes;
    void operator()(void* p) const { ::operator delete(p, std::align_val_t(alignment)); }
};

template <class E>
using storage = std::unique_ptr<E[], free_storage>;

// The bytes try_allocate asks for to hold `bytes`: large blocks whole huge pages.
inline std::size_t storage_bytes(std::size_t bytes)
{
    if (bytes < huge_advice_bytes) return bytes > 0 ? bytes : 1;
    return (bytes + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes;
}

// Uninitialised storage for `count` entries of E (trivial types only) from the
// aligned operator new, so that it is counted and faulted like every other
// array; large blocks aligned to a huge page.  Empty when the system refuses it.
template <class E>
storage<E> try_allocate(std::size_t count)
{
    static_assert(std::is_trivially_copyable_v<E>, "raw storage for plain values only");
    const std::size_t bytes = count * sizeof(E);
    const bool huge = bytes >= huge_advice_bytes;
    const std::size_t alignment = huge ? huge_page_bytes : line_bytes;
    const std::size_t whole = storage_bytes(bytes);
    void* const p = ::operator new(whole, std::align_val_t(alignment), std::nothrow);
    if (p && huge) advise_huge_pages(p, whole);
    return storage<E>(static_cast<E*>(p), free_storage{alignment});
}

// The same, throwing std::bad_alloc when refused.
template <class E>
storage<E> allocate(std::size_t count)
{
    storage<E> s = try_allocate<E>(count);
    if (!s) throw std::bad_alloc();
    return s;
}

// new T[count] for arrays that are written in full before they are read.
// Real elements are left unset (the caller's writes are the first touch);
// complex elements are created as zero elements.
template <class T>
T* new_array_to_fill(std::size_t count)
{
    if constexpr (std::is_arithmetic_v<T>) {
        T* array = new T[count];
        advise_huge_pages(array, count * sizeof(T));
        return array;
    } else {
        return new T[count]();
    }
}

}  // namespace detail
}  // namespace vesk4

#endif
