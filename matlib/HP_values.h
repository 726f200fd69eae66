// The value functions of HP: limiting a value and the largest list element.
// They sit at the bottom so that the Fix header text line can use them.
#pragma once
#include <vector>

// ---- value and array functions -----------------------------------------------
// The program's tagged values here are always numbers; they are doubles.
// value < lower -> lower, then value > upper -> upper; value changes in place
// and is returned (lower above upper gives upper).
double HPVarClamp(double& value, double lower, double upper);
// Largest element of a non-empty zero-based list (the first of equal ones).
double HPVarArrayMax(const std::vector<double>& list);
