# The fractal terrain model of the relief benchmarks: random phases under
# amplitudes f^-1.6 (a power spectrum f^-3.2), heights 200..2600 m, n x n
# single-precision values, the same for a given n on every run.
import numpy as np


def fractal_model(n):
    rng = np.random.default_rng(20261213)
    fy = np.fft.fftfreq(n).astype(np.float32)[:, None]
    fx = np.fft.rfftfreq(n).astype(np.float32)[None, :]
    amp = np.sqrt(fx * fx + fy * fy)
    amp[0, 0] = 1.0
    amp **= np.float32(-1.6)
    amp[0, 0] = 0.0
    spectrum = amp * np.exp(1j * rng.uniform(0.0, 2.0 * np.pi, amp.shape).astype(np.float32))
    del amp
    h = np.fft.irfft2(spectrum, s=(n, n))
    del spectrum
    lo, hi = h.min(), h.max()
    return (200.0 + 2400.0 * (h - lo) / (hi - lo)).astype(np.float32)
