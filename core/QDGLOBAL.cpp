#include "core/QDGLOBAL.h"
