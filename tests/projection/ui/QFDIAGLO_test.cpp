// The globe gore dialog: controls, load, the recomputation with its echoes,
// size fields, scroll bars, sectors, defaults, reset, apply and cancel, and
// the explanation and report texts.
#include "projection/ui/QFDIAGLO.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "core/QDINIQRL.h"
#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "projection/QPSUBGLO.h"

namespace {

using platform::kIdOK;

// Delivers every pending deferred delete at once, so a form closed by unload, cancel or apply is
// really destroyed before the next check or the next test opens a fresh one.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
// Converts Qt strings so comparisons run against UTF-8 literals such as "Wählen" and failures
// print readable text.
std::string str(const QString& q) { return q.toStdString(); }
std::string text(const QLineEdit* b) { return str(b->text()); }

// The global globe parameters as one value: now() reads them, set() writes them, and the defaulted
// equality lets one assertion compare them all. The field order is the order of the braced lists
// in the tests: gores, sectors, symmetry mode, radius, dpi, meridian, overlaps right and left,
// gap, frame, export type, sector overlap pixels.
struct Globe {
  double n, m, even, radius, dpi, lambda0, s1r, s1l, s2, s3;
  int32_t extyp, secOverPix;
  static Globe now() {
    // The :: prefix is needed where a member has the same name as the global; Radius, EvenMode and
    // the others differ from their member names and need none.
    return {::n, ::m, EvenMode, Radius, ::dpi, Lambda0, ::s1r, ::s1l, ::s2, ::s3, Extyp, SecOverPix};
  }
  // Writes each member into its global, the reverse of now(); this is how a test picks the values
  // the dialog will load.
  void set() const {
    ::n = n;
    ::m = m;
    EvenMode = even;
    Radius = radius;
    ::dpi = dpi;
    Lambda0 = lambda0;
    ::s1r = s1r;
    ::s1l = s1l;
    ::s2 = s2;
    ::s3 = s3;
    Extyp = extyp;
    SecOverPix = secOverPix;
  }
  // Compares every field with exact double equality, so an applied value must match the expected
  // one exactly.
  bool operator==(const Globe&) const = default;
};

// Every test starts from 12 gores, 1 sector, a 40 mm radius at 150 dpi, export type 2 and 300
// overlap pixels, with the derived scale and image size zeroed so that a test can see the load
// recompute them.
class GloWindow : public platform::headless::HeadlessTest {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    // With a comma separator the fields show "40,00"; typed entries with a point still read as
    // decimals, as the typed "2.5" and "-7.25" show.
    platform::setDecimalSeparator(',');
    // The scale number depends on this radius: earth radius × 1000 / globe radius, so
    // 6371004202.957 / 40 gives the 1 : 159275105,07 of the report.
    GLBEarthRadius = 6371004.202957195;
    // A form left over from an earlier test is removed before the globals are set, so open()
    // builds a new one that reads them.
    QFDIAGLOUnload();
    flushDeletes();
    FIXErrCode = 0;
    Globe{12, 1, 0, 40, 150, 0, 0, 0, 0, 0, 2, 300}.set();
    // Zeroed so that nonzero values after open() can only come from the dialog's own
    // recomputation.
    Scale = Scale254 = 0;
    ImageX = ImageY = 0;
  }
  // The form is unloaded and destroyed while the recording services are still installed; only then
  // are they removed.
  void TearDown() override {
    QFDIAGLOUnload();
    flushDeletes();
    HFInstall(nullptr);
  }
  // A second call returns the same window without reloading it, as
  // ShowTwiceBringsTheSameWindowToTheFront checks.
  QFDIAGLO* open() {
    QFDIAGLOShow();
    return QFDIAGLOForm.get();
  }
  // Types a text into a field as the user would: every keystroke a change.
  static void type(QLineEdit* box, const QString& keys) {
    // Select-all plus Delete empties the field through a keystroke, and keyClicks then sends one
    // character at a time, so the dialog sees a text change per key; setText by contrast changes
    // the field once.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, keys);
  }
  // The last status-bar text recorded by the headless services.
  std::string status() const { return hf.text2.text(); }
  HFHeadless hf;
};

