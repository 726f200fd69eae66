// The scripted platform double: boxes, file and colour dialogs, the event
// pump, clipboard and printer records, and what happens to unscripted dialogs.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/fault.h"
#include "platform/headless/gtest.h"
#include "platform/printer.h"

using namespace platform;
using platform::headless::HeadlessTest;

namespace {

// One row per flag combination: the flags passed to MsgBox, then the button group, icon and
// 1-based default button the double must decode from them. The parts are added, so each row
// expects every part back unchanged after decoding.
struct BoxCase {
  int flags;
  int buttons, icon, defaultButton;
  int dismissed;  // the answer of a box nobody scripted
};
// In the dismissed column, a box with a Cancel button gives kIdCancel, Yes/No without Cancel gives
// kIdNo, and OK-only gives kIdOK.
const BoxCase kBoxCases[] = {
    {kMbOK, kMbOK, 0, 1, kIdOK},
    {kMbOKCancel + kMbIconExclamation, kMbOKCancel, kMbIconExclamation, 1, kIdCancel},
    {kMbYesNo + kMbIconQuestion + kMbDefaultButton2, kMbYesNo, kMbIconQuestion, 2, kIdNo},
    {kMbYesNoCancel + kMbDefaultButton3, kMbYesNoCancel, 0, 3, kIdCancel},
    {kMbOK + kMbIconCritical, kMbOK, kMbIconCritical, 1, kIdOK},
};

}  // namespace

// Three rules answer four boxes. The counted "Frage" rule serves two of them, and every box is
// recorded in call order.
TEST_F(HeadlessTest, ScriptedBoxesAreAnsweredByTitleAndTextAndRecorded) {
  // The first argument is matched against the title. The second box ("Bilddatei speichern") takes
  // this rule, because its text does not contain "geändert".
  h->answerBox("Bilddatei speichern", kIdOK);
  // An empty titleContains matches any title, so only the text decides. That makes this rule catch
  // the first box, whose title is "Neues Bild".
  h->answerBox({.titleContains = "", .textContains = "geändert", .answer = kIdNo});
  // The count 2 lets one rule answer two boxes. "Frage" is contained in both "Frage 1" and "Frage
  // 2", so both take it.
  h->answerBox("Frage", kIdYes, 2);

  // The text rule matches the second box although it was queued after the
  // title rule: answers are found by what they match, not by position.
  EXPECT_EQ(MsgBox("Bild wurde geändert. Soll es gesichert werden?", kMbYesNoCancel, "Neues Bild"), kIdNo);
  EXPECT_EQ(MsgBox("Kein aktueller Dateiname vorhanden.\r\nBitte »Speichern unter« verwenden.", kMbOK,
                   "Bilddatei speichern"),
            kIdOK);
  EXPECT_EQ(MsgBox("eins", kMbYesNo, "Frage 1"), kIdYes);
  EXPECT_EQ(MsgBox("zwei", kMbYesNo, "Frage 2"), kIdYes);
  // All rules are used up, including both uses of the counted one.
  EXPECT_EQ(h->pendingBoxAnswers(), 0u);

  ASSERT_EQ(h->boxes().size(), 4u);
  EXPECT_EQ(h->boxes()[0].title, "Neues Bild");
  // The record keeps the decoded button group as well as the raw flags.
  EXPECT_EQ(h->boxes()[0].buttons, kMbYesNoCancel);
  // The prompt is recorded verbatim, with its \r\n still in it.
  EXPECT_EQ(h->boxes()[1].prompt,
            "Kein aktueller Dateiname vorhanden.\r\nBitte »Speichern unter« verwenden.");
  EXPECT_TRUE(h->boxes()[3].scripted);
  EXPECT_TRUE(h->failures().empty());
}

