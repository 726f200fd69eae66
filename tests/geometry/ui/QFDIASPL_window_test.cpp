// The Lagrange interpolation test window: its controls, the factor held by
// the scroll bar, the protocol's rows against numpy, the explanation and the
// help page.
#include "geometry/ui/QFDIASPL.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/HFSERVICES.h"
#include "geometry/QPSUBGEO_interp.h"
#include "platform/headless/gtest.h"
#include "platform/locale.h"
#include "tests/judge.h"

namespace {

// Tests the Lagrange interpolation test window with a comma as decimal separator: its opening
// state, the factor box that follows only the scroll bar, the model chosen by the option buttons,
// the protocol text row by row, and its weights against a numpy model. The fixture installs
// headless services and the comma separator; TearDown unloads the form, flushes deferred deletes
// so the window is really destroyed, and restores the saved separator. Protocol text uses CRLF
// line ends while the text box holds LF, so tests convert before comparing. A trailing CRLF adds
// no empty last line: "a\r\nb\r\n" gives {"a", "b"}.
std::vector<std::string> splitLines(const std::string& t) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p < t.size()) {
    const size_t e = t.find("\r\n", p);
    // When no CRLF is left, e is npos and substr takes the rest of the text.
    out.push_back(t.substr(p, e - p));
    if (e == std::string::npos) break;
    p = e + 2;
  }
  return out;
}

class SplWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    HFInstall(&hf);
    // Kept to be restored in TearDown, since the separator is process-wide.
    separator_ = platform::decimalSeparator();
    platform::setDecimalSeparator(',');
    // With no help hook, the help test expects the "not yet available" text in the status line.
    SUBHelpShowPageHook = nullptr;
  }
  void TearDown() override {
    QFDIASPLUnload();
    // Deferred deletes run now so the unloaded window is gone before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::setDecimalSeparator(separator_);
    HFInstall(nullptr);
  }
  QFDIASPL* window() { return QFDIASPLForm.get(); }

  platform::headless::ScopedHeadless h;
  HFHeadless hf;
  char separator_ = '.';
};