TEST_F(GloWindow, ControlsCaptionsAndTooltips) {
  QFDIAGLO* w = open();
  EXPECT_EQ(str(w->windowTitle()), "Quorel - Dialog Globussegmente");
  EXPECT_FALSE(w->isHidden());
  // The four group headings are bold.
  for (QLabel* g : {w->LabelProjektion, w->LabelLayout, w->LabelSektoren, w->LabelSekundaer})
    EXPECT_TRUE(g->font().bold()) << str(g->text());
  EXPECT_EQ(str(w->GTdpi->toolTip()), "Auflösung in dpi - Echofeld");
  EXPECT_EQ(str(w->SektorenBearbeiten->toolTip()), "Im Zweifelsfall Sektorenanzahl 1 einstellen ");
  EXPECT_EQ(str(w->SektorenBearbeiten->text()), "Wählen");
  EXPECT_EQ(str(w->Übernehmen->text()), "&Übernehmen");
  EXPECT_EQ(str(w->Standard->text()), "Stan&dardwerte setzen");
  EXPECT_EQ(str(w->Even1->toolTip()), "Ungerade: Eine Segmentmitte in die Bildmitte legen");
  EXPECT_EQ(w->findChild<QPushButton*>(QString::fromUtf8("SektorenZurücksetzen")), w->SektorenZurücksetzen);
  // Echo fields are read-only with a grey (224) base; the input fields below are editable with a
  // white base.
  for (QLineEdit* echo : {w->GTEvenMode, w->GTRadius, w->GTDurchmesser, w->GTUmfang, w->GTMassstab, w->GTdpi, w->GTm,
                          w->GTSectorOverPix, w->GTScale, w->GTScale254, w->GTImageXY, w->GTImagePixel}) {
    EXPECT_TRUE(echo->isReadOnly()) << str(echo->objectName());
    EXPECT_EQ(echo->palette().color(QPalette::Base), QColor(224, 224, 224)) << str(echo->objectName());
  }
  for (QLineEdit* in : {w->GTn, w->GIRadius, w->GIDurchmesser, w->GIUmfang, w->GIMassstab, w->GIdpi, w->GTLambda0,
                        w->GTs1r, w->GTs1l, w->GTs2, w->GTs3}) {
    EXPECT_FALSE(in->isReadOnly()) << str(in->objectName());
    EXPECT_EQ(in->palette().color(QPalette::Base), QColor(255, 255, 255)) << str(in->objectName());
  }
  // The export type field has grey text, and its scroll bar is hidden.
  EXPECT_EQ(w->GTExtyp->palette().color(QPalette::Text), QColor(192, 192, 192));
  EXPECT_TRUE(w->ExtypScroll->isHidden());
  // Each bar's range and its small and large steps. The meridian bar counts hundredths of a degree
  // (±18000 is ±180.00°), and the overlap and frame bars count tenths of a millimetre (1000 is 100
  // mm).
  const struct {
    QScrollBar* bar;
    int lo, hi, small, large;
  } bars[] = {{w->nScroll, 2, 360, 1, 6},         {w->Lambda0Scroll, -18000, 18000, 1, 100},
              {w->s1rScroll, 0, 1000, 1, 10},     {w->s3Scroll, 0, 1000, 1, 10},
              {w->ExtypScroll, 0, 2, 1, 1}};
  for (const auto& b : bars) {
    EXPECT_EQ(b.bar->minimum(), b.lo);
    EXPECT_EQ(b.bar->maximum(), b.hi);
    EXPECT_EQ(b.bar->singleStep(), b.small);
    EXPECT_EQ(b.bar->pageStep(), b.large);
  }
}

TEST_F(GloWindow, LoadShowsTheParametersAndRecomputes) {
  QFDIAGLO* w = open();
  // 12 gores of 40 mm at 150 dpi give 1484 × 742, and the pixel field shows 1484 × 742 = 1101128.
  EXPECT_EQ(ImageX, 1484);  // the load brings the derived globals up to date
  EXPECT_EQ(ImageY, 742);
  EXPECT_EQ(w->GLDRadius, 40);
  EXPECT_EQ(text(w->GTn), "12");
  EXPECT_EQ(text(w->GTRadius), "40,00");
  EXPECT_EQ(text(w->GTDurchmesser), "80,00");
  // The circumference is 2π × 40 = 251.327, shown with two decimals.
  EXPECT_EQ(text(w->GTUmfang), "251,33");
  EXPECT_EQ(text(w->GIRadius), "40,00");
  EXPECT_EQ(text(w->GIdpi), "150");
  EXPECT_EQ(text(w->GTdpi), "150");
  EXPECT_EQ(text(w->GTLambda0), "0,00");
  EXPECT_EQ(text(w->GTs1r), "0,0");
  EXPECT_EQ(text(w->GTImageXY), "1484 x 742");
  EXPECT_EQ(text(w->GTImagePixel), "1101128");
  EXPECT_EQ(text(w->GTSectorOverPix), "300");
  // The export type field is empty, its label reads ".fix" and GLDExtyp is 0, although the globals
  // held type 2.
  EXPECT_EQ(text(w->GTExtyp), "");
  EXPECT_EQ(str(w->LabelExtyp->text()), ".fix");
  EXPECT_EQ(w->GLDExtyp, 0);
  // With one sector, sectoring is shown as off in black, and the overlap-pixel echo is bold in
  // grey.
  EXPECT_EQ(str(w->SektorOnOff->text()), "Sektorierung aus");
  EXPECT_EQ(w->SektorOnOff->palette().color(QPalette::WindowText), QColor(0, 0, 0));
  EXPECT_TRUE(w->GTSectorOverPix->font().bold());
  EXPECT_EQ(w->GTSectorOverPix->palette().color(QPalette::Text), QColor(192, 192, 192));
  EXPECT_EQ(str(w->Warnung->text()), "");
  EXPECT_FALSE(w->IsLocked);
  EXPECT_TRUE(hf.text2.log.empty());
}

