// QPSUBRTT: the script engines. A user's program of the script machine maps
// coordinates (x, y -> x', y') or values (x .. zh -> x' .. zh'); the engines
// assemble it once per command and run it once per target pixel (T), per
// source sample (D), per grey value (Radio) or per band vector (Color), and
// offer it as a point function to other subsystems.
//
// The engines leave their outcome in FIXErrCode and the status line. A run-time
// fault (a missing program file among them) ends a command with 86 and the
// fault kept, unless GLBTestGeneration is set.
#pragma once
#include <cstdint>
#include <string>

#include "core/QRLLIB.h"
#include "fixlib/FIXLIB.h"

// ---- the frame shared by every engine -------------------------------------------
// The program file as the assembler takes it: Windows-1252 text, every line
// (ended by CR LF or a lone LF) followed by CR LF. A missing or unreadable
// file raises the run-time fault 53.
std::string RTTReadProgram(const std::string& File);
// Geo units per metre of a header's reference unit.
double RTTUnitFactor(const FIXHeader& Hdr);
// Hands the text with the earth values, both geo-frame centres and both unit
// factors to RTAAssemble. FIXErrCode is what the assembler leaves.
void SUBRttAssemble(std::string& Text, const FIXHeader& SourceHdr, const FIXHeader& TargetHdr);

// Texts of one engine in the frame's steps.
struct RTTEngineTexts {
  std::string Name;         // "Projection engine/Transformator": empty-file and assembler texts
  std::string AssemblyName; // the assembler-abort text's name (D spells it differently)
  std::string FinishName;   // "Projection engine/Transformator": ", <title>: Fertig."
  std::string BoxTitle;     // the question about the secondary operand
  bool DebuggerLine = true; // the geometry messages also go to the script debugger's line
  std::string UnreadableGeometry = "Ziel-Geokoordinaten aus Datei ";  // mode 3 failure box, before the name
  // The debugger line when store 8 gives the geometry.
  std::string SecondaryLine = "Assemblerprogramm läuft mit Sekundäroperator-Zielgeometrie ...";
};

// The empty-program check: code 37 and Name + ": Datei war leer. Dateiende
// erreicht."; true when the text is empty.
bool RTTProgramEmpty(const std::string& Text, const RTTEngineTexts& T);
// SUBRttAssemble with the engines' handling: an operator abort (90, 91) shows
// AssemblyName + ": Beim Assemblieren abgebrochen" and gives false; any other
// code is reported ("RT: Assemblerfehler") and cleared. Reported tells whether
// a report was made.
bool RTTAssembleChecked(std::string& Text, const FIXHeader& SourceHdr, const FIXHeader& TargetHdr,
                        const RTTEngineTexts& T, bool* Reported = nullptr);
// The target geometry by OPTGeoTarMod (1 a new 1000 x 500 image, 2 store 8,
// 3 the header of a Fix file the user picks). false ends the command with
// FIXErrCode as left (0 after a No to the question about store 8).
bool RTTTargetGeometry(FIXHeader& Geometry, const RTTEngineTexts& T);
// The source header with the size and geo frame of the target geometry.
FIXHeader RTTDeriveHeader(const FIXHeader& SourceHdr, const FIXHeader& Geometry);
// Re-initialises the target with Hdr, every band -9999. The header reaches the
// store only with its array: a refused clear leaves both as they were. false
// after a failure, with "Fehler bei Zielbildinitialisierung, Code " shown.
bool RTTInitTarget(ImageMatrix& Target, int32_t TargetStore, const FIXHeader& Hdr);
// FIXMatClear with every band -9999, the margins too: a pixel that receives
// no value keeps the empty value.
void RTTClearToEmpty(FIXHeader& Hdr, ImageMatrix& Mat, platform::StatusSink* Status = nullptr,
                     platform::ProgressSink* Progress = nullptr);
// Clears FIXErrCode and shows FinishName + ", " + title + ": Fertig." when the
// code table counted instruction errors, else ": Ohne Fehler beendet.".
void RTTFinish(const std::string& FinishName);

// ---- the engines ---------------------------------------------------------------------
// T: the inverse transformator, one program run per target array element.
// Mode (interpolation 1..4) is clamped in place.
void SUBRttTransformator(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                         int32_t& Mode, const std::string& ProgramFile);
// D: the direct transformator, one program run per source sample at spacing
// 1/Steps; Steps is clamped in place to 0.1..10.
void SUBRttDirectTransformator(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                               double& Steps, int32_t& Mode, const std::string& ProgramFile);
// The point function: mode 1 reads and assembles the program (the headers of
// the two stores give the predefined values) and returns whether a usable
// program came of it; mode 2 runs it on Inputs(1..n) into Outputs(1..n) for
// n = 1..8 (both lists starting at 0 or below, else nothing happens); other
// modes do nothing. The image arrays are not used.
bool SUBRttCallFunction(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                        QRLList<double>& Inputs, QRLList<double>& Outputs, const std::string& ProgramFile,
                        int32_t Mode);
// Radio: every value of every band through x -> x'.
void SUBRttRadioEngine(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                       const std::string& ProgramFile);
// Color: the band vector of every pixel through x .. zh -> x' .. zh'.
void SUBRttColorEngine(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                       const std::string& ProgramFile);
