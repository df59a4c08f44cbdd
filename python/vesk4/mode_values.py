"""The mode values by position and by keyword, merged into the order of the
library's constructor.  Which names a mode takes, and in which order, comes
from the front ends' shared code (``frontend/spectra/value_names``), never from here."""

import functools
import numbers

from . import _vesk4

#: Every keyword of a mode value, as analyze() takes them.
NAMES = tuple(_vesk4.all_value_names())


def _number(name, value):
    """value as a float; TypeError for text, complex numbers and non-numbers."""
    complex_number = isinstance(value, numbers.Complex) and not isinstance(value, numbers.Real)
    if not isinstance(value, (str, bytes)) and not complex_number:
        try:
            return float(value)
        except TypeError:
            pass
    raise TypeError(f"{name} must be a real number, got {type(value).__name__}")


@functools.lru_cache(maxsize=64)
def names_of(mode):
    """The value names of a mode text, asked of the front ends' code once per
    text (a refused text raises, and is not kept)."""
    return tuple(_vesk4.value_names(mode))


def ordered(mode, values, keywords):
    """The values of ``mode`` in the constructor's order, from the positional
    ``values`` and the ``keywords`` (a dict of name: value, None for not
    given); missing ones count as 0.  TypeError for more positional values
    than the mode takes, a keyword it does not take, or a value given both
    by position and by keyword; ValueError for a mode text that is refused."""
    names = names_of(mode)
    if not values and not any(v is not None for v in keywords.values()):
        return [0.0] * len(names)
    taken = ", ".join(names)
    if len(values) > len(names):
        raise TypeError(f"mode \"{_vesk4.printable(mode)}\" takes at most {len(names)} values "
                        f"({taken}), got {len(values)}")
    merged = [_number(names[i], v) for i, v in enumerate(values)]
    merged += [0.0] * (len(names) - len(merged))
    for name, value in keywords.items():
        if value is None:
            continue
        if name not in names:
            raise TypeError(f"mode \"{_vesk4.printable(mode)}\" takes the keywords {taken}; "
                            f"{name}= is not one of them")
        at = names.index(name)
        if at < len(values):
            raise TypeError(f"{name} given both by position (value {at + 1} of mode "
                            f"\"{_vesk4.printable(mode)}\") and by keyword")
        merged[at] = _number(name, value)
    return merged
