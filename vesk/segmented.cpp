// placeholder until the segmented transforms land
#include <stdexcept>
#include "vesk/vesk.hpp"
namespace vesk4 {
template <class T> void vesk<T>::fc(double, double) { throw std::logic_error("segmented: not built yet"); }
template <class T> void vesk<T>::fx(double, double) { throw std::logic_error("segmented: not built yet"); }
template <class T> void vesk<T>::fe(double, double) { throw std::logic_error("segmented: not built yet"); }
template <class T> void vesk<T>::fw(double, double) { throw std::logic_error("segmented: not built yet"); }
template class vesk<double>;
template class vesk<long double>;
template class vesk<duon4::duon<double>>;
template class vesk<duon4::duon<long double>>;
}
