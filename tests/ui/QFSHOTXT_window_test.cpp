// The text window: calling protocol, activation, closing, clipboard, reset,
// conversion, saving, information items and resizing, driven through its
// handlers with the scripted platform double.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/HFSERVICES.h"
#include "core/QDGLOBAL.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/headless/gtest.h"
#include "platform/text.h"
#include "ui/QFSHOTXT.h"

using namespace qfshotxt;
using platform::kIdCancel;
using platform::kIdNo;
using platform::kIdOK;
using platform::kIdYes;

namespace {

// Binary mode keeps every \r\n and every byte exactly as written, so the save test can compare the
// file byte for byte with the expected Windows bytes.
std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Delivers all posted DeferredDelete events at once, so objects scheduled with deleteLater are
// destroyed now and not on some later event-loop turn, before the next step creates a fresh
// window.
void shotxtWinFlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class TextWindow : public platform::headless::HeadlessTest {
 protected:
  // HFInstall comes first so that closeQuietly, which may unload a window left over from an
  // earlier test, runs with this test's instance installed. The public members are then reset
  // because they outlive unloads, so a help page or font flag from another test would otherwise
  // reach the new window.
  void SetUp() override {
    HFInstall(&hf);
    closeQuietly();
    QFSHOTXTPublic = QFSHOTXTMembers{};
    // A marker text that no close ever hands back, so a case can tell a refused close (the marker
    // stays) from one that handed a text back.
    GLBEditorText = "<vorher>";
    GLBEditorFile = "a.txt";
  }
  // Undoes SetUp in reverse order: the window is ended while the test's instance is still
  // installed, and only then is it removed.
  void TearDown() override {
    closeQuietly();
    HFInstall(nullptr);
  }
  // Ends any window without questions (display mode never asks).
  static void closeQuietly() {
    if (TextWindowLoaded()) {
      QFSHOTXT& w = TextWindowForm();
      w.SetLocked(true);
      // The lock is applied by activation here, as everywhere in these tests, so Form_Activate
      // must follow SetLocked before the unload, or an edit window with a changed text could still
      // ask its question.
      w.Form_Activate();
      TextWindowUnload();
    }
    // Flushes even when nothing was loaded, so a window that the test itself unloaded is destroyed
    // as well.
    shotxtWinFlushDeletes();
  }
  // A window as an editing caller prepares it, activated.
  QFSHOTXT& editWindow(const std::string& text) {
    TextWindowSetText(text);
    TextWindowSetLocked(false);
    QFSHOTXT& w = TextWindowForm();
    w.Form_Activate();
    return w;
  }
  std::string status() const { return hf.text2.text(); }

  HFHeadless hf;
};

// Looks the action up by object name, converted from UTF-8 because several names contain umlauts.
// A missing action records a failure naming it and counts as disabled, so the loop over names
// still runs to the end.
bool enabled(QFSHOTXT& w, const char* action) {
  auto* a = w.findChild<QAction*>(QString::fromUtf8(action));
  EXPECT_NE(a, nullptr) << action;
  return a && a->isEnabled();
}

}  // namespace

// ---- calling protocol and activation -----------------------------------------------

TEST_F(TextWindow, PublicMembersStartAndSurviveUnloads) {
  // These are the defaults that SetUp restores through value initialisation.
  EXPECT_EQ(QFSHOTXTMembers{}.HelpPage, "<leer>");
  EXPECT_FALSE(QFSHOTXTMembers{}.FontIsMonospaced);

  // Set while no window exists, so they land in QFSHOTXTPublic. The unload below must leave both
  // values as they are.
  TextWindowSetHelpPage("Matrizen");
  TextWindowSetFontIsMonospaced(true);
  // Creates a window only so there is something to unload; an unchanged display window is not
  // refused, so the unload returns true.
  TextWindowForm();
  ASSERT_TRUE(TextWindowUnload());
  EXPECT_FALSE(TextWindowLoaded());
  EXPECT_EQ(QFSHOTXTPublic.HelpPage, "Matrizen");
  EXPECT_TRUE(QFSHOTXTPublic.FontIsMonospaced);

  // A fresh window picks them up; "Aktuelle Hilfe" names the page.
  QFSHOTXT& w = TextWindowForm();
  // FontIsMonospaced set to true shows up as Courier New in a newly created window.
  EXPECT_EQ(w.Text->font().family(), "Courier New");
  h->answerBox("Quorel", kIdOK);
  // The help item shows exactly one OK box and names the stored help page in the status text.
  w.mnuHilfe_Click();
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "QFSHOTXT ist ein einfacher Texteditor");
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbOK);
  EXPECT_EQ(status(), "Editor: Hilfsseite Matrizen aufgerufen.");
}

