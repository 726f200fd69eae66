// QPSUBCCT: the cubic coefficient table. For every three integer gaps 1..100
// between four support points with equal height steps, store 23 holds the
// normalised cubic through (0, 0), (g1, 1), (g1 + g2, 2), (g1 + g2 + g3, 3),
// so that the cubic terrain interpolation can take a line's cubic from three
// pixel reads instead of a 4 x 4 solve. Also the direct solve, the checks that
// decide whether the table may serve, and the status codes with their texts.
#pragma once
#include <cstdint>
#include <string>

// True when the table in store 23 may be used.
inline bool CCTTableLoaded = false;
// Status of the last table or point check: 1 ready, 2 trivial, -1..-11 point
// faults, -16..-19 table faults, 0 no check.
inline int32_t CCTCode = 0;
// The text of CCTCode (SUBCctCodeText).
inline std::string CCTCodeText;

// The tag at the head of the table's ComNote.
inline constexpr const char* kCctTag = "0100$QRL$CCT$TAB";
// The table file, written to the current folder and read from the folder of
// the file chosen in the load dialog.
inline constexpr const char* kCctFileName = "QCTab100.fix";

// The cubic A + B x + C x^2 + D x^3 through (x_i, h_i) by inverting the 4 x 4
// system with MatInvers (in the arithmetic MATZidDigits selects); each
// coefficient clamped to -1E18..1E18. A fault (an inversion refused) gives
// FIXErrCode 86 while GLBTestGeneration is 0; coefficients not yet assigned
// keep the caller's values.
void SUBCctSolveCubic(float& h1, float& h2, float& h3, float& h4, float& x1, float& x2, float& x3, float& x4,
                      double& A, double& B, double& C, double& D);
// The same cubic from the table, in single precision: the gaps rounded (halves
// to even) select column g1, row 100 g3 + g2; scaled by h2 - h1 and shifted to
// x1. Reads h1, h2, x1..x4 only. An entry outside the table is a fault (86).
void SUBCctLookup(float& h1, float& h2, float& h3, float& h4, float& x1, float& x2, float& x3, float& x4, float& A,
                  float& B, float& C, float& D);
// Computes the table into store 23, shows it and writes QCTab100.fix.
void SUBCctGenerate();
// Brings the table into store 23 from a chosen folder, or offers to generate it.
void SUBCctLoad();
// Frees store 23.
void SUBCctUnload();
// CCTCode := 1 when the table in store 23 may be used, else -16..-19.
void SUBCctCheckTable();
// CCTCode for four support points: 2 all heights equal, 1 the table serves
// them, -1..-11 when not.
void SUBCctCheckPoints(float& h1, float& h2, float& h3, float& h4, float& x1, float& x2, float& x3, float& x4);
// CCTCodeText from CCTCode.
void SUBCctCodeText();
