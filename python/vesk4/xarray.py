"""Short-time spectra of xarray DataArrays along a named dimension, with
coordinates: ``spectrogram`` and ``welch`` as ``vesk4.dask`` computes them
(lazy when the data are dask-backed, the in-memory bits either way), the
rate from the dimension's coordinate (checked uniform), ``frequency`` and
``time`` coordinates and the units in attributes."""

import numpy
import xarray

from . import dask as _chunked

__all__ = ["spectrogram", "welch"]


def _rate(array, dim, kwargs):
    """(fs, start, time unit) from the coordinate of dim (seconds for
    datetimes), or from fs in kwargs (default 1.0) without one."""
    if dim not in array.dims:
        raise ValueError(f"dim {dim!r} is not a dimension of the array (it has {array.dims})")
    if dim not in array.coords:
        return float(kwargs.pop("fs", 1.0)), None, "s"
    coord = array.coords[dim].values
    if coord.size < 2:
        raise ValueError(f"the coordinate {dim!r} needs at least two values to give a rate")
    steps = numpy.diff(coord)
    if coord.dtype.kind == "M":
        steps = steps / numpy.timedelta64(1, "ns")
        if not numpy.all(steps == steps[0]):
            raise ValueError(f"the coordinate {dim!r} is not evenly spaced: steps of "
                             f"{steps.min()} to {steps.max()} ns; resample it first")
        spacing, unit = steps[0] * 1e-9, "s"
    else:
        spacing = (float(coord[-1]) - float(coord[0])) / (coord.size - 1)
        if not numpy.allclose(steps, spacing, rtol=1e-6, atol=0):
            raise ValueError(f"the coordinate {dim!r} is not evenly spaced: steps of "
                             f"{steps.min()} to {steps.max()}; resample it first")
        unit = array.coords[dim].attrs.get("units", "s")
    if not spacing > 0:
        raise ValueError(f"the coordinate {dim!r} must increase, got a step of {spacing}")
    fs = 1.0 / spacing
    if "fs" in kwargs and not numpy.isclose(float(kwargs.pop("fs")), fs, rtol=1e-6):
        raise ValueError(f"fs disagrees with the coordinate {dim!r}, whose spacing gives {fs}")
    return fs, coord[0], unit


def _times(start, t):
    if start is None:
        return t
    if numpy.asarray(start).dtype.kind == "M":
        return start + numpy.round(t * 1e9).astype("timedelta64[ns]")
    return start + t


def _units(array, unit, kwargs):
    value = array.attrs.get("units", "1")
    frequency = "Hz" if unit == "s" else f"1/{unit}"
    if kwargs.get("scaling", "density") == "spectrum":
        return frequency, f"{value}**2"
    return frequency, f"({value})**2/{frequency}"


def _dims(array, dim, time):
    dims = [("frequency" if d == dim else d) for d in array.dims]
    return dims + [dim] if time else dims


def _result(array, dim, values, f, times, unit, kwargs):
    frequency_unit, value_unit = _units(array, unit, kwargs)
    coords = {name: c for name, c in array.coords.items() if dim not in c.dims}
    coords["frequency"] = ("frequency", f, {"units": frequency_unit})
    if times is not None:
        coords[dim] = (dim, times, dict(array.coords[dim].attrs) if dim in array.coords else {"units": unit})
    return xarray.DataArray(values, dims=_dims(array, dim, times is not None), coords=coords,
                            name=array.name, attrs={"units": value_unit})


def _data(array):
    data = array.data
    return data, not hasattr(data, "dask")


def spectrogram(array, dim="time", *args, **kwargs):
    """``vesk4.spectrogram`` of a DataArray along ``dim``: a DataArray with
    dims as the input's, ``dim`` replaced by ``frequency`` and moved to the
    end as the frames' times; the other arguments are the in-memory
    function's after ``fs`` (which comes from the coordinate of ``dim``)."""
    fs, start, unit = _rate(array, dim, kwargs)
    data, eager = _data(array)
    kwargs["axis"] = array.get_axis_num(dim)
    f, t, values = _call(_chunked.spectrogram, data, fs, args, kwargs)
    values = values.compute() if eager else values
    return _result(array, dim, values, f, _times(start, t), unit, kwargs)


def welch(array, dim="time", *args, **kwargs):
    """``vesk4.welch`` of a DataArray along ``dim``: a DataArray with dims as
    the input's, ``dim`` replaced by ``frequency``; the other arguments are
    the in-memory function's after ``fs`` (from the coordinate of ``dim``)."""
    fs, start, unit = _rate(array, dim, kwargs)
    data, eager = _data(array)
    kwargs["axis"] = array.get_axis_num(dim)
    f, values = _call(_chunked.welch, data, fs, args, kwargs)
    values = values.compute() if eager else values
    return _result(array, dim, values, f, None, unit, kwargs)


def _call(function, data, fs, args, kwargs):
    return function(data, fs, *args, **kwargs)