// TextWindowSetLocked is never called, so the window starts locked, in display mode, and shows its
// design caption with the coding still unknown.
TEST_F(TextWindow, FreshWindowIsADisplayWindowWithTheDesignCaption) {
  TextWindowSetText("Zeile 1\r\nZeile 2");
  QFSHOTXT& w = TextWindowForm();
  EXPECT_TRUE(TextWindowLocked());
  EXPECT_EQ(TextWindowCaption(), "Quorel - Texteditor");
  EXPECT_EQ(w.Codepagetext->text(), "Zeichenbelegung: unbestimmt");
  // Shows the window without blocking, so the test goes on with it visible; TextWindowShow(true)
  // in the next test does not return until the window is closed.
  TextWindowShow(false);
  EXPECT_TRUE(w.isVisible());
  w.Form_Activate();

  // In display mode every item that changes the text or its coding is off. Saving, printing,
  // copying, closing and the two help items stay on.
  for (const char* off : {"mnuRücksetzen", "mnuAbbrechen", "mnuAusschneiden", "mnuEinfügen", "mnuInDOS",
                          "mnuInWin", "mnuCodePageHilfe"})
    EXPECT_FALSE(enabled(w, off)) << off;
  for (const char* on : {"mnuAbspeichern", "mnuDrucken", "mnuSchliessen", "mnuKopieren", "mnuHilfe", "mnuEdithilfe"})
    EXPECT_TRUE(enabled(w, on)) << on;
  // Display mode hides the Abbrechen button, and both close controls read just "Beenden" with no
  // "Übernehmen".
  EXPECT_TRUE(w.findChild<QPushButton*>("Abbrechen")->isHidden());
  EXPECT_EQ(w.findChild<QAction*>("mnuSchliessen")->text(), "&Beenden");
  EXPECT_EQ(w.findChild<QPushButton*>("Schließen")->text(), "B&eenden");
  EXPECT_FALSE(w.AcceptOnCloseValue());
  EXPECT_EQ(w.ReferenceTextValue(), "Zeile 1\r\nZeile 2");
}

// Follows the caller's order: unload, then help page, font, caption, text and lock, then the modal
// show, which only returns after the window is gone.
TEST_F(TextWindow, CallerSetsCaptionTextAndModeThenEditsModally) {
  TextWindowUnload();
  TextWindowSetHelpPage("Texteditor");
  TextWindowSetFontIsMonospaced(true);
  TextWindowSetCaption("Textdatei /tmp/x.txt");
  TextWindowSetText("alt\r\n");
  TextWindowSetLocked(false);
  EXPECT_EQ(TextWindowCaption(), "Textdatei /tmp/x.txt");

  bool ran = false;
  // A zero-timeout timer fires once the modal loop of TextWindowShow(true) is running. Without it
  // the test would block in that call, because nothing else could close the window.
  QTimer::singleShot(0, [&] {
    ran = true;
    QFSHOTXT& w = TextWindowForm();
    EXPECT_EQ(QApplication::activeModalWidget(), &w);
    EXPECT_EQ(w.ReferenceTextValue(), "alt\r\n") << "activation took the text";
    EXPECT_TRUE(w.AcceptOnCloseValue());
    w.SetTextValue("neu\r\n");
    // The queued Yes accepts the changed text, so the close hands "neu\r\n" back to GLBEditorText.
    h->answerBox("Sicherheitsabfrage", kIdYes);
    w.mnuSchliessen_Click();
  });
  TextWindowShow(true);
  // ran proves that the timer body ran inside the modal loop and not after it.
  EXPECT_TRUE(ran);
  EXPECT_FALSE(TextWindowLoaded());
  EXPECT_EQ(GLBEditorText, "neu\r\n");
  EXPECT_EQ(status(), "Editor geschlossen. Text geändert.");
}

// Unlocking and then activating enables every editing and coding item, shows the Abbrechen button
// and renames both close controls to "Beenden und Übernehmen".
TEST_F(TextWindow, EditModeActivation) {
  QFSHOTXT& w = editWindow("abc");
  for (const char* on : {"mnuRücksetzen", "mnuAbbrechen", "mnuAusschneiden", "mnuEinfügen", "mnuInDOS", "mnuInWin",
                         "mnuCodePageHilfe", "mnuSchliessen"})
    EXPECT_TRUE(enabled(w, on)) << on;
  EXPECT_FALSE(w.findChild<QPushButton*>("Abbrechen")->isHidden());
  EXPECT_EQ(w.findChild<QAction*>("mnuSchliessen")->text(), "&Beenden und Übernehmen");
  EXPECT_EQ(w.findChild<QPushButton*>("Schließen")->text(), "B&eenden und Übernehmen");
  EXPECT_TRUE(w.AcceptOnCloseValue());
}