TEST_F(GloWindow, SizeFields) {
  QFDIAGLO* w = open();
  // 0 or text in the radius, diameter or circumference input: radius 0.1 mm.
  const struct {
    QLineEdit* QFDIAGLO::*field;
    const char* entry;
  } cases[] = {{&QFDIAGLO::GIRadius, "0"},      {&QFDIAGLO::GIRadius, "abc"}, {&QFDIAGLO::GIDurchmesser, "0"},
               {&QFDIAGLO::GIUmfang, "x"}};
  for (const auto& c : cases) {
    // Back to the call values, so each case starts from 40 mm.
    w->Rücksetzen_Click();
    QLineEdit* f = w->*c.field;
    f->setText(QString::fromUtf8(c.entry));
    // Zero or unreadable text floors the radius at 0.1 mm. The other inputs then show 0,20 for the
    // diameter and 2π × 0.1 = 0.628, so 0,63, for the circumference; the scale number shows
    // 6371004202.957 / 0.1 rounded, 63710042030.
    EXPECT_EQ(w->GLDRadius, 0.1) << c.entry;
    if (f != w->GIRadius) {
      EXPECT_EQ(text(w->GIRadius), "0,10");
    }
    if (f != w->GIDurchmesser) {
      EXPECT_EQ(text(w->GIDurchmesser), "0,20");
    }
    if (f != w->GIUmfang) {
      EXPECT_EQ(text(w->GIUmfang), "0,63");
    }
    EXPECT_EQ(text(w->GIMassstab), "63710042030");
    EXPECT_EQ(text(f), c.entry);  // its own field is never rewritten
    EXPECT_EQ(text(w->GTRadius), "0,10");
    // The flag is false again once the update is over.
    EXPECT_FALSE(w->IsRadiusProc);
  }
  // 0 in the scale-number input: the uncapped radius in the inputs, 10000 in the echo.
  w->Rücksetzen_Click();
  // A scale number of 0 is read as 1, so the inputs show the full earth radius in mm,
  // 6371004202,96, and twice that as the diameter. The held radius and its echo stop at 10000.
  w->GIMassstab->setText("0");
  EXPECT_EQ(text(w->GIRadius), "6371004202,96");
  EXPECT_EQ(text(w->GIDurchmesser), "12742008405,91");
  EXPECT_EQ(w->GLDRadius, 10000);
  EXPECT_EQ(text(w->GTRadius), "10000,00");
  // Typed key by key, every keystroke recomputes.
  w->Rücksetzen_Click();
  // After the last key the radius is 100 mm: diameter 200, scale 6371004202.957 / 100 = 63710042,
  // image 3711 × 1855.
  type(w->GIRadius, "100");
  EXPECT_EQ(w->GLDRadius, 100);
  EXPECT_EQ(text(w->GIDurchmesser), "200,00");
  EXPECT_EQ(text(w->GTMassstab), "63710042");
  EXPECT_EQ(text(w->GTImageXY), "3711 x 1855");
}

