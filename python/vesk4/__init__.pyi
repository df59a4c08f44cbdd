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
    re: numpy.ndarray
    im: numpy.ndarray
    out_re: numpy.ndarray
    out_im: numpy.ndarray
    nfft: int
    pad_factor: float
    rms: float
    raw: bool
    mode: str
    element: str
    real_input: bool
    def __init__(self, re: numpy.ndarray, im: numpy.ndarray, out_re: numpy.ndarray,
                 out_im: numpy.ndarray, nfft: int, pad_factor: float, rms: float, raw: bool,
                 mode: str, element: str, real_input: bool = False) -> None: ...
    @property
    def transform(self) -> numpy.ndarray: ...
    @property
    def spectrum(self) -> numpy.ndarray: ...
    def magnitude(self) -> npt.NDArray[numpy.float64]: ...
    def freqs(self, d: float = 1.0) -> npt.NDArray[numpy.float64]: ...
    @property
    def onesided_spectrum(self) -> numpy.ndarray: ...
    def rfreqs(self, d: float = 1.0) -> npt.NDArray[numpy.float64]: ...
    def peaks(self, k: Optional[int] = None, d: float = 1.0) -> numpy.ndarray: ...
    def plot(self, ax: Optional[Any] = None, db: bool = True, d: float = 1.0,
             logx: bool = False, onesided: Optional[bool] = None,
             peaks: Optional[int] = None) -> Any: ...

def analyze(x: Samples, y: Optional[Samples] = None, p: Optional[int] = None,
            mode: str = "F0 raw", *values: float) -> Result: ...
def analyze_many(signals: Iterable[Signal], p: Optional[int] = None, mode: str = "F0 raw",
                 *values: float, workers: Optional[int] = None) -> List[Result]: ...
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
                 delimiter: Optional[str] = None, dtype: Optional[Any] = None) -> Result: ...
def window(mode: str, n: int, *values: float) -> npt.NDArray[numpy.float64]: ...
def periodogram(x: Samples, fs: float = 1.0, mode: str = "F0", *values: float,
                p: Optional[int] = None, detrend: Any = "constant",
                return_onesided: bool = True, scaling: str = "density",
                axis: int = -1) -> Tuple[numpy.ndarray, numpy.ndarray]: ...
def find_peaks(f: Samples, P: Samples, k: Optional[int] = None) -> numpy.ndarray: ...
def spectrogram(x: Samples, fs: float = 1.0, mode: str = "F0", *values: float,
                nperseg: int = 256, noverlap: Optional[int] = None, p: Optional[int] = None,
                detrend: Union[str, bool] = "constant", return_onesided: bool = True,
                scaling: str = "density") -> Tuple[numpy.ndarray, numpy.ndarray, numpy.ndarray]: ...
def welch(x: Samples, fs: float = 1.0, mode: str = "F0", *values: float,
          nperseg: int = 256, noverlap: Optional[int] = None, p: Optional[int] = None,
          detrend: Union[str, bool] = "constant", return_onesided: bool = True,
          scaling: str = "density") -> Tuple[numpy.ndarray, numpy.ndarray]: ...