TEST_F(TextWindow, ActivationResetsSizeFontCodingAndReference) {
  QFSHOTXT& w = editWindow("Müßig");
  auto* bar = w.findChild<QScrollBar*>("HScroll1");
  auto* punkt = w.findChild<QLineEdit*>("Punkt");
  // Bar value and point size as these tests see them: 1 gives 4, 7 gives 10, 8 gives 12 and 10
  // gives 16. The default index 7 is therefore 10 points.
  EXPECT_EQ(w.TextSizeIndexValue(), 7);
  EXPECT_EQ(punkt->text(), "10");
  EXPECT_EQ(w.Text->font().pointSize(), 10);

  // Moving the bar alone updates the Punkt field, the font size and the status text, with no
  // further handler call.
  bar->setValue(10);
  EXPECT_EQ(status(), "Textgröße 16 eingestellt.");
  EXPECT_EQ(punkt->text(), "16");
  EXPECT_EQ(w.Text->font().pointSize(), 16);
  bar->setValue(1);
  EXPECT_EQ(status(), "Textgröße 4 eingestellt.");

  // The font button names the other font, in that font.
  auto* button = w.findChild<QPushButton*>("Schriftart");
  // After the SetUp reset FontIsMonospaced is false, so the text starts in the proportional
  // family.
  EXPECT_EQ(w.Text->font().family(), "MS Sans Serif");
  EXPECT_EQ(button->text(), "Textschrift");
  EXPECT_EQ(button->font().family(), "Courier New");
  // Each click flips QFSHOTXTPublic.FontIsMonospaced and swaps the family while keeping the size.
  // The button then names the other font and is drawn in it.
  w.Schriftart_Click();
  EXPECT_TRUE(QFSHOTXTPublic.FontIsMonospaced);
  EXPECT_EQ(w.Text->font().family(), "Courier New");
  EXPECT_EQ(w.Text->font().pointSize(), 4) << "the size stays";
  EXPECT_EQ(button->text(), "Satzschrift");
  EXPECT_EQ(button->font().family(), "MS Sans Serif");
  EXPECT_EQ(status(), "Satzschrift (»MS Sans Serif«) eingestellt.");
  w.Schriftart_Click();
  EXPECT_EQ(status(), "Textschrift (»Courier New«) eingestellt.");
  // A third click leaves Courier New active, so the activation below can show that it keeps the
  // family while it resets the size.
  w.Schriftart_Click();

  // Converting and editing before activation lets the test tell what activation resets (size,
  // conversion items, reference) from what it keeps (family, coding label).
  w.mnuInDOS_Click();
  w.SetTextValue("geändert");
  hf.text2.log.clear();
  w.Form_Activate();  // the user comes back from another window
  EXPECT_EQ(w.TextSizeIndexValue(), 7);
  EXPECT_EQ(bar->value(), 7);
  EXPECT_EQ(punkt->text(), "10");
  EXPECT_EQ(w.Text->font().pointSize(), 10);
  EXPECT_EQ(w.Text->font().family(), "Courier New");
  // Exactly one size message shows that the reset from 4 back to 10 points is reported once.
  EXPECT_EQ(hf.text2.log, std::vector<std::string>{"Textgröße 10 eingestellt."});
  EXPECT_TRUE(enabled(w, "mnuInDOS"));
  EXPECT_TRUE(enabled(w, "mnuInWin"));
  EXPECT_EQ(w.Codepagetext->text(), "Zeichenbelegung: DOS") << "the label is left alone";
  EXPECT_EQ(w.ReferenceTextValue(), "geändert");

  // Unmoved bar: no message.
  hf.text2.log.clear();
  w.Form_Activate();
  // The bar already stands at 7, so no message comes: activation reports the size only when the
  // value actually changes.
  EXPECT_TRUE(hf.text2.log.empty());
}

// ---- closing -----------------------------------------------------------------------

