// pthread_create of the executable: the libraries bind to it (the link
// exports this one symbol) and it passes every call on to the C library's,
// retrying a refused one only inside a patient_thread_starts scope.
#include "cli/plots/thread_retry.hpp"

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <thread>

namespace {

thread_local bool patient = false;

using create_function = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

create_function system_create()
{
    static const create_function next = reinterpret_cast<create_function>(dlsym(RTLD_NEXT, "pthread_create"));
    return next;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument)
{
    const create_function create = system_create();
    if (!create) return EAGAIN;
    int result = create(thread, attributes, start, argument);
    // Up to about two seconds, in waits from 1 ms growing to 50 ms.
    long waited_ms = 0;
    for (long wait_ms = 1; result == EAGAIN && patient && waited_ms < 2000; wait_ms = std::min(2 * wait_ms, 50L)) {
        const timespec pause{0, wait_ms * 1000000L};
        nanosleep(&pause, nullptr);
        waited_ms += wait_ms;
        result = create(thread, attributes, start, argument);
    }
    return result;
}

namespace vesk4 {
namespace cli {

patient_thread_starts::patient_thread_starts() : was(patient) { patient = true; }
patient_thread_starts::~patient_thread_starts() { patient = was; }

bool thread_can_start(std::string& reason)
{
    try {
        std::thread([] {}).join();
        return true;
    } catch (const std::system_error& e) {
        reason = std::strerror(e.code().value());
        return false;
    }
}

}  // namespace cli
}  // namespace vesk4
