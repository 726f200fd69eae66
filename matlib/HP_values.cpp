// Value functions of HP: limiting a value and the largest list element.
#include "matlib/HP_values.h"

#include "platform/fault.h"

double HPVarClamp(double& value, double lower, double upper) {
  if (value < lower) value = lower;
  if (value > upper) value = upper;
  return value;
}

double HPVarArrayMax(const std::vector<double>& list) {
  if (list.empty()) platform::raiseFault(platform::kFaultSubscript);
  double r = list[0];
  for (size_t i = 1; i < list.size(); ++i)
    if (list[i] > r) r = list[i];
  return r;
}