TEST_F(TextWindow, CloseProtocol) {
  // Each row is one way of closing: it sets the mode, whether the text changes, the answer to the
  // one possible box, and then checks whether the window closed, what GLBEditorText holds and the
  // status text.
  enum Command { Beenden, AbbrechenCmd, CloseBox };
  struct Case {
    const char* what;
    bool locked;
    Command command;
    bool change;
    int answer;  // 0: no question expected
    bool closes;
    const char* handBack;  // GLBEditorText afterwards
    const char* status;
  };
  // The value "neu €→" stands for the changed text. The check below compares it as "neu €?",
  // because € has a Windows-1252 code and → has none.
  const Case cases[] = {
      {"accept unchanged", false, Beenden, false, 0, true, "alt", "Editor geschlossen. Textdatei a.txt unverändert."},
      {"accept changed, yes", false, Beenden, true, kIdYes, true, "neu €→", "Editor geschlossen. Text geändert."},
      {"accept changed, no", false, Beenden, true, kIdNo, false, "<vorher>", "Editor schliessen abgebrochen."},
      {"accept changed, cancel", false, Beenden, true, kIdCancel, false, "<vorher>", "Editor schliessen abgebrochen."},
      {"accept changed by close box", false, CloseBox, true, kIdYes, true, "neu €→", "Editor geschlossen. Text geändert."},
      {"discard changed, ok", false, AbbrechenCmd, true, kIdOK, true, "alt", "Editor mit Verwerfen aller Änderungen beendet."},
      {"discard changed, cancel", false, AbbrechenCmd, true, kIdCancel, false, "<vorher>", "Editorabbruch abgewehrt."},
      {"discard unchanged", false, AbbrechenCmd, false, 0, true, "alt", "Editor ohne Textänderung beendet."},
      {"display window", true, Beenden, true, 0, true, "neu €→", "Editor ohne Textänderung beendet."},
      {"display window, close box", true, CloseBox, false, 0, true, "alt", "Editor ohne Textänderung beendet."},
  };
  // Every case starts from a closed window, empty records and the marker text, so box counts and
  // hand-backs belong to that case alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    closeQuietly();
    h->clearRecords();
    GLBEditorText = "<vorher>";
    TextWindowSetText("alt");
    TextWindowSetLocked(c.locked);
    QFSHOTXT& w = TextWindowForm();
    // Shows the window non-modally, so each close command returns to the test and the outcome can
    // be checked straight away.
    TextWindowShow(false);
    w.Form_Activate();
    if (c.change) w.SetTextValue("neu €→");
    if (c.answer) h->answerBox("Sicherheitsabfrage", c.answer);
    switch (c.command) {
      case Beenden: w.mnuSchliessen_Click(); break;
      case AbbrechenCmd: w.Abbrechen_Click(); break;
      case CloseBox: w.close(); break;
    }
    // One box when an answer is queued and none otherwise. A changed display window closes without
    // asking.
    EXPECT_EQ(h->boxes().size(), c.answer ? 1u : 0u);
    if (c.answer) {
      const auto& box = h->boxes()[0];
      EXPECT_EQ(box.title, "Sicherheitsabfrage");
      // Abbrechen warns with OK/Cancel that all changes are lost. Beenden and the close box ask
      // with Yes/No/Cancel whether to take over the changed text.
      if (c.command == AbbrechenCmd) {
        EXPECT_EQ(box.prompt, "Abbrechen: Alle Änderungen an der Textdatei a.txt gehen verloren!");
        EXPECT_EQ(box.buttons, platform::kMbOKCancel);
      } else {
        EXPECT_EQ(box.prompt,
                  "Schließen: Textdatei a.txt wurde geändert.\r\n\r\nGeänderten Text übernehmen?\r\n\r\n"
                  "(Im Fall »Nein« muß der Editor mit »Abbrechen« verlassen werden)");
        EXPECT_EQ(box.buttons, platform::kMbYesNoCancel);
      }
    }
    // No or Cancel keeps the window loaded and visible with the edited text, and GLBEditorText
    // keeps the marker.
    EXPECT_EQ(TextWindowLoaded(), !c.closes);
    EXPECT_EQ(GLBEditorText, c.handBack == std::string("neu €→") ? "neu €?" : c.handBack)
        << "a character without a Windows-1252 code is handed back as ?";
    EXPECT_EQ(status(), c.status);
    if (!c.closes) {
      EXPECT_EQ(TextWindowText(), "neu €→") << "the box keeps its text";
      EXPECT_TRUE(w.isVisible());
    }
    // Destroys the closed window before the next case's closeQuietly looks for a loaded one.
    shotxtWinFlushDeletes();
  }
}

// A refused Abbrechen makes the close box ask the Abbrechen question again, not the Schließen one,
// and its OK discards the edit, so "alt" is handed back.
TEST_F(TextWindow, RefusedAbbrechenAsksTheSameOnTheCloseBox) {
  QFSHOTXT& w = editWindow("alt");
  TextWindowShow(false);
  w.SetTextValue("neu");
  h->answerBox("Sicherheitsabfrage", kIdCancel);
  w.mnuAbbrechen_Click();
  EXPECT_TRUE(TextWindowLoaded());
  h->answerBox("Sicherheitsabfrage", kIdOK);
  w.close();
  ASSERT_EQ(h->boxes().size(), 2u);
  EXPECT_EQ(h->boxes()[1].prompt, h->boxes()[0].prompt);
  EXPECT_FALSE(TextWindowLoaded());
  EXPECT_EQ(GLBEditorText, "alt");
  shotxtWinFlushDeletes();
}

// TextWindowUnload runs the same close question. No refuses and returns false with the window
// still loaded; Yes returns true and hands the text back; with nothing loaded it returns true at
// once.
TEST_F(TextWindow, CallerUnloadRunsTheProtocolAndMayBeRefused) {
  QFSHOTXT& w = editWindow("alt");
  w.SetTextValue("neu");
  h->answerBox("Sicherheitsabfrage", kIdNo);
  EXPECT_FALSE(TextWindowUnload());
  EXPECT_TRUE(TextWindowLoaded());
  h->answerBox("Sicherheitsabfrage", kIdYes);
  EXPECT_TRUE(TextWindowUnload());
  EXPECT_FALSE(TextWindowLoaded());
  EXPECT_EQ(GLBEditorText, "neu");
  EXPECT_TRUE(TextWindowUnload()) << "nothing loaded: nothing to do";
}

// ---- clipboard and positions ----------------------------------------------------------

