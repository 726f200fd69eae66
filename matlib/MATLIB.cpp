#include "matlib/MATLIB.h"