TEST_F(GloWindow, DpiFieldAndPatternsOfTheScrollBars) {
  QFDIAGLO* w = open();
  // 3000 dpi is clamped to 2540 in the held value and the echo, while the input keeps the typed
  // text.
  w->GIdpi->setText("3000");
  EXPECT_EQ(text(w->GTdpi), "2540");
  EXPECT_EQ(text(w->GIdpi), "3000");
  EXPECT_EQ(w->GLDdpi, 2540);
  w->Rücksetzen_Click();
  // A pasted meridian is replaced by its scroll-bar value when the position moves.
  ASSERT_EQ(w->Lambda0Scroll->value(), 0);
  // The bar moves from 0 to 1235, and that change writes 12.35 back into both value and field.
  // Typing 12,341 later leaves the bar at 1234, so nothing is written back and 12.341 stays.
  w->GTLambda0->setText("12,346");
  EXPECT_EQ(w->GLDLambda0, 12.35);
  EXPECT_EQ(w->Lambda0Scroll->value(), 1235);
  EXPECT_EQ(text(w->GTLambda0), "12,35");
  w->Lambda0Scroll->setValue(1234);
  EXPECT_EQ(w->GLDLambda0, 12.34);
  w->GTLambda0->setText("12,341");
  EXPECT_EQ(w->GLDLambda0, 12.341);
  EXPECT_EQ(w->Lambda0Scroll->value(), 1234);
  // A fractional gore count becomes its scroll value; margins by tenths.
  w->GTn->setText("13,6");
  EXPECT_EQ(w->GLDn, 14);
  EXPECT_EQ(text(w->GTn), "14");
  // Margin bars count tenths: 25 gives 2.5 mm.
  w->s2Scroll->setValue(25);
  EXPECT_EQ(w->GLDs2, 2.5);
  EXPECT_EQ(text(w->GTs2), "2,5");
  // 250 mm is clamped to 100 mm, which puts the bar at its maximum of 1000.
  w->GTs1r->setText("250");
  EXPECT_EQ(w->GLDs1r, 100);
  EXPECT_EQ(w->s1rScroll->value(), 1000);
  // Text in a field reads 0 and is clamped without a message.
  w->GTn->setText("abc");
  EXPECT_EQ(w->GLDn, 2);
  EXPECT_TRUE(h->boxes().empty());
}

TEST_F(GloWindow, SectorReset) {
  // 24 gores in 4 sectors: sectoring is active and shown in red, and the overlap echo is no longer
  // bold.
  Globe{24, 4, 1, 40, 150, 0, 0, 0, 0, 0, 0, 300}.set();
  QFDIAGLO* w = open();
  EXPECT_EQ(str(w->SektorOnOff->text()), "Sektorierung aktiv");
  EXPECT_EQ(w->SektorOnOff->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_FALSE(w->GTSectorOverPix->font().bold());
  // Pre-answers the next box with this title with OK, so the sector check does not block.
  h->answerBox("Prüfung Sektorenanzahl", kIdOK);
  // 10 / 4 = 2.5 gores per sector is no whole number, so the check reports it and resets the
  // sector count to 1.
  w->GTn->setText("10");
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt,
            "10 Segmente, 4 Sektor(en): Fehler\r\n\r\nDas wären 2,50 Segmente pro Sektor. Durch die Änderung der "
            "Segmentanzahl ist die Sektorenanzahl nun kein ganzzahliger Teiler der Segmentanzahl mehr.\r\n\r\nDie "
            "Sektorenanzahl wird auf 1 zurückgesetzt.\r\n\r\nWenn sektoriert werden soll, muss die Sektorenanzahl "
            "(und evtl. auch die Sektorenüberlappung) neu gewählt werden. Diese muss nun ein Teiler von 10 "
            "sein.\r\n\r\n");
  EXPECT_EQ(w->GLDm, 1);
  EXPECT_EQ(text(w->GTm), "1");
  // The reset button.
  w->GTn->setText("24");
  // The sector count is forced straight into the member and the field so that the reset button has
  // something to reset.
  w->GLDm = 4;
  w->GTm->setText("4");
  h->clearRecords();
  h->answerBox("Sektorenanzahl zurückgesetzt", kIdOK);
  w->SektorenZurücksetzen_Click();
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt,
            "24 Segmente, 1 Sektor: Alles in Ordnung\r\n\r\nSektorierung ausgeschaltet. Sektoranzahl 1, alle "
            "Segmente bilden einen gemeinsamen Sektor. ");
  EXPECT_EQ(w->GLDm, 1);
}

