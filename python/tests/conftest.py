"""Settings of the module's tests: matplotlib without a display."""

import os

os.environ.setdefault("MPLBACKEND", "Agg")
