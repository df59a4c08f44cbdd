// The cores of the lengths a process transforms, kept (core.hpp).  Up to
// `kept_cores` lengths and `kept_bytes` of tables; the least recently used
// goes first.  A core in use lives on with its plans when dropped.
#include <cstdint>
#include <list>
#include <mutex>

#include "vesk/dft/core.hpp"

namespace vesk4 {
namespace detail {

namespace {

constexpr std::size_t kept_cores = 32;
constexpr std::size_t kept_bytes = std::size_t(256) << 20;

template <class R>
struct core_cache {
    std::mutex lock;
    std::list<std::shared_ptr<const dft_core<R>>> recent;  // most recent first
    std::size_t bytes = 0;

    std::shared_ptr<const dft_core<R>> find(std::size_t n)
    {
        for (auto it = recent.begin(); it != recent.end(); ++it)
            if ((*it)->n == n) {
                recent.splice(recent.begin(), recent, it);
                return recent.front();
            }
        return nullptr;
    }

    void keep(const std::shared_ptr<const dft_core<R>>& core)
    {
        if (find(core->n)) return;  // made meanwhile by another thread
        recent.push_front(core);
        bytes += core->bytes();
        while (recent.size() > 1 && (recent.size() > kept_cores || bytes > kept_bytes)) {
            bytes -= recent.back()->bytes();
            recent.pop_back();
        }
    }

    void clear()
    {
        recent.clear();
        bytes = 0;
    }
};

template <class R>
core_cache<R>& cache_of()
{
    static core_cache<R>* const cache = new core_cache<R>;  // lives past static destruction
    return *cache;
}

}  // namespace

template <class R>
std::shared_ptr<const dft_core<R>> shared_dft_core(std::size_t n)
{
    core_cache<R>& cache = cache_of<R>();
    {
        std::lock_guard<std::mutex> hold(cache.lock);
        if (auto found = cache.find(n)) return found;
    }
    // Made outside the lock: another length's plan need not wait for this one.
    auto made = std::make_shared<const dft_core<R>>(n);
    std::lock_guard<std::mutex> hold(cache.lock);
    if (auto found = cache.find(n)) return found;
    cache.keep(made);
    return made;
}

void clear_dft_cores()
{
    {
        std::lock_guard<std::mutex> hold(cache_of<double>().lock);
        cache_of<double>().clear();
    }
    std::lock_guard<std::mutex> hold(cache_of<long double>().lock);
    cache_of<long double>().clear();
}

template std::shared_ptr<const dft_core<double>> shared_dft_core<double>(std::size_t);
template std::shared_ptr<const dft_core<long double>> shared_dft_core<long double>(std::size_t);

}  // namespace detail
}  // namespace vesk4