TEST_F(GloWindow, SectorDialog) {
  Globe{24, 1, 0, 40, 150, 0, 0, 0, 0, 0, 0, 300}.set();
  QFDIAGLO* w = open();
  // 5 is rejected and asked again; 8 is accepted with the parity note.
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{5, 100, 0, 0}});
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{8, 250, 0, 0}});
  // The trailing 2 lets the same OK answer two boxes: the rejection and the acceptance.
  h->answerBox("Prüfung Sektorenanzahl", kIdOK, 2);
  w->SektorenBearbeiten_Click();
  ASSERT_EQ(hf.paramDialogs.size(), 2u);
  const HFParamDialog& call = hf.paramDialogs[0].first;
  EXPECT_EQ(call.caption, "Sektorenanzahl wählen");
  EXPECT_EQ(call.text, "Die Sektorenanzahl muss die Segmentanzahl (24) ohne Rest teilen können. \r\nRichtwert für "
                       "Sektorüberlappungspixel: 300.");
  EXPECT_EQ(call.label[0], "Sektorenanzahl");
  // The sector count cannot exceed the gore count of 24.
  EXPECT_EQ(call.max[0], 24);
  EXPECT_EQ(call.value[0], 1);
  EXPECT_EQ(call.label[1], "Sektorüberlappungspixel");
  EXPECT_EQ(call.max[1], 1200);
  // The repeated dialog starts from the old values, 300 pixels, not the rejected 100.
  EXPECT_EQ(hf.paramDialogs[1].first.value[1], 300);  // asked again with the old values
  ASSERT_EQ(h->boxes().size(), 2u);
  EXPECT_EQ(h->boxes()[0].prompt,
            "24 Segmente, 5 Sektor(en): Fehler\r\n\r\nDas wären 4,80 Segment(e) pro Sektor. Sektorenanzahl ist kein "
            "ganzzahliger Teiler der Segmentanzahl. \r\n\r\nDie Eingaben werden abgelehnt. \r\n\r\n");
  // 24 gores give 3 per sector. An even gore count with an odd count per sector adds the parity
  // note.
  EXPECT_EQ(h->boxes()[1].prompt,
            "24 Segmente, 8 Sektor(en): Alles in Ordnung\r\n\r\n3 Segment(e) pro Sektor. \r\n\r\nSegmentzahl (24) und "
            "die Segmente pro Sektor (3) sind von unterschiedlicher Geradzahligkeit. Das kann in seltenen Fällen "
            "einen Symmetriefehler verursachen. Es ist nicht immer klar, ob eine Segmentachse oder eine "
            "Segmentgrenze bildmittig stehen soll. Als Abhilfe bitte erforderlichenfalls den Symmetriemodus von "
            "„auto“ auf „odd“ umstellen.\r\n\r\n\r\n");
  EXPECT_EQ(w->GLDm, 8);
  EXPECT_EQ(w->GLDSecOverPix, 250);
  EXPECT_EQ(text(w->GTm), "8");
  EXPECT_EQ(text(w->GTSectorOverPix), "250");
  // 6 without the note; a cancel changes nothing.
  h->clearRecords();
  // 6 sectors give 4 per sector; both counts are even, so no note appears.
  hf.paramDialogAnswers.push_back({false, std::array<double, 4>{6, 250, 0, 0}});
  h->answerBox("Prüfung Sektorenanzahl", kIdOK);
  w->SektorenBearbeiten_Click();
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "24 Segmente, 6 Sektor(en): Alles in Ordnung\r\n\r\n4 Segment(e) pro Sektor. "
                                  "\r\n\r\n\r\n");
  // A true first member with no values is a cancel, which leaves the sector count at 6.
  hf.paramDialogAnswers.push_back({true, std::nullopt});
  w->SektorenBearbeiten_Click();
  EXPECT_EQ(w->GLDm, 6);
}

