// Hex and cent number codes of the matrix library, usable below core.
#pragma once
#include <string>
#include <string_view>
