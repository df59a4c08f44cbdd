"""The segmented modes refused before they start, with the largest sigma that
fits and nothing printed on standard output."""

import numpy
import pytest

import vesk4


@pytest.mark.parametrize("sigma,text", [
    (8820.0, "sigma = 8820 samples makes segments longer than 2^30 entries: the largest sigma "
             "that fits is 905.09 samples (or a smaller exponent p"),
    (264600.0, "sigma = 264600 samples exceeds the signal's 220500 samples: the largest sigma "
               "that fits is 905.09 samples"),
])
def test_sigma_refusals_name_the_largest_sigma(capfd, sigma, text):
    x = numpy.zeros(220500)
    with pytest.raises(RuntimeError) as raised:
        vesk4.analyze(x, None, None, "FX raw", 0.01, sigma)
    assert text in str(raised.value)
    assert capfd.readouterr().out == ""
