// QFDIAGLO: "Quorel - Dialog Globussegmente", where the globe gore parameters
// are set. The window works on a private copy (the GLD... variables): every
// change of a field or scroll bar validates and clamps the copy, recomputes
// scale numbers and sheet size, writes every value back into its field,
// notes very large or small sheets and checks that the sector count divides
// the gore count. Only "Übernehmen" copies the values into the globe
// parameters. Shown modeless.
//
// Fields run their change handlers whenever their text changes, program
// writes included, and never when the same text is written again
// (textChanged / valueChanged connected directly); the guard flags stop the
// echoes this produces. A keystroke recomputes from what is typed so far but
// never rewrites the field typed in: that field is written back in its display
// form when it loses the focus or on Return. Scroll bars and buttons write at
// once.
#pragma once
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/qt/FORMS.h"

class QCloseEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

class QFDIAGLO : public QWidget {
 public:
  QFDIAGLO();

  // ---- the private copy of the parameters ----
  double GLDn = 0, GLDm = 0, GLDEvenMode = 0, GLDRadius = 0;
  double GLDDurchmesser = 0, GLDUmfang = 0, GLDMassstab = 0;  // declared, never used
  double GLDdpi = 0, GLDLambda0 = 0, GLDs1r = 0, GLDs1l = 0, GLDs2 = 0, GLDs3 = 0;
  int32_t GLDExtyp = 0;
  double GLDScale = 0, GLDScale254 = 0;
  int32_t GLDImageX = 0, GLDImageY = 0, GLDSecOverPix = 0;
  // ---- guards ----
  bool IsLocked = false;      // a fill of all fields is under way
  bool IsRadiusProc = false;  // a size-field handler runs
  bool IsdpiProc = false;     // the dpi handler runs
  bool IsNewRadius = false;   // NewRadius waits for the next recomputation
  double NewRadius = 0;
  std::string s;

  // ---- controls ----
  QLabel *LabelProjektion = nullptr, *LabelLayout = nullptr, *LabelSektoren = nullptr,
         *LabelSekundaer = nullptr;
  QLineEdit *GTn = nullptr, *GTEvenMode = nullptr, *GIRadius = nullptr, *GTRadius = nullptr,
            *GIDurchmesser = nullptr, *GTDurchmesser = nullptr, *GIUmfang = nullptr, *GTUmfang = nullptr,
            *GIMassstab = nullptr, *GTMassstab = nullptr, *GIdpi = nullptr, *GTdpi = nullptr,
            *GTLambda0 = nullptr, *GTs1r = nullptr, *GTs1l = nullptr, *GTs2 = nullptr, *GTs3 = nullptr,
            *GTExtyp = nullptr, *GTm = nullptr, *GTSectorOverPix = nullptr, *GTScale = nullptr,
            *GTScale254 = nullptr, *GTImageXY = nullptr, *GTImagePixel = nullptr;
  QScrollBar *nScroll = nullptr, *Lambda0Scroll = nullptr, *s1rScroll = nullptr, *s1lScroll = nullptr,
             *s2Scroll = nullptr, *s3Scroll = nullptr, *ExtypScroll = nullptr;
  QRadioButton *Even0 = nullptr, *Even1 = nullptr, *Even2 = nullptr;
  QLabel *LabelExtyp = nullptr, *SektorOnOff = nullptr, *Warnung = nullptr;
  QPushButton *SektorenBearbeiten = nullptr, *SektorenZurücksetzen = nullptr, *Übernehmen = nullptr,
              *Abbrechen = nullptr, *Rücksetzen = nullptr, *Standard = nullptr, *Anzeigen = nullptr,
              *Hilfe = nullptr, *Parameterhilfe = nullptr, *Erdkugel = nullptr, *Hintergrundinfo = nullptr;

  // ---- handlers ----
  void Form_Load();
  void GLDRecompute();
  void GIRadius_Change();
  void GIDurchmesser_Change();
  void GIUmfang_Change();
  void GIMassstab_Change();
  void GIdpi_Change();
  // The parameter fields: a recomputation unless a fill is under way.
  void GTn_Change();
  void GTEvenMode_Change();
  void GTdpi_Change();
  void GTLambda0_Change();
  void GTs1r_Change();
  void GTs1l_Change();
  void GTs2_Change();
  void GTs3_Change();
  void GTExtyp_Change();
  void nScroll_Scroll();
  void Lambda0Scroll_Scroll();
  void s1rScroll_Scroll();
  void s1lScroll_Scroll();
  void s2Scroll_Scroll();
  void s3Scroll_Scroll();
  void ExtypScroll_Scroll();
  void nScroll_Change() { nScroll_Scroll(); }
  void Lambda0Scroll_Change() { Lambda0Scroll_Scroll(); }
  void s1rScroll_Change() { s1rScroll_Scroll(); }
  void s1lScroll_Change() { s1lScroll_Scroll(); }
  void s2Scroll_Change() { s2Scroll_Scroll(); }
  void s3Scroll_Change() { s3Scroll_Scroll(); }
  void ExtypScroll_Change() { ExtypScroll_Scroll(); }
  void Even0_Click();
  void Even1_Click();
  void Even2_Click();
  void SektorenBearbeiten_Click();
  void SektorenZurücksetzen_Click();
  void Standard_Click();
  void Rücksetzen_Click();
  void Übernehmen_Click();
  void Abbrechen_Click();
  // The explanations and the report (QFDIAGLO_texts.cpp).
  void Hilfe_Click();
  void Parameterhilfe_Click();
  void Erdkugel_Click();
  void Hintergrundinfo_Click();
  void Anzeigen_Click();

  // The report's text, as Anzeigen_Click shows it (after its recomputation).
  std::string ReportText() const;

  // The end of typing in a field (focus loss or Return): a field whose
  // write-back was held while it was typed in is written in its display form
  // by one recomputation.
  void Field_Done(QLineEdit* box);

  void unloadForm();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void build();
  void even(int mode);
  void scrollTo(QScrollBar* bar, double factor, double& value, QLineEdit* field);
  void writeSizeInputs(double radius, QLineEdit* except);
  // A parameter field's text in its display form, from the value held.
  std::string displayText(const QLineEdit* box) const;
  // Every program write of a field; the field being typed in is left alone.
  void gldWrite(QLineEdit* box, const std::string& text);
  bool unloading_ = false;
  // The parameter fields: what is typed stays until the typing ends, then
  // one recomputation writes the field in its display form.
  forms::TypedFields* typed_ =
      new forms::TypedFields(this, [this](QLineEdit* box) { gldWrite(box, displayText(box)); });
};

inline forms::FormHolder<QFDIAGLO> QFDIAGLOForm;

// Loads the window on first use and shows it modeless, or brings it to the front.
void QFDIAGLOShow();
// Unloads the window when it is loaded (the copy is discarded, no status text).
void QFDIAGLOUnload();
