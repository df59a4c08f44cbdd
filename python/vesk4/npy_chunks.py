"""A numpy ``.npy`` file as a dask array whose chunks are read where the
tasks run: the graph holds only the path and the layout (not a memory map,
which would be pickled with all its data), and each task maps the file and
copies out its chunk."""

import os

import numpy


class NpyFile:
    """The array of a ``.npy`` file, read slice by slice from a fresh memory
    map; pickles as its path and layout.  ``shape``, ``dtype`` and ``ndim``
    as numpy's; indexing returns an in-memory copy."""

    def __init__(self, path):
        self.path = os.path.abspath(os.fspath(path))
        mapped = numpy.load(self.path, mmap_mode="r")
        if not isinstance(mapped, numpy.memmap):
            raise ValueError(f"{self.path}: not a .npy file that can be memory-mapped")
        self.shape, self.dtype = mapped.shape, mapped.dtype
        self.offset = mapped.offset
        self.order = "F" if mapped.flags.f_contiguous and not mapped.flags.c_contiguous else "C"
        del mapped

    def __dask_tokenize__(self):
        status = os.stat(self.path)
        return (self.path, status.st_size, status.st_mtime_ns, self.shape, self.dtype.str, self.offset)

    @property
    def ndim(self):
        """The number of dimensions."""
        return len(self.shape)

    def __getitem__(self, index):
        mapped = numpy.memmap(self.path, dtype=self.dtype, mode="r", offset=self.offset,
                              shape=self.shape, order=self.order)
        try:
            return numpy.array(mapped[index])
        finally:
            del mapped


def read_npy(path, chunks):
    """A lazy dask array of the ``.npy`` file at path, in the given chunks
    (as ``dask.array.from_array`` takes them, e.g. ``2**22`` samples); the
    file must stay where every worker can read it (shared storage on a
    cluster)."""
    import dask.array

    source = NpyFile(path)
    return dask.array.from_array(source, chunks=chunks, meta=numpy.empty((0,) * source.ndim, source.dtype))
