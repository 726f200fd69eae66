// QPSUBGLO: globe gores. A world map in geographic projection becomes gores
// (spherical lunes) that are printed, cut out and glued onto a ball. The
// globe's parameter set (the globals n .. SecOverPix of core/QDINIQRL.h) gives
// the number of gores and sectors, the symmetry, radius, resolution, central
// meridian, overlaps, gap and frame; the gore script maps a sheet position to
// the longitude and latitude shown there, and the gore transformer runs it
// once per sheet pixel over the world map in the accumulator.
#pragma once
#include <cstdint>
#include <string>

#include "fixlib/FIXLIB.h"

// ---- parameter arithmetic ------------------------------------------------------------
// The twelve parameters to their defaults; Scale, Scale254, ImageX and ImageY
// are left for the caller to recompute.
void SUBGloSetDefaults(double& N, double& M, double& Even, double& Rad, double& Dpi, double& Lam0, double& S1r,
                       double& S1l, double& S2, double& S3, int32_t& ExTyp, int32_t& SecOver);
// The globe's scale number and the scale number at 254 dpi. A radius below
// 1e-6 mm counts as 1e-6 here.
void SUBGloCalcScale(double& Rad, double& Dpi, double& Sc, double& Sc254);
// The gore sheet's size in pixels for one sector. m = 0 is the run-time fault
// "Division durch Null", a size beyond 32 bits the fault "Überlauf".
void SUBGloCalcImageSize(double& N, double& M, double& Rad, double& Dpi, double& S1r, double& S1l, double& S2,
                         double& S3, int32_t& ImgX, int32_t& ImgY);
// True when n is even and the gores per sector are odd or not whole: the
// automatic symmetry mode is then ambiguous.
bool SUBGloParityDiffers(double& N, double& M);
// The symmetry mode handed to the gore script (1 odd, 2 even, 0 neither),
// from the global EvenMode.
int32_t SUBGloSymmetryMode(double& N, double& M);

// ---- the gore script -------------------------------------------------------------------
// The script text (CR LF after every line). Its inputs are the register
// presets r0 .. r7: n, symmetry mode, scale number, resolution, right and left
// overlap, gap (mm) and central meridian (degrees).
void SUBGloBuildRtaCode(std::string& Text);

// ---- world maps --------------------------------------------------------------------------
// Writes the whole-earth georeference (pixel centres -180/-90 .. 180/90,
// "DEGREE", scale numbers 100000000) into RMHeader(k); nothing else changes.
// k outside 0..31 is a run-time fault.
void SUBGloSetGeoProjection(int32_t& k);
// A world map into the accumulator (a Fix file, or a BMP or TIFF import),
// then the georeference, also when the opening failed.
void SUBGloOpenFix();
void SUBGloOpenBmp();
void SUBGloOpenTif();

// ---- the gore transformer ----------------------------------------------------------------
// The gore sheet of Width x Height pixels at Resolution dpi from the world map
// Source into Target. Mode (interpolation 1..4) is clamped in place. A sheet
// that cannot be made (its header refused, too little memory) leaves the
// target its own header and occupancy.
void SUBGloInlineTransform(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                           int32_t& Mode, int32_t Width, int32_t Height, double Resolution, const std::string& Title);
// The full sheet (ImageX x ImageY at dpi) and the test sheet at a tenth of the
// size and resolution.
void SUBGloTransform(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                     int32_t& Mode);
void SUBGloTestTransform(ImageMatrix& Source, int32_t SourceStore, ImageMatrix& Target, int32_t TargetStore,
                         int32_t& Mode);

// ---- parameter files and the settings command ---------------------------------------
// Writes the parameters as a .glo file (a 16 x 2 matrix text). A failed write
// leaves FIXErrCode 25 and no status text.
void SUBGloParaWrite(const std::string& File);
// Reads a .glo file (either matrix layout), limits every value to its range,
// recomputes the derived values and checks sector count and symmetry.
void SUBGloParaRead(const std::string& File);
// Defaults when the set was never initialised, then the globe gore dialog.
void SUBGloSettings();

// ---- large globes ---------------------------------------------------------------------------
// The generator image File: for every pixel of one sector's sheet (ImageX x
// ImageY) the gore script's longitude (band 1) and latitude (band 2), with the
// central meridian 0; -9999 outside the gores.
void SUBGloBigGenerate(const std::string& File);
// One sector (or world map) through the generator image into a BYTE page.
void SUBGloBigTranslate(const std::string& Source, const std::string& Generator, const std::string& Page,
                        int32_t& Mode);
// Every sector stem_$0001.ext .. stem_$<m>.ext into result_s0001.ext ..
void SUBGloBigTranslateAll(const std::string& SectorFile, const std::string& Generator, const std::string& Result,
                           int32_t& Mode);
// Every page stem_s0001.ext .. exported as "bmp" or "tif".
void SUBGloBigExportAll(const std::string& PageFile, const std::string& Type);
// The world map cut into Sectors vertical sectors stem_$0001.ext .., each with
// Overlap columns on both sides (written back clamped), turned by the global
// central meridian Lambda0.
void SUBGloBigSectorize(const std::string& File, int32_t Sectors, int32_t& Overlap);
// The whole chain for the world map (a Fix file): sectorize, project every
// sector through the generator image into result_s0001.fix .., export every
// page as Type ("bmp" or "tif", the result's extension).
void SUBGloBigProcess(const std::string& WorldMap, const std::string& Generator, const std::string& Result,
                      const std::string& Type);

// The start-up steps: the derived values from the globals.
void SUBGloStartupScale();
void SUBGloStartupImageSize();
