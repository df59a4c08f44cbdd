"""The library's four element types as numpy holds them: one table of each
type's dtype, its name as typed and stored ("long-double") and the identifier
of the extension's functions ("long_double"), the names from the extension
(frontend/spectra/elements.hpp)."""
import numpy

from . import _vesk4

# In the extension's order: real, extended, complex, complex_extended.
_DTYPES = (numpy.dtype(numpy.float64), numpy.dtype(numpy.longdouble), numpy.dtype(numpy.complex128),
           numpy.dtype(numpy.clongdouble))

NAME_OF_DTYPE = {dtype: name for dtype, (name, _) in zip(_DTYPES, _vesk4.element_names)}
IDENTIFIER_OF_DTYPE = {dtype: identifier for dtype, (_, identifier) in zip(_DTYPES, _vesk4.element_names)}
DTYPE_OF_NAME = {name: dtype for dtype, name in NAME_OF_DTYPE.items()}
