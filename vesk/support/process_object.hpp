// One object of a type for the whole process: made at first use in static
// storage and never destroyed (a call during static destruction still finds
// it), its lock held across fork() so that the child's copy is consistent.
// T provides lock_for_fork() and unlock_after_fork(); in the child, a fresh T
// takes the place of the parent's (remade_in_child) or the copy mends itself
// with renew_after_fork().
#ifndef VESK4_SUPPORT_PROCESS_OBJECT_HPP
#define VESK4_SUPPORT_PROCESS_OBJECT_HPP

#include <pthread.h>

#include <mutex>
#include <new>

namespace vesk4 {
namespace detail {

enum class in_child { remade, renewed };

template <class T, in_child child>
class process_object {
public:
    static T& get()
    {
        std::call_once(made_, [] {
            current_ = new (storage_) T;
            pthread_atfork([] { current_->lock_for_fork(); }, [] { current_->unlock_after_fork(); },
                           [] {
                               if constexpr (child == in_child::remade)
                                   current_ = new (storage_) T;
                               else
                                   current_->renew_after_fork();
                           });
        });
        return *current_;
    }

private:
    alignas(T) static inline unsigned char storage_[sizeof(T)];
    static inline T* current_ = nullptr;
    static inline std::once_flag made_;
};

}  // namespace detail
}  // namespace vesk4

#endif