TEST_F(GloWindow, SizeNotes) {
  QFDIAGLO* w = open();
  const QColor buttonText = w->palette().color(QPalette::ButtonText);
  // Small: 12 gores of 5 mm at 40 dpi.
  w->GIRadius->setText("5");
  w->GTs3->setText("0");
  w->GIdpi->setText("40");
  EXPECT_LT(double(w->GLDImageX) * w->GLDImageY, 20000);
  EXPECT_EQ(str(w->Warnung->text()), "Information: Zielbild mit weniger als 20000 Pixeln. Das ist sehr wenig. "
                                     "Globendurchmesser oder Auflösung können durchaus größer gewählt werden.\r\n");
  EXPECT_EQ(w->Warnung->palette().color(QPalette::WindowText), buttonText);
  // Beyond 256 megapixels: the red warning.
  w->GIRadius->setText("10000");
  w->GIdpi->setText("100");
  EXPECT_GT(double(w->GLDImageX) * w->GLDImageY, 256000000);
  EXPECT_EQ(str(w->Warnung->text()).rfind("Warnung: Zielbild mit mehr als 256 Megapixeln.", 0), 0u);
  EXPECT_EQ(w->Warnung->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  // Between: the information in the button-text colour.
  w->GIdpi->setText("4");
  const double P = double(w->GLDImageX) * w->GLDImageY;
  EXPECT_TRUE(P > 32000000 && P <= 256000000) << P;
  EXPECT_EQ(str(w->Warnung->text()).rfind("Information: Zielbild mit mehr als 32 Megapixeln.", 0), 0u);
  EXPECT_EQ(w->Warnung->palette().color(QPalette::WindowText), buttonText);
}

TEST_F(GloWindow, DefaultsResetApplyCancel) {
  // Every parameter differs from the defaults, including export type 1, so defaults, reset and
  // apply each show their effect.
  Globe{24, 4, 2, 100, 100, 12.5, 2, 2, 1, 5, 1, 50}.set();
  QFDIAGLO* w = open();
  EXPECT_EQ(w->GLDExtyp, 0);
  // The defaults match the fixture's globe, so the image size returns to 1484 × 742.
  w->Standard_Click();
  EXPECT_EQ(status(), "Globussegmente: Standards eingestellt.");
  EXPECT_EQ(w->GLDn, 12);
  EXPECT_EQ(w->GLDRadius, 40);
  EXPECT_EQ(w->GLDSecOverPix, 300);
  EXPECT_EQ(text(w->GTImageXY), "1484 x 742");
  w->Rücksetzen_Click();
  EXPECT_EQ(status(), "Globussegmente: Einstellungen auf Aufrufwerte zurückgesetzt.");
  EXPECT_EQ(w->GLDn, 24);
  EXPECT_EQ(w->GLDm, 4);
  EXPECT_EQ(w->GLDRadius, 100);
  EXPECT_EQ(w->GLDLambda0, 12.5);
  // Cancel keeps the parameters apart from the derived values.
  w->GTn->setText("36");
  // Cancel restores exactly the call values, so the typed 36 gores never reach the globals.
  w->Abbrechen_Click();
  flushDeletes();
  EXPECT_FALSE(QFDIAGLOForm.isLoaded());
  EXPECT_EQ(Globe::now(), (Globe{24, 4, 2, 100, 100, 12.5, 2, 2, 1, 5, 1, 50}));
  EXPECT_EQ(status(), "Globussegmente: Einstellungen vornehmen abgebrochen. Die alten Werte wurden nicht geändert.");
  // Apply stores the copy, export type 0 whatever was stored.
  w = open();
  w->GTn->setText("36");
  // Even1 sets symmetry mode 1; apply writes it together with n = 36 and stores export type 0 over
  // the 1 it was given.
  w->Even1_Click();
  w->Übernehmen_Click();
  flushDeletes();
  EXPECT_FALSE(QFDIAGLOForm.isLoaded());
  EXPECT_EQ(Globe::now(), (Globe{36, 4, 1, 100, 100, 12.5, 2, 2, 1, 5, 0, 50}));
  EXPECT_EQ(status(), "Globussegmente: Einstellungen übernommen.");
  // The expected image size is recomputed from the applied values with the same routine and
  // compared with the globals that apply wrote.
  double nn = 36, mm = 4, r = 100, d = 100, a = 2, b = 2, c = 1, e = 5;
  int32_t x = 0, y = 0;
  SUBGloCalcImageSize(nn, mm, r, d, a, b, c, e, x, y);
  EXPECT_EQ(ImageX, x);
  EXPECT_EQ(ImageY, y);
}

TEST_F(GloWindow, TypedNumbersStayAsTypedUntilTheFieldIsLeft) {
  // Each numeric field, each entry typed key by key over what the field held:
  // the field keeps the keys, the dialog holds the value they give (clamped)
  // and its results are recomputed from it. Leaving the field writes it back
  // in its display form; the size inputs are never rewritten.
  struct Field {
    // Each row has the input, the held value it drives, the value expected from a typed number,
    // and how the field looks once left.
    QLineEdit* QFDIAGLO::*box;
    double QFDIAGLO::*value;
    double (*expected)(double typed);
    const char* shown;  // display pattern on leaving ("" general form, nullptr: kept as typed)
  };
  const Field fields[] = {
      {&QFDIAGLO::GTn, &QFDIAGLO::GLDn, [](double v) { return std::clamp(v, 2.0, 360.0); }, ""},
      {&QFDIAGLO::GTLambda0, &QFDIAGLO::GLDLambda0, [](double v) { return std::clamp(v, -180.0, 180.0); },
       "#0.00####"},
      {&QFDIAGLO::GTs1r, &QFDIAGLO::GLDs1r, [](double v) { return std::clamp(v, 0.0, 100.0); }, "#0.0##"},
      {&QFDIAGLO::GTs1l, &QFDIAGLO::GLDs1l, [](double v) { return std::clamp(v, 0.0, 100.0); }, "#0.0##"},
      {&QFDIAGLO::GTs2, &QFDIAGLO::GLDs2, [](double v) { return std::clamp(v, 0.0, 100.0); }, "#0.0##"},
      {&QFDIAGLO::GTs3, &QFDIAGLO::GLDs3, [](double v) { return std::clamp(v, 0.0, 100.0); }, "#0.0##"},
      {&QFDIAGLO::GIdpi, &QFDIAGLO::GLDdpi, [](double v) { return std::clamp(v, 1.0, 2540.0); }, nullptr},
      {&QFDIAGLO::GIRadius, &QFDIAGLO::GLDRadius, [](double v) { return std::max(v, 0.1); }, nullptr},
      {&QFDIAGLO::GIDurchmesser, &QFDIAGLO::GLDRadius, [](double v) { return std::max(v / 2, 0.1); }, nullptr},
      {&QFDIAGLO::GIUmfang, &QFDIAGLO::GLDRadius, [](double v) { return std::max(v / 6.28318530717958, 0.1); },
       nullptr},
      {&QFDIAGLO::GIMassstab, &QFDIAGLO::GLDRadius,
       [](double v) { return std::min(GLBEarthRadius * 1000 / std::max(v, 1.0), 10000.0); }, nullptr},
  };
  const struct {
    const char* keys;
    double value;
  } entries[] = {{"16", 16}, {"45", 45}, {"30", 30}, {"-120", -120}, {"2.5", 2.5}};
  QFDIAGLO* w = open();
  // Events still pending for the newly shown window are handled before the first focus change.
  QApplication::processEvents();
  for (const Field& f : fields) {
    QLineEdit* box = w->*f.box;
    for (const auto& e : entries) {
      SCOPED_TRACE(str(box->objectName()) + " <- " + e.keys);
      w->Rücksetzen_Click();
      h->clearRecords();
      // A gore count of 2.5 is kept as typed; one sector does not divide it,
      // which the sector check reports once when typed and once when the
      // field is left.
      const bool fractionalGores = f.box == &QFDIAGLO::GTn && e.value == 2.5;
      if (fractionalGores) h->answerBox("Prüfung Sektorenanzahl", kIdOK, 2);
      type(box, QString::fromUtf8(e.keys));
      EXPECT_EQ(text(box), e.keys);
      // For example, "45" in the circumference input gives 45 / 2π = 7.16 mm, while "16" in the
      // scale input gives 6371004202.957 / 16, capped at 10000.
      EXPECT_DOUBLE_EQ(w->*f.value, f.expected(e.value));
      // The results come from the values the dialog now holds.
      double n = w->GLDn, m = w->GLDm, r = w->GLDRadius, d = w->GLDdpi, a = w->GLDs1r, b = w->GLDs1l,
             c = w->GLDs2, g = w->GLDs3;
      int32_t x = 0, y = 0;
      SUBGloCalcImageSize(n, m, r, d, a, b, c, g, x, y);
      EXPECT_EQ(text(w->GTImageXY), std::to_string(x) + " x " + std::to_string(y));
      EXPECT_EQ(text(w->GTRadius), QRLFormat(w->GLDRadius, "##0.00"));
      // Leaving the field.
      const double held = w->*f.value;
      // Focus moves to an echo field. If the input still has focus, the focus-out is sent by hand,
      // since this platform has no window activation.
      w->GTScale->setFocus();
      QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
      if (box->hasFocus()) QApplication::sendEvent(box, &out);  // no window activation on this platform
      // Size inputs keep the keys; the others take their display pattern, with an empty pattern
      // meaning the general number form.
      if (!f.shown)
        EXPECT_EQ(text(box), e.keys);
      else
        EXPECT_EQ(text(box), *f.shown ? QRLFormat(held, f.shown) : platform::formatNumber(held));
      // Leaving the field only reformats it; the held value stays the same.
      EXPECT_DOUBLE_EQ(w->*f.value, held);
      EXPECT_EQ(h->boxes().size(), fractionalGores ? 2u : 0u);
    }
  }
  // Return writes back as well; a scroll bar writes its field at once, also
  // while the field has the focus.
  w->Rücksetzen_Click();
  type(w->GTLambda0, "-7.25");
  EXPECT_EQ(text(w->GTLambda0), "-7.25");
  // Return writes back in the display form, with a comma, and moves the meridian bar to -725
  // hundredths.
  QTest::keyClick(w->GTLambda0, Qt::Key_Return);
  EXPECT_EQ(text(w->GTLambda0), "-7,25");
  EXPECT_EQ(w->Lambda0Scroll->value(), -725);
  // A typed 1 stays in the field while the held count is clamped to 2.
  type(w->GTn, "1");
  EXPECT_EQ(text(w->GTn), "1");
  EXPECT_EQ(w->GLDn, 2);
  // A bar change writes its field at once, even while that field has the focus.
  w->nScroll->setValue(20);
  EXPECT_EQ(text(w->GTn), "20");
  EXPECT_EQ(w->GLDn, 20);
  EXPECT_TRUE(h->boxes().empty());
}

TEST_F(GloWindow, ShowTwiceBringsTheSameWindowToTheFront) {
  QFDIAGLO* w = open();
  // The value edited before the second Show survives, so the window is not reloaded.
  w->GTn->setText("20");
  EXPECT_EQ(open(), w);
  EXPECT_EQ(w->GLDn, 20);
}

TEST_F(GloWindow, ReportAndExplanations) {
  QFDIAGLO* w = open();
  h->answerBox("Globussegmentparameter anzeigen", kIdOK);
  w->Anzeigen_Click();
  ASSERT_EQ(h->boxes().size(), 1u);
  const std::string report = h->boxes()[0].prompt;
  // Scales: 6371004202.957 / 40 = 159275105.07, and at 254 dpi that × 150 / 254 = 94060101.42.
  EXPECT_EQ(report,
            "Projektionsparameter\r\n\r\n"
            "  Segmentanzahl:  12\r\n"
            "  Symmetriemodus:  0 (automatisch)\r\n"
            "  Radius:  40,0 mm\r\n"
            "  Durchmesser:  80,0 mm\r\n"
            "  Umfang:  251,3274 mm\r\n"
            "  Auflösung:  150 dpi\r\n"
            "  Mittelmeridian:  0°\r\n"
            "\r\n"
            "Layoutparameter\r\n\r\n"
            "  Segmentüberlappung rechts:  0 mm\r\n"
            "  Segmentüberlappung links:  0 mm\r\n"
            "  Segmentzwischenraum:  0 mm\r\n"
            "  Segmentaußenrahmenbreite:  0 mm\r\n"
            "  Exporttyp:  .fix\r\n"
            "\r\n"
            "Sektorenparameter\r\n\r\n"
            "  Sektorenanzahl:  1 (Sektorierung aus)\r\n"
            "  Segmentüberlappungspixel: 300\r\n"
            "\r\n"
            "Sekundärparameter\r\n\r\n"
            "  Maßstab:  1 : 159275105,07393\r\n"
            "  Rechenmaßstab (bei 254 dpi):  1 : 94060101,421612\r\n"
            "  Spaltenzahl:  1484\r\n"
            "  Zeilenanzahl:  742\r\n"
            "  Pixelanzahl:  1101128\r\n");
  w->Even1_Click();
  EXPECT_NE(w->ReportText().find("  Symmetriemodus:  1 (ungerade)\r\n"), std::string::npos);
  // Exactly 240 000 000 pixels: the 32-megapixel note; 20 000: no small note.
  w->GLDImageX = 16000;
  w->GLDImageY = 15000;
  EXPECT_NE(w->ReportText().find("\r\n\r\nZielbild mit mehr als 32 Megapixeln. Profibildgröße."), std::string::npos);
  w->GLDImageY = 15001;
  EXPECT_NE(w->ReportText().find("Warnung: Zielbild mit mehr als 240 Megapixeln."), std::string::npos);
  w->GLDImageX = 200;
  w->GLDImageY = 100;
  EXPECT_EQ(w->ReportText().find("Zielbild mit"), std::string::npos);
  w->GLDImageY = 99;
  EXPECT_NE(w->ReportText().find("Zielbild mit weniger als 20000 Pixeln."), std::string::npos);

  // Each help button with its box title and the text its message must start with.
  const struct {
    void (QFDIAGLO::*click)();
    const char *title, *start;
  } texts[] = {
      {&QFDIAGLO::Hilfe_Click, "Dialog Globussegmente 1: Allgemeines",
       "In diesem Fenster werden alle für die Globusprojektion erforderlichen Einstellungen vorgenommen. Die "},
      {&QFDIAGLO::Parameterhilfe_Click, "Dialog Globussegmente 2: Über die Parametergruppen ...",
       "Die Projektionsparameter sind die eigentlichen Hauptparameter."},
      {&QFDIAGLO::Erdkugel_Click, "Dialog Globussegmente 3: Was die Erdgröße für eine Rolle spielt ...",
       "Die Globengröße ist vom Erdradius abhängig."},
      {&QFDIAGLO::Hintergrundinfo_Click, "Hintergrund: Wie Quorel Globussegmente intern rechnet ...",
       "Globussegmente werden quorel-intern mit einem „fest verdrahteten“ RTA-Programm erzeugt."},
  };
  for (const auto& t : texts) {
    h->clearRecords();
    h->answerBox(t.title, kIdOK);
    (w->*t.click)();
    ASSERT_EQ(h->boxes().size(), 1u) << t.title;
    EXPECT_EQ(h->boxes()[0].prompt.rfind(t.start, 0), 0u) << t.title;
  }
  // The box checked here is the last one shown, the background text, which lists the registers
  // with tabs and ends with a blank line.
  EXPECT_NE(h->boxes()[0].prompt.find("\tr0\tSegmentzahl n  \r\n\tr1\tSymmetriemodus evenmode"), std::string::npos);
  EXPECT_EQ(h->boxes()[0].prompt.substr(h->boxes()[0].prompt.size() - 4), "\r\n\r\n");
}

}  // namespace