TEST_F(TextWindow, ClipboardCountsOnTheCrLfText) {
  QFSHOTXT& w = editWindow("ab\r\ncd");

  // Cut without a selection: text unchanged, empty clipboard.
  platform::setClipboardText("alt");
  w.SetSelStart(4);
  w.mnuAusschneiden_Click();
  EXPECT_EQ(platform::clipboardText(), "");
  EXPECT_EQ(w.TextValue(), "ab\r\ncd");

  // Position 4 is after the line end (2 characters).
  w.SetSelStart(4);
  w.SetSelLength(1);
  EXPECT_EQ(w.SelText(), "c");
  w.mnuAusschneiden_Click();
  EXPECT_EQ(platform::clipboardText(), "c");
  EXPECT_EQ(w.TextValue(), "ab\r\nd");
  EXPECT_EQ(w.SelStart(), 4);
  EXPECT_EQ(w.SelLength(), 0);

  // Across the line end.
  w.SetTextValue("äb\r\ncd");
  // ä counts as one character, so positions 1 to 3 are "b\r\n", and the cut leaves "äcd" with the
  // caret at 1.
  w.SetSelStart(1);
  w.SetSelLength(3);
  w.mnuKopieren_Click();
  EXPECT_EQ(platform::clipboardText(), "b\r\n");
  w.mnuAusschneiden_Click();
  EXPECT_EQ(w.TextValue(), "äcd");
  EXPECT_EQ(w.SelStart(), 1);

  // Paste keeps the selection after the pasted text, caret before it.
  w.SetTextValue("ab\r\ncd");
  w.SetSelStart(4);
  w.SetSelLength(1);
  platform::setClipboardText("XY\r\nZ");
  // The clipboard text goes in at position 4 and the selected c stays behind it, giving
  // "ab\r\nXY\r\nZcd".
  w.mnuEinfügen_Click();
  EXPECT_EQ(w.TextValue(), "ab\r\nXY\r\nZcd");
  EXPECT_EQ(w.SelStart(), 4);
  EXPECT_EQ(w.SelLength(), 0);
}

// ---- Rücksetzen and conversion ---------------------------------------------------------

TEST_F(TextWindow, ResetAsksOnlyForAChangedText) {
  // Reset compares the text with the reference. When they are equal it asks nothing and only
  // enables both conversion items again.
  QFSHOTXT& w = editWindow("Müßig");
  w.mnuInDOS_Click();
  EXPECT_FALSE(enabled(w, "mnuInDOS"));
  w.SetTextValue("Müßig");  // back to the reference by hand
  w.mnuRücksetzen_Click();  // no box: the double would fail the test
  EXPECT_TRUE(h->boxes().empty());
  EXPECT_TRUE(enabled(w, "mnuInDOS"));
  EXPECT_TRUE(enabled(w, "mnuInWin"));

  // With a changed text it asks, and Cancel keeps "anders" unchanged.
  w.SetTextValue("anders");
  h->answerBox("Sicherheitsabfrage", kIdCancel);
  w.mnuRücksetzen_Click();
  EXPECT_EQ(w.TextValue(), "anders");
  EXPECT_EQ(status(), "Editor: Text doch nicht zurückgesetzt.");

  // After InWin, OK restores the reference "Müßig" and enables both items, but the coding label
  // keeps saying Windows. Two boxes in all: the Cancel one and this one.
  w.mnuInWin_Click();
  h->answerBox("Sicherheitsabfrage", kIdOK);
  w.mnuRücksetzen_Click();
  ASSERT_EQ(h->boxes().size(), 2u);
  EXPECT_EQ(h->boxes()[1].prompt, "Rücksetzen: Alle Änderungen gehen verloren!");
  EXPECT_EQ(h->boxes()[1].buttons, platform::kMbOKCancel);
  EXPECT_EQ(w.TextValue(), "Müßig");
  EXPECT_EQ(status(), "Editor: Text zurückgesetzt.");
  EXPECT_TRUE(enabled(w, "mnuInDOS"));
  EXPECT_TRUE(enabled(w, "mnuInWin"));
  EXPECT_EQ(w.Codepagetext->text(), "Zeichenbelegung: Windows") << "the label is left alone";
}

TEST_F(TextWindow, ConversionItemsFollowTheCoding) {
  QFSHOTXT& w = editWindow("Müßig →\r\n");
  w.mnuInDOS_Click();
  // DOS ü is 129, which Windows-1252 leaves undefined (U+0081); ß is 225 (á).
  EXPECT_EQ(w.TextValue(), platform::fromCp1252("M\x81\xe1ig ") + "→\r\n");
  EXPECT_EQ(w.Codepagetext->text(), "Zeichenbelegung: DOS");
  EXPECT_FALSE(enabled(w, "mnuInDOS"));
  EXPECT_TRUE(enabled(w, "mnuInWin"));
  EXPECT_NE(w.TextValue(), w.ReferenceTextValue()) << "a converted text counts as changed";

  // InWin after InDOS gives back the exact original text, including the arrow that InDOS left as
  // it was. In each coding the item for the current coding is disabled.
  w.mnuInWin_Click();
  EXPECT_EQ(w.TextValue(), "Müßig →\r\n");
  EXPECT_EQ(w.Codepagetext->text(), "Zeichenbelegung: Windows");
  EXPECT_TRUE(enabled(w, "mnuInDOS"));
  EXPECT_FALSE(enabled(w, "mnuInWin"));
}