// Each rule is used once unless given a count. The two "Radiotyp" rules therefore serve the first
// and second Radiotyp boxes in turn.
TEST_F(HeadlessTest, InputBoxesAreAnsweredFromTheScriptAndRecorded) {
  h->answerInput("Radiotyp", "CMYK");
  h->cancelInput("Radiotyp");
  // Rules are tried in the order queued: the catch-all comes last.
  h->answerInput({.titleContains = "Name", .textContains = "zweite", .text = "B"});
  // Empty title and count -1: this matches every remaining box for good, returning each box's own
  // preset.
  h->acceptInputPreset("", -1);

  EXPECT_EQ(InputBox("Freier Radiotyp\r\n\r\n(<Leer> = Abbrechen)", "Radiotyp", "RGB"), "CMYK");
  // The second Radiotyp box gets the cancel rule, so it returns an empty text.
  EXPECT_EQ(InputBox("Freier Radiotyp", "Radiotyp", "RGB"), "");
  EXPECT_EQ(InputBox("die zweite Frage", "Name", "A"), "B");
  // The empty title here is recorded as the program name, "Quorel".
  EXPECT_EQ(InputBox("noch eine", "", "Vorschlag"), "Vorschlag");
  // The "Name"/"zweite" rule was used at the line before last. This box's text also lacks
  // "zweite", so the catch-all returns the preset "A".
  EXPECT_EQ(InputBox("und noch eine", "Name", "A"), "A");
  EXPECT_EQ(h->pendingInputAnswers(), 1u);  // the endless preset rule stays

  ASSERT_EQ(h->inputs().size(), 5u);
  EXPECT_EQ(h->inputs()[0].prompt, "Freier Radiotyp\r\n\r\n(<Leer> = Abbrechen)");
  EXPECT_EQ(h->inputs()[0].preset, "RGB");
  // A cancelled input is recorded with an empty answer.
  EXPECT_EQ(h->inputs()[1].answer, "");
  EXPECT_EQ(h->inputs()[3].title, "Quorel");
  EXPECT_TRUE(h->inputs()[4].scripted);
  EXPECT_TRUE(h->failures().empty());
}

// No fixture here: the test installs its own double with a handler that collects failure messages
// instead of failing the test.
TEST(HeadlessDouble, AnUnansweredInputBoxFailsAndReturnsEmpty) {
  platform::headless::Headless d;
  std::vector<std::string> failures;
  d.setFailureHandler([&](const std::string& m) { failures.push_back(m); });
  // setBackend returns the backend it replaces. That backend is put back before the ASSERTs, so an
  // early return cannot leave the local double installed after it is destroyed.
  Backend* old = setBackend(&d);
  EXPECT_EQ(InputBox("Frage", "Titel", "Vorschlag"), "");
  setBackend(old);
  ASSERT_EQ(failures.size(), 1u);
  // The message names the box's title in brackets.
  EXPECT_NE(failures[0].find("input box [Titel]"), std::string::npos);
  ASSERT_EQ(d.inputs().size(), 1u);
  EXPECT_FALSE(d.inputs()[0].scripted);
}

TEST_F(HeadlessTest, BoxFlagsAreRecordedAndEmptyTitleIsTheProgramName) {
  for (const BoxCase& c : kBoxCases) {
    SCOPED_TRACE(c.flags);
    // Records are cleared each round, so index 0 is always this round's box. The empty-title
    // answer matches it whatever its title.
    h->clearRecords();
    h->answerBox("", kIdOK);
    MsgBox("Text", c.flags);
    ASSERT_EQ(h->boxes().size(), 1u);
    const auto& b = h->boxes()[0];
    EXPECT_EQ(b.title, "Quorel");
    EXPECT_EQ(b.flags, c.flags);
    EXPECT_EQ(b.buttons, c.buttons);
    EXPECT_EQ(b.icon, c.icon);
    EXPECT_EQ(b.defaultButton, c.defaultButton);
  }
}

// EXPECT_NONFATAL_FAILURE requires exactly one nonfatal failure whose message contains the given
// text.
TEST_F(HeadlessTest, UnscriptedBoxFailsTheTestEvenInsideACatchAllTrap) {
  for (const BoxCase& c : kBoxCases) {
    SCOPED_TRACE(c.flags);
    int answer = -1;
    // The program's fault traps catch everything; the failure must get past them.
    EXPECT_NONFATAL_FAILURE(
        {
          try {
            answer = MsgBox("Unerwartet", c.flags, "Fehlermitteilung");
          } catch (...) {
          }
        },
        "unanswered message box [Fehlermitteilung]");
    // The assignment ran, so MsgBox returned normally rather than throwing. It gave the box's
    // dismiss answer, e.g. kIdNo for Yes/No.
    EXPECT_EQ(answer, c.dismissed);
  }
  // Each case adds one entry to the double's own failure list as well.
  EXPECT_EQ(h->failures().size(), std::size(kBoxCases));
  EXPECT_FALSE(h->boxes().back().scripted);
}

TEST_F(HeadlessTest, UnscriptedAndMismatchedDialogsFail) {
  CommonDialog d;
  d.FileName = "preset";
  // With nothing scripted, ShowOpen reports failure and returns false.
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(d.ShowOpen()), "unanswered open dialog");
  h->answerSave("/tmp/x.fix");
  // The queued answer is for a save dialog. The open dialog is reported as unexpected, leaves
  // FileName alone, and does not consume the answer.
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(d.ShowOpen()), "unexpected open dialog");
  EXPECT_EQ(d.FileName, "preset");
  EXPECT_EQ(h->pendingDialogAnswers(), 1u);  // the save answer waits for its dialog
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(ChooseColor(0xFF).has_value()), "unanswered colour dialog");
  EXPECT_EQ(h->failures().size(), 3u);
}

