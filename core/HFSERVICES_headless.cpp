// The built-in recording double of the main window's services, and the switch
// between it and the installed main window.
#include "core/HFSERVICES.h"

#include "core/QDGLOBAL.h"

namespace {
// A function-local static: the double is built on first use and is then the one object every HFS()
// call gets while no main window is installed.
HFHeadless& builtInDouble() {
  static HFHeadless d;
  return d;
}
}  // namespace

void HFInstall(HFServices* services) { HFInstalled = services; }

// Until HFInstall receives a non-null pointer, and again after HFInstall(nullptr), every service
// call lands on the built-in double.
HFServices& HFS() { return HFInstalled ? *HFInstalled : builtInDouble(); }

void HFSStatus(const std::string& text) {
  platform::StatusSink& s = HFS().Text2();
  s.setText(text);
  s.refresh();
}

void HFSProgressToMinimum() {
  platform::ProgressSink& p = HFS().ProgressBar1();
  p.setValue(p.min());
}

void HFHeadless::SetRecentFileCaption(int index, const std::string& c) {
  // Indices outside 1..8 are ignored, so slot 0 is never written.
  if (index >= 1 && index <= 8) recentFileCaptions[static_cast<size_t>(index)] = c;
}

void HFHeadless::SetUpDown(int k, int32_t value) {
  // An option number outside 1..OPTCount returns before anything is stored or logged.
  if (k < 1 || k > OPTCount) return;
  upDown[static_cast<size_t>(k)] = value;
  // Each accepted write is logged in call order, and the value is also copied into option k
  // itself.
  upDownWrites.emplace_back(k, value);
  *OPTValue(k) = value;  // the options window writes a spin value into its option
}

void HFHeadless::SUBOptSetGeoTarMod(int32_t& i) {
  if (i >= 1 && i <= 3) OPTGeoTarMod = i;
  // The status text is set even when i is outside 1..3; the option then stays as it was and
  // OPTValueText gives "".
  text2.setText("Option Zielgeometriewahl eingestellt auf: " + OPTValueText(9, i));
}

void HFHeadless::TextWindowShow(bool modal) {
  // Every show is logged. Only a modal show hands text back, taking the oldest queued edit if
  // there is one, otherwise the window's own text.
  textWindowShows.emplace_back(textWindow, modal);
  if (!modal) return;
  if (!textWindowEdits.empty()) {
    GLBEditorText = textWindowEdits.front();
    textWindowEdits.pop_front();
  } else {
    GLBEditorText = textWindow.text;
  }
}

void HFParamDialogCancel(HFParamDialog& call) {
  // Each of the four values is clamped into its own min..max. Example: value 12 with min 0 and max
  // 10 becomes 10.
  for (size_t i = 0; i < 4; ++i) {
    double v = call.value[i];
    if (v < call.min[i]) v = call.min[i];
    if (v > call.max[i]) v = call.max[i];
    call.value[i] = v;
  }
  call.aborted = true;
}

void HFServices::QFDIALI4Show(HFParamDialog& call) { HFParamDialogCancel(call); }
void HFServices::QFDIALD4Show(HFParamDialog& call) { HFParamDialogCancel(call); }

void HFHeadless::paramDialog(bool real, HFParamDialog& call) {
  paramDialogs.emplace_back(call, real);
  // Answers are used first in, first out. Without a queued answer, the call is counted and treated
  // as a cancel.
  if (paramDialogAnswers.empty()) {
    ++unscriptedParamDialogs;
    HFParamDialogCancel(call);
    return;
  }
  const ParamDialogAnswer a = paramDialogAnswers.front();
  paramDialogAnswers.pop_front();
  if (a.values) {
    call.value = *a.values;
    call.aborted = a.aborted;
  } else {
    const bool aborted = a.aborted;
    HFParamDialogCancel(call);
    call.aborted = aborted;
  }
}
