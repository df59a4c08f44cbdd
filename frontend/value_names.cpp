// Names of the mode values; their order per mode is read from
// constructor_values() itself, so it is stated once, in mode.cpp.
#include "frontend/value_names.hpp"

#include <cstddef>

namespace vesk4 {
namespace frontend {

namespace {

struct named_field {
    const char* name;
    double mode_values::*field;
};

constexpr named_field fields[] = {{"inner", &mode_values::inner},
                                  {"outer", &mode_values::outer},
                                  {"gauss", &mode_values::gauss},
                                  {"freq", &mode_values::freq},
                                  {"sigma", &mode_values::sigma}};

}  // namespace

const std::vector<std::string>& all_value_names()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const named_field& f : fields) all.emplace_back(f.name);
        return all;
    }();
    return names;
}

std::vector<std::string> value_names(const mode_choice& mode)
{
    // Each field marked with its own number, 1 ... 5: the constructor's
    // values then say which field goes where.
    mode_values marked;
    std::size_t mark = 0;
    for (const named_field& f : fields) marked.*f.field = static_cast<double>(++mark);
    std::vector<std::string> names;
    for (double value : constructor_values(mode, marked))
        for (const named_field& f : fields)
            if (marked.*f.field == value) names.emplace_back(f.name);
    return names;
}

bool set_value(mode_values& values, const std::string& name, double value)
{
    for (const named_field& f : fields)
        if (name == f.name) {
            values.*f.field = value;
            return true;
        }
    return false;
}

}  // namespace frontend
}  // namespace vesk4
