// A construction worked out from its arguments: the public description and
// what the pipeline needs beside it to follow that description step by step
// (the tag, the kernel of the smoothing, the plan of the segments).  The
// constructor and describe() both start from plan_construction.
#ifndef VESK4_PIPELINE_CONSTRUCTION_HPP
#define VESK4_PIPELINE_CONSTRUCTION_HPP

#include <string>

#include "vesk/describe.hpp"
#include "vesk/finish/smoothing.hpp"
#include "vesk/pipeline/mode.hpp"
#include "vesk/spectra/segment_plan.hpp"

namespace vesk4 {
namespace detail {

struct construction {
    description about;
    tag chosen = tag::none;         // the tag that wins
    tag finish_tag = tag::none;   // the exact tag of the finishing call ("F0" when windowed)
    kernel smoothing_kernel{};    // when about.smooths
    segment_plan segments{};      // when the segments can be formed
};

// The construction vesk<T>(x, y, n, p, mode, par[0] .. par[3]) will run.
template <class T>
construction plan_construction(int n, int p, const std::string& mode, const double (&par)[4]);

}  // namespace detail
}  // namespace vesk4

#endif
