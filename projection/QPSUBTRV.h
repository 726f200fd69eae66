// QPSUBTRV: the built-in projector. Its coordinate functions convert between
// plane map coordinates and geographic coordinates (longitude, latitude in
// degrees) for the equidistant cylinder, the sinusoidal projection and the
// Gauss-Krüger/UTM projection on five ellipsoids; the run resamples the
// accumulator through them, and the ellipsoid dialog sets the general ellipsoid.
//
// Even codes convert plane -> geographic (the target lies in the plane), odd
// codes geographic -> plane (the target is geographic).
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/FIXLIB.h"

// ---- projector state (0 at start; nothing saves it) ----------------------------------
inline double TRVParameter = 0;  // λ0 in degrees (Gauss-Krüger), scale number M (cylinder, sinusoid)
inline double TRVSourceUnitFactor = 0, TRVTargetUnitFactor = 0;  // map units per metre
inline double TRVSourceCentreX = 0, TRVSourceCentreY = 0;
inline double TRVTargetCentreX = 0, TRVTargetCentreY = 0;
inline double TRVSourceRadiusX = 0, TRVSourceRadiusY = 0;
inline double TRVTargetRadiusX = 0, TRVTargetRadiusY = 0;
inline double TRVEllipsoidA = 0, TRVEllipsoidB = 0;
inline double TRVEccentricity2 = 0, TRVSecondEccentricity2 = 0;
inline double TRVScaleFactor = 0, TRVZoneWidth = 0;
inline double TRVFalseEasting = 0, TRVFalseNorthing = 0;

// ---- the general ellipsoid (written only by the dialog) ------------------------------
inline double TRVGeneralA = 0, TRVGeneralB = 0, TRVGeneralScaleFactor = 0, TRVGeneralZoneWidth = 0;
inline double TRVGeneralFalseEasting = 0, TRVGeneralFalseNorthing = 0;

// Loads the fields the code owns: the radius products for 10, 11, 30, 31, the
// ellipsoid for 50..91. Any other code changes nothing.
void SUBTrvInit(int32_t Code);
// Even codes: plane (x, y) of the target -> (longitude, latitude) in degrees.
// Odd codes: (longitude, latitude) -> plane coordinates of the source. A code
// outside the table leaves Out1 and Out2 as they were.
void SUBTrvTransform(double X, double Y, double& Out1, double& Out2, int32_t Code);
// Transverse Mercator series on the state's ellipsoid, before k0: l and φ in
// radians -> X across, Y north in metres, and back.
void SUBTrvTmForward(double L, double Phi, double& X, double& Y);
void SUBTrvTmInverse(double X, double Y, double& Lambda, double& Phi);

// The key of a projection name ("Gauß-Krüger-Bessel (invers)" ->
// "gauss_krueger_bessel_invers") and its code (9999 for an unknown key).
std::string TRVProjectionKey(const std::string& Name);
int32_t TRVProjectionCode(const std::string& Name);

// "TRV-Projektor": source (store 4) through the projection into the target
// (store 0) in the geometry OPTGeoTarMod gives. Mode (interpolation) is
// clamped to 1..4 in place; Real2, Extra1 and Extra2 are not used.
void SUBTrvProjectorRun(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                        const std::string& Name, double Real1, double Real2, double Extra1, double Extra2,
                        int32_t& Mode);
// "TRV-Ellipsoideinstellungen": asks for the general ellipsoid in two pages.
void SUBTrvEllipsoidDialog();
