// The interpreter's main thread, the one that runs signal handlers (interrupt.hpp).
#include "interrupt.hpp"

#include <pythread.h>

namespace vesk4 {
namespace python {

namespace {

unsigned long main_thread = 0;

}  // namespace

void remember_main_thread()
{
    main_thread = py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
}

bool on_main_thread() { return PyThread_get_thread_ident() == main_thread; }

}  // namespace python
}  // namespace vesk4
