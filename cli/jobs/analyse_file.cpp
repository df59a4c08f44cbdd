// One job of a run (analyse_file.hpp).
#include "cli/jobs/analyse_file.hpp"

#include <new>
#include <stdexcept>

#include "cli/budget/memory_budget.hpp"
#include "cli/input/input.hpp"
#include "cli/input/samples.hpp"
#include "cli/output/table.hpp"
#include "cli/short_time/short_time.hpp"
#include "cli/spectra/spectrum_run.hpp"
#include "frontend/readers/input_file.hpp"

namespace vesk4 {
namespace cli {

namespace {

// Carries one job from its opened input to the spectrum or short-time run and turns the exceptions
// on the way into an exit status. analyse_file() picks the element type at run time and calls the
// matching instance of analyse(), which passes the same budget place, progress and sink on to
// either run.
template <class T>
void analyse(const options& o, const file_job& job, progress& status, table_sink& out)
{
    const std::string name = display_name(job.input);
    // The job's place among the shares of the bound, passed on if it ends first.
    memory_budget::place budget(memory_budget::of_run(o), job.index);
    frontend::readers::input_file input(job.input, input_request(o));
    // Checked only after opening, because the kind of input is known from its figures. The name is
    // put in here, since the handler for usage_error prints the text as it is.
    if (input.figures().kind == frontend::readers::input_kind::audio && o.time_unit != "s")
        throw usage_error(name + ": --time-unit " + o.time_unit + ": an audio file's rate counts samples per second");
    if (o.short_time) {
        // Frames of real parts (complex element types are refused with the options).
        if constexpr (!is_complex_v<T>) run_short_time<T>(o, job, name, input, budget, status, out);
        return;
    }
    run_spectrum<T>(o, job, name, input, budget, status, out);
}

}  // namespace

// Batch workers call this on their own threads, where an escaping exception would end the whole
// program; a failed job has to come back as a number instead.
int analyse_file(const options& o, const file_job& job, progress& status, table_sink& out)
{
    try {
        switch (o.type) {
        case frontend::element::real: analyse<double>(o, job, status, out); break;
        case frontend::element::extended: analyse<long double>(o, job, status, out); break;
        case frontend::element::complex: analyse<duon4::duon<double>>(o, job, status, out); break;
        case frontend::element::complex_extended: analyse<duon4::duon<long double>>(o, job, status, out); break;
        }
        return 0;
    } catch (const usage_error& e) {
        status.message(e.what());
        return 2;
    } catch (const data_error& e) {
        status.message(e.what());
        return 1;
    } catch (const std::bad_alloc&) {
        // This handler must stay ahead of the one for std::exception, the base of bad_alloc, which
        // would otherwise catch it and print the library's text.
        status.message(display_name(job.input) + ": out of memory");
        return 1;
    } catch (const std::exception& e) {
        status.message(display_name(job.input) + ": " + e.what());
        return 1;
    }
}

}  // namespace cli
}  // namespace vesk4
