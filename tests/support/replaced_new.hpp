// The global operator new and delete of a test executable, replaced by blocks
// that carry a small header, with hooks through which the test fails chosen
// allocations and counts what is made and released.  Include it in exactly
// one source of an executable.
#ifndef VESK4_TESTS_REPLACED_NEW_HPP
#define VESK4_TESTS_REPLACED_NEW_HPP

#include <cstddef>
#include <cstdlib>
#include <new>

namespace testref {

// Null hooks do nothing.  Each is called from every thread that allocates.
struct allocation_hooks {
    // Whether the allocation of `size` bytes fails (std::bad_alloc, or null
    // for the nothrow forms); asked before anything is made.
    bool (*fails)(std::size_t size) = nullptr;
    // A block of `size` bytes was made; true marks it, so that its release
    // is reported to `released`.
    bool (*made)(std::size_t size) = nullptr;
    void (*released)(std::size_t size) = nullptr;
};

inline allocation_hooks& hooks()
{
    static allocation_hooks h;
    return h;
}

namespace replaced {

// Every block starts with this header, right below the caller's pointer.
struct header {
    std::size_t offset;  // from the start of the block to the caller's pointer
    std::size_t size;
    bool marked;
};

inline void* allocate(std::size_t size, std::size_t align, bool may_throw)
{
    const allocation_hooks& h = hooks();
    if (h.fails && h.fails(size)) {
        if (may_throw) throw std::bad_alloc();
        return nullptr;
    }
    if (align < alignof(std::max_align_t)) align = alignof(std::max_align_t);
    const std::size_t offset = (sizeof(header) + align - 1) / align * align;
    void* block = nullptr;
    if (posix_memalign(&block, align, offset + (size ? size : 1)) != 0) {
        if (may_throw) throw std::bad_alloc();
        return nullptr;
    }
    char* user = static_cast<char*>(block) + offset;
    const bool marked = h.made && h.made(size);
    *reinterpret_cast<header*>(user - sizeof(header)) = {offset, size, marked};
    return user;
}

inline void release(void* p) noexcept
{
    if (!p) return;
    char* user = static_cast<char*>(p);
    const header h = *reinterpret_cast<header*>(user - sizeof(header));
    if (h.marked && hooks().released) hooks().released(h.size);
    std::free(user - h.offset);
}

}  // namespace replaced
}  // namespace testref

void* operator new(std::size_t n) { return testref::replaced::allocate(n, 0, true); }
void* operator new[](std::size_t n) { return testref::replaced::allocate(n, 0, true); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return testref::replaced::allocate(n, 0, false);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return testref::replaced::allocate(n, 0, false);
}
void* operator new(std::size_t n, std::align_val_t a)
{
    return testref::replaced::allocate(n, std::size_t(a), true);
}
void* operator new[](std::size_t n, std::align_val_t a)
{
    return testref::replaced::allocate(n, std::size_t(a), true);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return testref::replaced::allocate(n, std::size_t(a), false);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return testref::replaced::allocate(n, std::size_t(a), false);
}
void operator delete(void* p) noexcept { testref::replaced::release(p); }
void operator delete[](void* p) noexcept { testref::replaced::release(p); }
void operator delete(void* p, std::size_t) noexcept { testref::replaced::release(p); }
void operator delete[](void* p, std::size_t) noexcept { testref::replaced::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { testref::replaced::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { testref::replaced::release(p); }
void operator delete(void* p, std::align_val_t) noexcept { testref::replaced::release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { testref::replaced::release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { testref::replaced::release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { testref::replaced::release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    testref::replaced::release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    testref::replaced::release(p);
}

#endif