// ---- saving and printing ---------------------------------------------------------------

TEST_F(TextWindow, SaveWritesTheExactWindowsBytes) {
  // The old file is longer than the new text, so any leftover bytes would show that the file was
  // not truncated.
  const std::string path = "txtwin_save.txt";
  {
    std::ofstream f(path, std::ios::binary);
    f << "a much longer old content that must be gone afterwards\r\n";
  }
  // The file gets one byte per character with \r\n kept, and ↑, which has no Windows-1252 code, is
  // written as ?, as in the close hand-back.
  QFSHOTXT& w = editWindow("Müßig\r\nZeile 2 € ↑");
  w.SetTextValue("Müßig\r\nZeile 2 € ↑ neu");
  h->answerSave(path);
  w.mnuAbspeichern_Click();
  ASSERT_EQ(h->dialogs().size(), 1u);
  const auto& req = h->dialogs()[0].request;
  EXPECT_TRUE(req.save);
  EXPECT_EQ(req.title, "Text in Datei sichern ...");
  EXPECT_EQ(req.filter, "Textdateien|*.txt|Alle Dateien|*.*|");
  EXPECT_EQ(req.defaultExt, "txt");
  // The save dialog asks before overwriting and hides the read-only option.
  EXPECT_TRUE(req.flags & platform::OFN_OVERWRITEPROMPT);
  EXPECT_TRUE(req.flags & platform::OFN_HIDEREADONLY);
  EXPECT_EQ(readFile(path), "M\xFC\xDFig\r\nZeile 2 \x80 ? neu");
  EXPECT_EQ(w.TextValue(), "Müßig\r\nZeile 2 € ↑ neu") << "the box keeps its characters";
  EXPECT_EQ(GLBEditorFile, path);
  EXPECT_EQ(TextWindowCaption(), "Texteditor " + path);
  EXPECT_EQ(status(), "Editor: Text in Datei " + path + " abgespeichert.");
  EXPECT_EQ(w.ReferenceTextValue(), "Müßig\r\nZeile 2 € ↑") << "saving is no new reference";
  EXPECT_TRUE(w.AcceptOnCloseValue());

  // Empty text: an empty file.
  w.SetTextValue("");
  h->answerSave(path);
  w.mnuAbspeichern_Click();
  EXPECT_EQ(readFile(path), "");
  std::remove(path.c_str());
}

// Cancelling the dialog only sets the status text; the caption, GLBEditorFile and the box list
// stay untouched.
TEST_F(TextWindow, SaveCancelledOrFailed) {
  QFSHOTXT& w = editWindow("Text");
  TextWindowSetCaption("Textdatei a.txt");
  h->cancelDialog();
  w.mnuAbspeichern_Click();
  EXPECT_EQ(status(), "Editor: Abbruch bei Dateidialog für Abspeichern.");
  EXPECT_EQ(TextWindowCaption(), "Textdatei a.txt");
  EXPECT_EQ(GLBEditorFile, "a.txt");
  EXPECT_TRUE(h->boxes().empty());

  // A directory that does not exist makes the write fail. An error box and status follow,
  // GLBEditorFile already holds the chosen name, and the caption is left alone.
  const std::string bad = "txtwin_no_such_dir/x.txt";
  h->answerSave(bad);
  h->answerBox("Fehlermitteilung", kIdOK);
  w.mnuAbspeichern_Click();
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "Text sichern ist fehlgeschlagen!");
  EXPECT_EQ(h->boxes()[0].buttons, platform::kMbOK);
  EXPECT_EQ(status(), "Editor: Fehler beim Abspeichern.");
  EXPECT_EQ(GLBEditorFile, bad) << "the chosen name was taken before the failure";
  EXPECT_EQ(TextWindowCaption(), "Textdatei a.txt");

  // A blank name is a failure too.
  h->answerSave("   ");
  h->answerBox("Fehlermitteilung", kIdOK);
  w.mnuAbspeichern_Click();
  EXPECT_EQ(status(), "Editor: Fehler beim Abspeichern.");
}

