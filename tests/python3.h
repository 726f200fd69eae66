// The python3 that runs the tests' reference scripts and GDAL judgements, as
// the first word of a shell command: Debian's own (GDAL's bindings live
// there), or the stand-in the test command names in QUOREL_PYTHON
// (tests/python3_client.py, which runs the script in a process forked from a
// server that has numpy, SciPy and GDAL loaded already).
#pragma once

#define QUOREL_PYTHON_DEBIAN "/usr/bin/python3"
#define QUOREL_PYTHON "\"${QUOREL_PYTHON:-" QUOREL_PYTHON_DEBIAN "}\""
