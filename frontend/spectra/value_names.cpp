// Names of the mode values; which a mode takes, and in which order, is the
// library's reading of the mode text (vesk4::describe_mode, its roles).
#include "frontend/spectra/value_names.hpp"

namespace vesk4 {
namespace frontend {

namespace {

struct named_field {
    const char* name;
    vesk4::value_role role;
    double mode_values::*field;
};

constexpr named_field fields[] = {
    {"inner", vesk4::value_role::inner_width, &mode_values::inner},
    {"outer", vesk4::value_role::outer_width, &mode_values::outer},
    {"gauss", vesk4::value_role::gauss_width, &mode_values::gauss},
    {"freq", vesk4::value_role::freq, &mode_values::freq},
    {"sigma", vesk4::value_role::sigma, &mode_values::sigma}};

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
    std::vector<std::string> names;
    for (vesk4::value_role role : mode.reading.roles)
        for (const named_field& f : fields)
            if (f.role == role) names.emplace_back(f.name);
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