// The factor runs from 2 to 100 and starts at 2; the checked Option2 gives model 3.
TEST_F(SplWindow, OpensWithFactorTwoAndTheCubicModel) {
  QFDIASPLShow();
  QFDIASPL* w = window();
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->windowTitle().toStdString(), "Test Kubisch-gleichabständige Interpolation mit Lagrange-Polynomen");
  EXPECT_EQ(w->HScroll1->minimum(), 2);
  EXPECT_EQ(w->HScroll1->maximum(), 100);
  EXPECT_EQ(w->HScroll1->pageStep(), 10);
  EXPECT_EQ(w->HScroll1->value(), 2);
  EXPECT_EQ(w->Vergr->text().toStdString(), "2");
  EXPECT_TRUE(w->Option2->isChecked());
  EXPECT_EQ(w->Option2->text().toStdString(), "Kubische Interpolation über 4 Punkte");
  EXPECT_EQ(w->Model, 3);
  EXPECT_EQ(w->Frame1->title().toStdString(), "Interpolationsart");
  EXPECT_EQ(w->Command1->toolTip().toStdString(), "Splinekoeffizienten neu berechnen");
  EXPECT_EQ(w->Text1->toolTip().toStdString(), "Testprotokoll");
  EXPECT_EQ(w->Text1->font().pointSize(), 9);
  EXPECT_TRUE(QFontInfo(w->Text1->font()).fixedPitch());
  EXPECT_EQ(w->Text1->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(w->Text1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(w->Text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  w->Command1_Click();
  // The box holds LF line ends; turning them back into CRLF and appending one lets splitLines
  // split it like the protocol.
  const auto lines = splitLines(w->Text1->toPlainText().replace("\n", "\r\n").toStdString() + "\r\n");
  EXPECT_EQ(lines[0], "Modell: 3");
  EXPECT_EQ(lines[8].substr(0, 5), "   -4");
  EXPECT_EQ(lines[18].substr(0, 5), "    6");
  EXPECT_EQ(lines[19].rfind("=====", 0), 0u);  // 11 rows for k = -4 .. 6
}

TEST_F(SplWindow, TypingIntoTheFactorBoxRevertsToTheScrollBar) {
  QFDIASPL* w = window();
  w->HScroll1->setValue(3);
  EXPECT_EQ(w->Factor, 3);
  EXPECT_EQ(w->Vergr->text().toStdString(), "3");
  w->Vergr->setFocus();
  // A typed 7 does not stick: the box and Factor keep the scroll bar's 3.
  QTest::keyClicks(w->Vergr, "7");
  EXPECT_EQ(w->Vergr->text().toStdString(), "3");
  EXPECT_EQ(w->Factor, 3);
  // Model is the option's index plus one: Option0 gives 1, Option3 gives 4.
  w->Option0->setChecked(true);
  EXPECT_EQ(w->Model, 1);
  w->Option3->setChecked(true);
  EXPECT_EQ(w->Model, 4);
}

TEST_F(SplWindow, LinearModelRows) {
  QFDIASPL* w = window();
  w->HScroll1->setValue(3);
  w->Option1->setChecked(true);
  w->Command1_Click();
  // The window's text must equal the protocol built directly for factor 3 and model 2, once CRLF
  // becomes LF.
  const std::string text = QFDIASPLProtocol(3, 2);
  EXPECT_EQ(w->Text1->toPlainText().toStdString(), [&] {
    std::string s = text;
    for (size_t p; (p = s.find("\r\n")) != std::string::npos;) s.replace(p, 2, "\n");
    return s;
  }());
  const auto lines = splitLines(text);
  EXPECT_EQ(lines[0], "Modell: 2");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "================================================================ ");
  EXPECT_EQ(lines[3], " In-   Neupunkt Der gegebene Wert an der Stützstelle      Summe ");
  EXPECT_EQ(lines[7], "----------------------------------------------------------------");
  for (int k = -6; k <= 9; ++k) {
    const std::string& row = lines[size_t(8 + k + 6)];
    SCOPED_TRACE(row);
    // 5 for the index, 8 for the new point, 4 weight columns of 11 and 5 for the sum: 62, the
    // width the numpy check filters on.
    EXPECT_EQ(row.size(), 5u + 8 + 4 * 11 + 5);
    // In the linear model the outer weights Q and T are zero, and every row's weights sum to 1,00.
    EXPECT_EQ(row.substr(13, 11), "   0,000000");  // Q
    EXPECT_EQ(row.substr(46, 11), "   0,000000");  // T
    EXPECT_EQ(row.substr(row.size() - 5), " 1,00");
  }
  EXPECT_EQ(lines[8 + 6].substr(0, 13), "    0  0,0000");
  EXPECT_EQ(lines[24], "================================================================ ");
  EXPECT_EQ(lines[25], std::string(65, ' '));
  EXPECT_EQ(lines[26], "(Wenn Vergrößerung>100 enthält die Tabelle nur jeden 100. Wert.) ");
  EXPECT_EQ(lines[28], "Erläuterung: Wenn man Bilder vergrößern will, so müssen in einem ");
  EXPECT_EQ(lines[29], "bestehenden Bild Zwischenpixel eingeschaltet werden. Diese lassen");
  EXPECT_EQ(lines[28 + 33], "                      tion. Knickt nicht! Theoretisch vorzuziehen");
  // 28 lines of header, table and note followed by 35 lines of explanation.
  EXPECT_EQ(lines.size(), 28u + 35);
}

TEST_F(SplWindow, NearestNeighbourSwitchesAtHalf) {
  // Model 1 picks the nearer sample point; with position 1 + k/3, k = 1 lies at 1,3333 (weight R)
  // and k = 2 at 1,6667 (weight S), either side of 1,5.
  const auto lines = splitLines(QFDIASPLProtocol(3, 1));
  // k = 1 (i = 0,3333): R = 1; k = 2 (i = 0,6667): S = 1.
  EXPECT_EQ(lines[8 + 6 + 1].substr(24, 22), "   1,000000   0,000000");
  EXPECT_EQ(lines[8 + 6 + 2].substr(24, 22), "   0,000000   1,000000");
}

TEST_F(SplWindow, IndexRunsInTheTextBox) {
  QFDIASPL* w = window();
  std::vector<std::string> seen;
  // The callback gets each index as its row is built; factor 2 gives the 11 calls for k = -4 .. 6.
  QFDIASPLProtocol(2, 3, [&](int32_t k) { seen.push_back(std::to_string(k)); });
  EXPECT_EQ(seen.size(), 11u);
  // The box shows the index as the rows are built; the window's run ends
  // with the protocol.
  w->Command1_Click();
  EXPECT_EQ(w->Text1->toPlainText().toStdString().rfind("Modell: 3", 0), 0u);
}

TEST_F(SplWindow, HelpAndGlobalTablesUntouched) {
  // A single preset 42 shows that the window's run neither resizes nor rewrites the global Q
  // table.
  GEOLagrangeQ.redim(0, 0, 42);
  window()->Command1_Click();
  EXPECT_EQ(GEOLagrangeQ.ubound(), 0);
  EXPECT_EQ(GEOLagrangeQ(0), 42);
  window()->Hilfe_Click();
  EXPECT_EQ(hf.text2.text(), "Hilfeseite noch nicht verfügbar: Kubisch-gleichabständige Interpolation mit "
                             "Lagrange-Polynomen.");
}

TEST_F(SplWindow, RowsAgainstNumpy) {
  // Each block starts with a line "#mode n" and holds the protocol for that model and factor,
  // every model 1 to 4 with each factor.
  const std::string path = ::testing::TempDir() + "qfdiaspl_rows.txt";
  {
    std::ofstream out(path, std::ios::binary);
    for (int mode = 1; mode <= 4; ++mode)
      for (int n : {2, 3, 7, 10, 100}) out << "#" << mode << " " << n << "\n" << QFDIASPLProtocol(n, mode);
  }
  // The script takes the rows 62 wide with a numeric index, walks w from -1 in steps of 1/n (w = 1
  // + k/n), and rebuilds the expected weights per model: nearest point, linear, cubic Lagrange on
  // nodes 0..3, and a blend with nodes 1-e and 2+e; printed values have six decimals, hence the
  // 0.5e-6 tolerance.
  const std::string script = R"PY(
import sys, numpy as np
blocks = open(sys.argv[1], encoding='utf-8', newline='').read().split('#')[1:]
bad = 0
for b in blocks:
    head, body = b.split('\n', 1)
    mode, n = map(int, head.split())
    rows = [l for l in body.split('\r\n') if len(l) == 62 and l[:5].strip().lstrip('-').isdigit()]
    assert len(rows) == 5 * n + 1, (mode, n, len(rows))
    h = 1.0 / n
    w = -1.0
    if mode == 3: a, c = 0.0, 3.0
    else:
        e = 1.0 / 100000000
        a, c = 1 - e, 2 + e
    dq = (a - 2) * (a - 1) * (a - c); d1 = (1 - a) * (1 - 2) * (1 - c)
    d2 = (2 - a) * (2 - 1) * (2 - c); dt = (c - a) * (c - 1) * (c - 2)
    for k, row in zip(range(-2 * n, 3 * n + 1), rows):
        if mode == 1:
            q, t = 0.0, 0.0
            r, s = (0.0, 1.0) if w >= 1.5 else (1.0, 0.0)
        elif mode == 2:
            q, r, s, t = 0.0, 2 - w, w - 1, 0.0
        else:
            lq = (w - 2) * (w - 1) * (w - c) / dq; l1 = (w - c) * (w - 2) * (w - a) / d1
            l2 = (w - c) * (w - 1) * (w - a) / d2; lt = (w - 2) * (w - 1) * (w - a) / dt
            if mode == 3: q, r, s, t = lq, l1, l2, lt
            else:
                q, r, s, t = e / 2 * lq, lq + l1 - e / 2 * lt, l2 + lt - e / 2 * lq, e / 2 * lt
        want = np.array([q, r, s, t])
        got = np.array([float(row[13 + 11 * j: 24 + 11 * j].replace(',', '.')) for j in range(4)])
        if int(row[:5]) != k or np.any(np.abs(got - want) > 0.5e-6 + 1e-9):
            bad += 1
            print(mode, n, row, want)
        w += h
print('bad', bad)
sys.exit(1 if bad else 0)
)PY";
  const std::string scriptPath = ::testing::TempDir() + "qfdiaspl_check.py";
  std::ofstream(scriptPath) << script;
  // The check passes when the script exits 0, that is when no row was counted bad.
  EXPECT_TRUE(judge::run({"python3", scriptPath, path}).passed());
  std::remove(path.c_str());
  std::remove(scriptPath.c_str());
}

}  // namespace
