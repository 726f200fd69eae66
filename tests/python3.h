// The python3 that runs the tests' reference scripts and GDAL judgements, as
// the first word of a shell command: Debian's own (GDAL's bindings live
// there), or the one QUOREL_PYTHON names.
#pragma once

#define QUOREL_PYTHON_DEBIAN "/usr/bin/python3"
#define QUOREL_PYTHON "\"${QUOREL_PYTHON:-" QUOREL_PYTHON_DEBIAN "}\""
