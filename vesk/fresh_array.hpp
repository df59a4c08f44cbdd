// Creation of a large owned array whose every entry the caller writes next.
#ifndef VESK4_FRESH_ARRAY_HPP
#define VESK4_FRESH_ARRAY_HPP

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace vesk4 {
namespace detail {

// Asks for huge pages behind the whole pages inside [p, p + bytes) when the
// range is large: touching a fresh array a small page at a time costs more
// than filling it.  Advice only; the system may decline it.
inline void advise_huge_pages(void* p, std::size_t bytes)
{
    constexpr std::size_t large = std::size_t(4) << 20;
    if (bytes < large) return;
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t begin = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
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
