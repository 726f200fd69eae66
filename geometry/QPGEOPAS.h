// QPGEOPAS: the control-point set (pairs of a control point in the distorted
// image and its base point in the target geometry, in geo coordinates), its
// commands and its .pas/.paz files. The control-point window QFSHOGEO shows
// the set; the engine reaches it only through GEOWindowHooks.
#pragma once
#include <cstdint>
#include <functional>

#include "matlib/MATLIB.h"

inline constexpr int32_t GEOMaxPoints = 1200;

// Row i: FLAG (stays 0 in memory), PASSX, PASSY, BASEX, BASEY.
inline MATMatrix GEOPointSet{GEOMaxPoints, 5};
inline int32_t GEOPointCount = 0;  // control points in rows 1..GEOPointCount
inline int32_t GEOBaseCount = 0;   // base points in rows 1..GEOBaseCount
inline int16_t GEOPointShow = 0;   // -1 active dialog (marks drawn), 0 passive display or closed
// Pick state written by the main picture's mouse handlers.
inline double GEOPickX = 0;
inline double GEOPickY = 0;
inline int32_t GEOCaughtPoint = -1;  // control point under the mouse, -1 none
inline int32_t GEOBoundPoint = -1;   // control point being dragged, -1 none

// The point marks in store 0. Every function may be empty (nothing happens).
// Connected to the plot library's register crosses (channel 1, COORDMODE 1
// around each call) unless replaced.
struct GEOMarkSeam {
  std::function<void(int32_t)> draw;   // mark of control point i at (PASSX(i), PASSY(i))
  std::function<void(int32_t)> clear;  // mark of control point i
  std::function<void()> reset;         // remove every mark and open an empty cross system
  std::function<void()> close;         // remove every mark
  std::function<void()> start;         // dialog start: PLTInit and COORDMODE 1
};
inline GEOMarkSeam GEOMarks;
// The seam wired to the plot library's crosses on store 0.
GEOMarkSeam GEOPlotLibraryMarks();

// The control-point window, set by the window library at start-up. Empty: nothing.
struct GEOWindowHooks {
  std::function<void()> show;     // show modeless
  std::function<void()> refresh;  // GeoPasspointRefresh
  std::function<void()> close;    // GeoPassPointDialogClose
};
inline GEOWindowHooks GEOWindow;

// The set's commands; Index is the command code (20, 40, 60, 63, 80, 100, 110,
// 120, 140, 145, 150, 160, 180, 200, 240, 510, 520); other codes do nothing.
void GeoPasspointMenüDo(int16_t& Index);

// The engine's part of opening the active dialog: GEOPointShow -1, cross
// pointer, plot library started with COORDMODE 1, tool 1, window shown, marks
// 1..count drawn, refresh, status, store 0 shown again. Opening it while it
// runs only shows the window.
void GEODialogOpen();
// The passive display: a running dialog is closed first so no mark stays behind.
void GEOShowOpen();
// The close steps (marks removed, texts, default pointer); the window unloads itself.
void GEODialogCloseSteps();

// The valid pairs: min(GEOPointCount, GEOBaseCount).
int32_t GEOValidPairs();

// The start-up step "MatZeros": set all zero, GEOPointCount 0, GEOPointShow 0,
// GEOCaughtPoint -1; GEOBaseCount stays.
void GEOResetPointSet();

// Connects the marks to the plot library and registers the start-up step. Once at start-up.
void geometryBindCommands();
