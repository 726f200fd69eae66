#include "matlib/MATNUM.h"