// Printing always uses 10 points, whatever the screen size (16 here), in the current family, with
// the origin at 1/14 of the width and 1/20 of the height.
TEST_F(TextWindow, PrintsInTenPointOfTheCurrentFont) {
  QFSHOTXT& w = editWindow("Zeile 1\r\nZeile 2");
  w.findChild<QScrollBar*>("HScroll1")->setValue(10);  // 16 points on screen
  w.mnuDrucken_Click();
  // Switching the font between the two prints makes the second print use Courier New.
  w.Schriftart_Click();
  w.mnuDrucken_Click();
  ASSERT_EQ(h->prints().size(), 2u);
  EXPECT_EQ(h->prints()[0].text, "Zeile 1\r\nZeile 2");
  EXPECT_EQ(h->prints()[0].options.fontSize, 10);
  EXPECT_DOUBLE_EQ(h->prints()[0].options.originXFraction, 1.0 / 14.0);
  EXPECT_DOUBLE_EQ(h->prints()[0].options.originYFraction, 1.0 / 20.0);
  EXPECT_EQ(h->prints()[0].options.fontFamily, "MS Sans Serif");
  EXPECT_EQ(h->prints()[1].options.fontSize, 10);
  EXPECT_EQ(h->prints()[1].options.fontFamily, "Courier New");
  EXPECT_EQ(status(), "Editor: Text an Drucker gesendet.");

  // With no printer available there is one Quorel box and an error status.
  h->setPrinterAvailable(false);
  h->answerBox("Quorel", kIdOK);
  w.mnuDrucken_Click();
  ASSERT_EQ(h->boxes().size(), 1u);
  EXPECT_EQ(h->boxes()[0].prompt, "Beim Drucken des Textes gab es Probleme.");
  EXPECT_EQ(status(), "Editor: Fehler beim Drucken des Textes.");
}

// ---- information items -------------------------------------------------------------------

TEST_F(TextWindow, EditorInformationCountsOnTheCrLfText) {
  struct Case {
    const char* text;
    int chars, lines;
  };
  // Characters count \r\n as two and lines are the line ends plus one, with empty text giving
  // zero. For "ü\r\n\r\n" that is 1+2+2 = 5 characters and 3 lines; "abc\r\n" has 2 lines, because
  // a trailing line end opens an empty line.
  const Case cases[] = {
      {"", 0, 0}, {"abc", 3, 1}, {"abc\r\n", 5, 2}, {"a\r\nb", 4, 2}, {"ü\r\n\r\n", 5, 3},
  };
  QFSHOTXT& w = editWindow("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    h->clearRecords();
    w.SetTextValue(c.text);
    h->answerBox("Über den Quorel-Editor", kIdOK);
    w.mnuEdithilfe_Click();
    ASSERT_EQ(h->boxes().size(), 1u);
    const std::string& m = h->boxes()[0].prompt;
    EXPECT_NE(m.find("Aktuelle Textlänge: \t" + std::to_string(c.chars) + " Zeichen\r\n"), std::string::npos) << m;
    EXPECT_NE(m.find("Aktuelle Textzeilenanzahl: \t" + std::to_string(c.lines) + " Zeile(n)\r\n"), std::string::npos);
  }
  // The status comes from the last case's call.
  EXPECT_EQ(status(), "Editor: Interne Hilfsseite aufgerufen.");
}

TEST_F(TextWindow, EditorInformationTextsByMode) {
  // For the text "ab" both modes report 2 characters and 1 line, so this block is the same in both
  // texts.
  const std::string common =
      "\r\nDen Bildschirmtext gibt es in Satzschrift oder\r\n"
      "Textschrift von 4 bis 16 Punkt.    \r\n\r\n"
      "Den Druckertext gibt es auch in Satz- und Textschrift,\r\n"
      "damit aber 128 Zeichen auf eine Zeile passen wird immer\r\n"
      "in 7 Punkt gedruckt.\r\n\r\n"
      "Aktuelle Textlänge: \t2 Zeichen\r\n"
      "Aktuelle Textzeilenanzahl: \t1 Zeile(n)\r\n";
  const std::string fonts =
      "Satzschriftname:          \tMS Sans Serif\r\n"
      "Textschriftname:          \tCourier New\r\n";

  TextWindowSetText("ab");
  QFSHOTXT& d = TextWindowForm();
  h->answerBox("Über den Quorel-Editor", kIdOK);
  d.mnuEdithilfe_Click();
  // The display-mode text lists only Strg+C and shows the size as "Satzschrift 10 Punkt" with no
  // full stop.
  EXPECT_EQ(h->boxes().back().prompt,
            "Der Quorel-Editor zeigt ein ganz kleines Programm zur \r\nAnzeige einer Zeichenkette.\r\n\r\n"
            "    <Strg+C> =  \tKopieren\r\n" +
                common + "Aktuelle Schriftart:\t\tSatzschrift 10 Punkt\r\nAktueller Editormodus: \tAnzeige\r\n" + fonts);

  QFSHOTXT& e = editWindow("ab");
  e.Schriftart_Click();
  e.findChild<QScrollBar*>("HScroll1")->setValue(8);
  h->answerBox("Über den Quorel-Editor", kIdOK);
  e.mnuEdithilfe_Click();
  // After the font toggle and bar value 8, edit mode lists five keys and reports "Textschrift 12
  // Punkt." with a full stop.
  EXPECT_EQ(h->boxes().back().prompt,
            "Der Quorel-Editor ist ein ganz kleines Programm zur \r\nBearbeitung einer Zeichenkette.\r\n\r\n"
            "    <Strg+X> =  \tAusschneiden\r\n    <Strg+C> =  \tKopieren\r\n    <Strg+V> =  \tEinfügen\r\n"
            "    <Strg+Z> =  \tRückgängig\r\n    <Strg+Entf> =  \tZeile ab Cursor löschen\r\n" +
                common + "Aktuelle Schriftart:\t\tTextschrift 12 Punkt.\r\nAktueller Editormodus: \tEditieren\r\n" +
                fonts);
}

