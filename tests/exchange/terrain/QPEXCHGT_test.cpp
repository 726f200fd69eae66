#include "exchange_test_util.h"
