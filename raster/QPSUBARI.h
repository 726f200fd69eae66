// QPSUBARI: combinations of two (or three) images into a target, the
// insertion of a tile into a mosaic and the grey transform.
//
// Two-operand alignment: operands are combined pixel for pixel when A and B
// (and a weight image W) have the same width, height and four corner fields;
// otherwise B (and W) are sampled through geo coordinates at the nearest pixel
// of A's grid position (halves to even), and a position outside B (tested on
// the unrounded coordinates) takes a substitute value. The sampled column
// depends only on the target column and the sampled row only on the target
// row, so both are worked out once per operation.
//
// Store numbers select RMHeader / RMOccupied entries; the target's array is
// dimensioned anew (all 0) before any pixel is read. Faults end an operation
// in the recording style (FIXErrCode 86 with the fault's number and
// description) while GLBTestGeneration is 0, and pass to the caller otherwise.
// An operator abort leaves error code 90 and the rows written so far.
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/ImageMatrix.h"

// T = A <op> B, margin included; T gets A's header. Keyword (any case): ADD,
// MADD, SUB, MUL, DIV, INTDIV, MOD, GEOADD, ARCTAN, AND, OR, MIN, MAX; any other
// leaves T all 0 without an error. Differing colour models ask "Arithmetisch-
// logische Verknüpfung" (OK: one MONO band from band 1 of each; Cancel: 91,
// T untouched but for the copied header). B with fewer bands than A: 72
// before the loops. Rounded values outside 32 bits (INTDIV, MOD, AND, OR) and
// results beyond the single range: 86. No closing status text.
void SUBAriCombine(const ImageMatrix& A, int32_t storeA, const ImageMatrix& B, int32_t storeB, ImageMatrix& T,
                   int32_t storeT, const std::string& keyword);

// Inserts S into D in place where S's georeference puts it: corners rounded to
// thousandths of D's pixels must fall on whole pixels (else 69), band counts
// must agree (else 54). An empty destination pixel (-9999 or e) takes the
// source value; data over data gives the mean; empty source pixels leave D;
// positions outside D are skipped. No closing status text.
void SUBAriInsertImage(const ImageMatrix& S, int32_t storeS, ImageMatrix& D, int32_t storeD, float e);

// T = (1 - w')·B + w'·A with w' = (W - black) / (white - black) of W's levels,
// held to 0..1; W read in band 1 only. Geo mode: outside B counts 0, outside W
// counts 0 (then scaled). Differing colour models of A and B: the OK-only box
// "Freistellen" and one MONO band. B with fewer bands than A: 86 before the loops.
void SUBAriAgad(const ImageMatrix& A, int32_t storeA, const ImageMatrix& B, int32_t storeB, const ImageMatrix& W,
                int32_t storeW, ImageMatrix& T, int32_t storeT);

// T = a·weight1 + b·weight2 (double, rounded to single); B always sampled
// through geo coordinates, 0 outside its matrix (its margin included).
// B with fewer bands than A: 72.
void SUBAriWeightedAdd(const ImageMatrix& A, int32_t storeA, const ImageMatrix& B, int32_t storeB, ImageMatrix& T,
                       int32_t storeT, double& weight1, double& weight2);

// Copies B into A where B is set ("Einkopieren"): strength held to 0..100 (and
// handed back), w = strength / 100; B's margin becomes 0; the mask (255 where
// B exceeds 0.5 in any band) is built in store 30 "<Maskenbild>"; out = a
// where unmasked, else (1 - w)·a + w·b, at most 255. Different band counts in
// the headers: 72 and nothing done.
void SUBAriMaskCopy(const ImageMatrix& A, int32_t storeA, ImageMatrix& B, int32_t storeB, ImageMatrix& T, int32_t storeT,
                    int32_t& strength);

// Lays B under A ("Unterlegen"): percentage held to 0..100 (handed back),
// p = percentage / 100; out = max(a, b, a·p + b), at most 255. B's margin
// counts as inside. B with fewer bands than A: 72.
void SUBAriUnderlay(const ImageMatrix& A, int32_t storeA, const ImageMatrix& B, int32_t storeB, ImageMatrix& T,
                    int32_t storeT, int32_t& percentage);

// out = (in + offset) · factor over the whole array (double, rounded to
// single). A fault in the pixel loop ends it without an error code.
void SUBAriGreyTransform(const ImageMatrix& src, int32_t srcStore, ImageMatrix& dst, int32_t dstStore, double& factor,
                         double& offset);

// Complex images (band 1 real, band 2 imaginary part) combined pixel by pixel
// over the common index range of A and B, margin included; keyword (any case)
// "AdX", "SuX", "MuX", "DiX"; any other leaves the target 0 without an error.
// Division replaces a zero real or imaginary divisor part by 1E-7. T gets A's
// header with two bands, MONO, SINGLE, and the enclosing index range. Either
// operand with fewer than 2 bands: 72 and nothing changed. A result beyond the
// single range: 86 (trap only while GLBTestGeneration is 0). No closing text.
void SUBAriComplexCombine(const ImageMatrix& A, int32_t storeA, const ImageMatrix& B, int32_t storeB, ImageMatrix& T,
                          int32_t storeT, const std::string& keyword);
