// The python3 that runs the tests' reference scripts and GDAL judgements:
// Debian's own (GDAL's bindings live there), unless QUOREL_PYTHON names
// another (tests/judge.h reads it).
#pragma once

#define QUOREL_PYTHON_DEBIAN "/usr/bin/python3"
