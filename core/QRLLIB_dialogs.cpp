// The two parameter dialogs as the engine calls them: the values go to the
// window through the main window's services and come back, also after a
// cancel.
#include "core/HFSERVICES.h"
#include "core/QRLLIB.h"
#include "platform/text.h"

// Packs the four rows into one HFParamDialog, lets the main window's services show it modally,
// then writes every row back, so a cancelled dialog still overwrites value1..value4.
void QRLDialogLong4(const std::string& caption, const std::string& text,
                    const std::string& label1, int32_t min1, int32_t max1, int32_t& value1,
                    const std::string& label2, int32_t min2, int32_t max2, int32_t& value2,
                    const std::string& label3, int32_t min3, int32_t max3, int32_t& value3,
                    const std::string& label4, int32_t min4, int32_t max4, int32_t& value4, bool& aborted) {
  HFParamDialog call;
  call.caption = caption;
  call.text = text;
  call.label = {label1, label2, label3, label4};
  call.min = {double(min1), double(min2), double(min3), double(min4)};
  call.max = {double(max1), double(max2), double(max3), double(max4)};
  // Every int32 converts to a double exactly, so the dialog starts from the caller's numbers
  // unchanged.
  call.value = {double(value1), double(value2), double(value3), double(value4)};
  HFS().QFDIALI4Show(call);
  // Nearest whole number, halves to the even neighbour.
  int32_t* values[4] = {&value1, &value2, &value3, &value4};
  // The pointer array lets one loop write back all four outputs in row order, index 0 going to
  // value1.
  for (size_t i = 0; i < 4; ++i) *values[i] = platform::clampToInt32(call.value[i]);
  aborted = call.aborted;
}

void QRLDialogDouble4(const std::string& caption, const std::string& text,
                      const std::string& label1, double min1, double max1, double& value1,
                      const std::string& label2, double min2, double max2, double& value2,
                      const std::string& label3, double min3, double max3, double& value3,
                      const std::string& label4, double min4, double max4, double& value4, bool& aborted) {
  HFParamDialog call;
  call.caption = caption;
  call.text = text;
  call.label = {label1, label2, label3, label4};
  call.min = {min1, min2, min3, min4};
  call.max = {max1, max2, max3, max4};
  call.value = {value1, value2, value3, value4};
  // No conversion is needed on the way back: each value returns as the dialog left it, including
  // its clamping to min..max.
  HFS().QFDIALD4Show(call);
  value1 = call.value[0];
  value2 = call.value[1];
  value3 = call.value[2];
  value4 = call.value[3];
  // The flag only reports the cancel; callers that should ignore a cancelled entry must test it
  // themselves.
  aborted = call.aborted;
}