TEST_F(TextWindow, CodePageInformationNamesTheCodingState) {
  QFSHOTXT& w = editWindow("x");
  const std::string head =
      "Die Umlaute werden unter DOS und Windows verschieden kodiert.\r\n\r\n"
      "Damit es immer schön klappt, kann der Editor folgende Zeichen umkodieren:\r\n\r\n"
      "- Die Groß- und Kleinbuchstaben von  Ä  Å  Æ  Ç  É  Ñ  Ö  und  Ü.\r\n"
      "- Die Sonderzeichen  £  ª  º  ¿  ¬  ½  ¼  ¡  «  »  µ  ±  ÷  °  und  ².\r\n"
      "- Das ß.\r\n"
      "- Ausserdem werden die DOS-Unterstriche 196 bzw. 205 zu - bzw. = umkodiert.\r\n\r\n"
      "Dies sind genau die Zeichen, die sowohl auf den DOS-Codepages 437 und 850 einerseits und auf der "
      "Windows-ANSI-Belegung, der ISO-8859-1-Belegung und der Unicode-Belegung anderseits stets die gleichen "
      "Codes haben und (ausser ß) in allen Belegungen in Groß- und Kleinschreibung existieren.\r\n\r\n"
      "So haut bei diesen Zeichen immer alles hin.\r\n\r\n"
      "Aktuelle Codepage: \t";
  // Pointers to member handlers; nullptr is the state before any conversion. The last line of the
  // text names the coding of the most recent conversion.
  const std::pair<void (QFSHOTXT::*)(), std::string> steps[] = {
      {nullptr, "... ist noch nicht eingestellt"},
      {&QFSHOTXT::mnuInDOS_Click, "DOS (Umlaute nach Codepage 437 oder 850)"},
      {&QFSHOTXT::mnuInWin_Click, "Windows (Umlaute nach ANSI, ISO-8859-1 oder Unicode)"},
  };
  for (const auto& [step, state] : steps) {
    if (step) (w.*step)();
    h->answerBox("Über die Umkodierung", kIdOK);
    w.mnuCodePageHilfe_Click();
    EXPECT_EQ(h->boxes().back().prompt, head + state + "\r\n");
    EXPECT_EQ(status(), "Editor: Umkodierungs-Hilfsseite aufgerufen.");
  }
}

// ---- resizing ------------------------------------------------------------------------------

TEST_F(TextWindow, ResizeChangesTheTextBoxOnlyAboveTheLimits) {
  // OPTPicDesTy2 is global, so it is saved here and restored at the end for later tests.
  const int32_t savedOption = OPTPicDesTy2;
  QFSHOTXT& w = TextWindowForm();
  struct Case {
    int option, widthPx, heightPx;
    int expectWidth, expectHeight;  // -1: unchanged
  };
  // Sizes use 15 twips per pixel, so 900×600 px is 13500×9000 twips. For option 0 the text box
  // becomes (13500-300)/15 = 880 wide and (9000-1260)/15 = 516 high; options 8 and 18 also take
  // off a 300-twip border. At or below 420×1140 twips the box is left alone, and just above that
  // the height bottoms out at 0.
  const Case cases[] = {
      {0, 900, 600, (13500 - 300) / 15, (9000 - 1260) / 15},
      {8, 900, 600, (13500 - 300 - 300) / 15, (9000 - 1260 - 300) / 15},  // border 300 twips
      {18, 900, 600, (13500 - 300 - 300) / 15, (9000 - 1260 - 300) / 15},
      {21, 900, 600, (13500 - 300) / 15, (9000 - 1260) / 15},             // outside: no border
      {0, 28, 76, -1, -1},   // 420 x 1140 twips: both at the limit
      {0, 29, 77, 9, 0},     // just above: 435 - 300 twips wide, no height left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    OPTPicDesTy2 = c.option;
    // The geometry is reset after resize as well, because resize may already have changed the box;
    // this way only the direct Form_Resize call is measured.
    w.Text->setGeometry(8, 32, 801, 393);
    w.resize(c.widthPx, c.heightPx);
    w.Text->setGeometry(8, 32, 801, 393);
    w.Form_Resize();
    EXPECT_EQ(w.Text->width(), c.expectWidth < 0 ? 801 : c.expectWidth);
    EXPECT_EQ(w.Text->height(), c.expectHeight < 0 ? 393 : c.expectHeight);
  }
  OPTPicDesTy2 = savedOption;
}
