# Type stubs of the package vesk4, for editors and type checkers.
from os import PathLike
from typing import Any, Iterable, List, NamedTuple, Optional, Tuple, Union

import numpy
import numpy.typing as npt

__version__: str
TAGS: Tuple[str, ...]

Samples = npt.ArrayLike
Signal = Union[Samples, Tuple[Samples, Samples]]
Path = Union[str, "PathLike[str]"]

class Result:
    @property
    def re(self) -> numpy.ndarray: ...
    @property
    def im(self) -> numpy.ndarray: ...
    @property
    def out_re(self) -> numpy.ndarray: ...
    @property
    def out_im(self) -> numpy.ndarray: ...
    @property
    def nfft(self) -> int: ...
    @property
    def pad_factor(self) -> float: ...
    @property
    def rms(self) -> Union[float, npt.NDArray[numpy.float64]]: ...
    @property
    def raw(self) -> bool: ...
    @property
    def mode(self) -> str: ...
    @property
    def element(self) -> str: ...
    @property
    def shape(self) -> Tuple[int, ...]: ...
    def __init__(self, re: numpy.ndarray, im: numpy.ndarray, out_re: numpy.ndarray,
                 out_im: numpy.ndarray, nfft: int, pad_factor: float,
                 rms: Union[float, numpy.ndarray], raw: bool, mode: str, element: str) -> None: ...
    @property
    def transform(self) -> numpy.ndarray: ...
    @property
    def spectrum(self) -> numpy.ndarray: ...
    def magnitude(self) -> npt.NDArray[numpy.float64]: ...
    def freqs(self, d: float = 1.0) -> npt.NDArray[numpy.float64]: ...
    def plot(self, ax: Optional[Any] = None, db: bool = True, d: float = 1.0) -> Any: ...
    def _repr_png_(self) -> Optional[bytes]: ...

def analyze(x: Samples, y: Optional[Samples] = None, p: Optional[int] = None,
            mode: str = "F0 raw", *values: float, inner: Optional[float] = None,
            outer: Optional[float] = None, gauss: Optional[float] = None,
            freq: Optional[float] = None, sigma: Optional[float] = None,
            axis: int = -1) -> Result: ...
def analyze_many(signals: Iterable[Signal], p: Optional[int] = None, mode: str = "F0 raw",
                 *values: float, workers: Optional[int] = None, inner: Optional[float] = None,
                 outer: Optional[float] = None, gauss: Optional[float] = None,
                 freq: Optional[float] = None, sigma: Optional[float] = None) -> List[Result]: ...
class FileSamples(NamedTuple):
    x: numpy.ndarray
    y: Optional[numpy.ndarray]
    d: float
    skipped: int

Column = Union[int, str]
Columns = Union[Column, Tuple[Column, Column]]
Span = Union[float, str]

def read_file(path: Path, *, re: Optional[Columns] = None, im: Optional[Columns] = None,
              time: Optional[Column] = None, rate: Optional[float] = None,
              channel: Optional[Union[int, str]] = None, start: Optional[Span] = None,
              duration: Optional[Span] = None, skip_bad: bool = False,
              delimiter: Optional[str] = None, dtype: Optional[Any] = None) -> FileSamples: ...
def load_samples(path: Path, **options: Any) -> Tuple[numpy.ndarray, Optional[numpy.ndarray]]: ...
def analyze_file(path: Path, p: Optional[int] = None, mode: str = "F0 raw", *values: float,
                 re: Optional[Columns] = None, im: Optional[Columns] = None,
                 time: Optional[Column] = None, rate: Optional[float] = None,
                 channel: Optional[Union[int, str]] = None, start: Optional[Span] = None,
                 duration: Optional[Span] = None, skip_bad: bool = False,
                 delimiter: Optional[str] = None, dtype: Optional[Any] = None,
                 inner: Optional[float] = None, outer: Optional[float] = None,
                 gauss: Optional[float] = None, freq: Optional[float] = None,
                 sigma: Optional[float] = None) -> Result: ...
def set_threads(count: Optional[int]) -> None: ...
def get_threads() -> int: ...