// The statement runs in a child process, so the double installed there does not touch the parent's
// backend. Without a failure handler, the unscripted box ends the process, and catch(...) cannot
// stop that.
TEST(HeadlessDeath, UnscriptedBoxAbortsWithoutATestHandler) {
  EXPECT_DEATH(
      {
        platform::headless::Headless h;
        setBackend(&h);
        try {
          MsgBox("Niemand antwortet", kMbYesNo, "Frage");
        } catch (...) {
        }
      },
      "unanswered message box \\[Frage\\]");
}

TEST(HeadlessDeath, BoxWithoutAnyBackendAborts) {
  setBackend(nullptr);
  EXPECT_DEATH(MsgBox("Hallo", kMbOK, "Titel"), "without a platform backend");
}

TEST_F(HeadlessTest, OpenDialogReturnsNameAndReadOnlyStateAndRecordsTheRequest) {
  // The explicit length keeps the embedded zero bytes that a plain literal would cut off. The
  // marker shows FileName is passed through as given and kept on cancel.
  const std::string marker("\0\1\2", 3);
  // Answers are consumed in order: two opens, then one cancel.
  h->answerOpen("/daten/bild.fix", /*readOnlyTicked=*/false);
  h->answerOpen("/daten/zwei.fix", /*readOnlyTicked=*/true);
  h->cancelDialog();

  CommonDialog d;
  d.DialogTitle = "Bild öffnen";
  d.Filter = "Fixbilder|*.fix|Alle Dateien|*.*|";
  d.DefaultExt = "fix";
  d.FileName = marker;
  // OFN_READONLY goes in ticked. Each answer's readOnlyTicked overwrites that bit on return.
  d.Flags = OFN_READONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  ASSERT_TRUE(d.ShowOpen());
  EXPECT_EQ(d.FileName, "/daten/bild.fix");
  EXPECT_EQ(d.Flags & OFN_READONLY, 0);  // the box was unticked

  ASSERT_TRUE(d.ShowOpen());
  EXPECT_EQ(d.FileName, "/daten/zwei.fix");
  EXPECT_EQ(d.Flags & OFN_READONLY, OFN_READONLY);

  d.FileName = marker;
  EXPECT_FALSE(d.ShowOpen());
  EXPECT_EQ(d.FileName, marker);  // unchanged on cancel

  // The cancel is recorded too, as a scripted but not accepted result.
  ASSERT_EQ(h->dialogs().size(), 3u);
  const FileDialogRequest& r = h->dialogs()[0].request;
  EXPECT_FALSE(r.save);
  EXPECT_EQ(r.title, "Bild öffnen");
  EXPECT_EQ(r.filter, "Fixbilder|*.fix|Alle Dateien|*.*|");
  EXPECT_EQ(r.defaultExt, "fix");
  EXPECT_EQ(r.fileName, marker);
  EXPECT_EQ(r.flags, OFN_READONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
  EXPECT_TRUE(h->dialogs()[2].scripted);
  EXPECT_FALSE(h->dialogs()[2].result.accepted);
}

TEST_F(HeadlessTest, SaveDialogSeveralFilesLengthLimitAndCancelFault) {
  // Several files: the folder, then the names, joined by '\0'.
  const std::string several = std::string("/ziel") + '\0' + "a.fix" + '\0' + "b.fix";
  // Each answer call returns the double, so calls chain.
  h->answerSave(several).answerSave(std::string(300, 'x')).cancelDialog();

  CommonDialog d;
  d.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_EXPLORER;
  d.MaxFileSize = 4000;
  ASSERT_TRUE(d.ShowSave());
  EXPECT_EQ(d.FileName, several);
  // A save leaves Flags exactly as set.
  EXPECT_EQ(d.Flags, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_EXPLORER);

  // A name longer than the caller allows fails the dialog.
  d.FileName = "alt";
  // The 300-character answer exceeds MaxFileSize 260, so ShowSave returns false and keeps FileName
  // "alt".
  d.MaxFileSize = 260;
  EXPECT_FALSE(d.ShowSave());
  EXPECT_EQ(d.FileName, "alt");

  // With CancelError set, a cancel throws RuntimeFault instead of returning false. ADD_FAILURE is
  // reached only if nothing is thrown.
  d.CancelError = true;
  try {
    d.ShowSave();
    ADD_FAILURE() << "cancel raised no fault";
  } catch (const RuntimeFault& f) {
    EXPECT_EQ(f.number, kFaultDialogCancelled);
  }
}

TEST_F(HeadlessTest, ColourDialogAnswers) {
  // Answers are used in order. The nullopt answer makes the second ChooseColor return nullopt, as
  // a cancel does.
  h->answerColor(0x00336699u).answerColor(std::nullopt);
  EXPECT_EQ(ChooseColor(0x000000FFu), std::optional<uint32_t>(0x00336699u));
  EXPECT_EQ(ChooseColor(0x000000FFu), std::nullopt);
  ASSERT_EQ(h->colors().size(), 2u);
  EXPECT_EQ(h->colors()[0].initial, 0x000000FFu);
}

// onDoEvents(n, f) runs f on the nth doEvents call from now. The first action fires on call 1 and
// schedules one for call 2. The abort action fires on call 3, giving {1, 2, 3}.
TEST_F(HeadlessTest, DoEventsAdvancesTicksAndRunsScheduledActions) {
  std::vector<int64_t> firedAt;
  bool abortFlag = false;
  h->onDoEvents(3, [&] { abortFlag = true; firedAt.push_back(h->doEventsCalls()); });
  h->onDoEvents(1, [&] {
    firedAt.push_back(h->doEventsCalls());
    // An action may schedule another, counted from its own call.
    h->onDoEvents(1, [&] { firedAt.push_back(h->doEventsCalls()); });
  });

  const int64_t t0 = ticks();
  int polls = 0;
  // The cap of 100 ends the loop if no action ever sets the flag.
  while (!abortFlag && polls < 100) {  // a long loop polling for an operator abort
    doEvents();
    ++polls;
  }
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(firedAt, (std::vector<int64_t>{1, 2, 3}));
  // By default each doEvents call advances ticks by one, so three calls give three ticks.
  EXPECT_EQ(ticks() - t0, 3);

  // With zero ticks per call the clock stands still. advanceTicks moves it directly: 3 + 25 = 28.
  h->setTicksPerDoEvents(0);
  doEvents();
  EXPECT_EQ(ticks() - t0, 3);
  h->advanceTicks(25);
  EXPECT_EQ(ticks() - t0, 28);
}

TEST_F(HeadlessTest, ClipboardAndPrinterAreRecorded) {
  setClipboardText("Größe €");
  EXPECT_EQ(clipboardText(), "Größe €");
  RgbImage img{2, 1, {0xFFFF0000u, 0xFF0000FFu}};
  setClipboardImage(img);
  EXPECT_EQ(clipboardImage().pixels, img.pixels);
  // Putting an image on the clipboard replaces the text, so the text reads back empty.
  EXPECT_EQ(clipboardText(), "");

  EXPECT_TRUE(printText("Zeile 1\r\nZeile 2", {.fontFamily = "Courier New", .fontSize = 12}));
  EXPECT_TRUE(printImage(img, "Bild"));
  // An empty image is refused and not recorded. The print at the line after next also fails
  // without being recorded, which leaves two prints.
  EXPECT_FALSE(printImage(RgbImage{}, "leer"));
  h->setPrinterAvailable(false);
  EXPECT_FALSE(printText("x"));
  ASSERT_EQ(h->prints().size(), 2u);
  EXPECT_EQ(h->prints()[0].text, "Zeile 1\r\nZeile 2");
  EXPECT_EQ(h->prints()[0].options.fontSize, 12);
  EXPECT_TRUE(h->prints()[1].image);
  EXPECT_EQ(h->prints()[1].documentName, "Bild");
}

TEST(RecordingSinks, KeepEveryTextAndPosition) {
  platform::headless::RecordingStatusSink status;
  platform::headless::RecordingProgressSink progress;
  status.setText("LOAD");
  status.setText("");
  // refresh is counted apart from the texts and adds no entry to them.
  status.refresh();
  progress.setMin(0);
  progress.setMax(0);  // at or below the minimum: minimum + 1
  progress.setValue(0.5);
  progress.setValue(1);
  EXPECT_EQ(status.texts, (std::vector<std::string>{"LOAD", ""}));
  EXPECT_EQ(status.refreshes(), 1);
  // A maximum of 0 with minimum 0 is raised to 1.
  EXPECT_EQ(progress.max(), 1);
  EXPECT_EQ(progress.values, (std::vector<double>{0.5, 1}));
}
