// The program: one QApplication, the Qt platform and the main window, which
// starts everything from its Form_Load.
#include <QApplication>

#include "core/commands/CoreCommands.h"
#include "core/QDGLOBAL.h"
#include "core/QMSQUEEZ.h"
#include "drawing/DrawingCommands.h"
#include "exchange/raster/ExchangeRasterCommands.h"
#include "exchange/terrain/ExchangeTerrainCommands.h"
#include "exchange/terrain/QPEXCLST.h"
#include "exchange/terrain/QPSUBEX2.h"
#include "geometry/QPGEOPAS.h"
#include "giant/GiantCommands.h"
#include "giant/batch/QPSUBBAT.h"
#include "giant/batch/BatchCommands.h"
#include "help/QPSUBHLP.h"
#include "lettering/LetteringCommands.h"
#include "lettering/QPSUBHLZ.h"
#include "lettering/ui/LetteringWindows.h"
#include "matlib/commands/MatlibCommands.h"
#include "menus/HF_menus.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/appsetup.h"
#include "plot/PlotCommands.h"
#include "projection/ProjectionCommands.h"
#include "projection/QPSUBRTT.h"
#include "raster/RasterCommands.h"
#include "raster/knockout/KnockoutCommands.h"
#include "script/ScriptCommands.h"
#include "terrain/TerrainCommands.h"
#include "ui/HF.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quorel");
  // German texts in Qt's own dialogs and the font the layouts assume, before the first window.
  platform::qt::setUpApplication();
  platform::qt::QtPlatform qtPlatform;
  // Every subsystem binds its procedures to their command keys, in subsystem order.
  coreBindCommands();
  coreCommandsBindCommands();
  matlibBindCommands();
  rasterBindCommands();
  terrainBindCommands();
  rasterKnockoutBindCommands();
  geometryBindCommands();
  letteringBindCommands();
  plotBindCommands();
  drawingBindCommands();
  giantBindCommands();
  giantBatchBindCommands();
  exchangeRasterBindCommands();
  exchangeTerrainBindCommands();
  scriptBindCommands();
  projectionBindCommands();
  helpBindCommands();
  // The contour menu's font and configuration dialogs.
  letteringWindowsSetUp();
  // The Extras menu's "Htx-Datei kompilieren".
  SUBHelpCompileHTXFileHook = &SUBHelpCompileHTXFile;
  // Topojob's tile passes position and set contour numbers with the lettering
  // library, which sits beside the batch library.
  BATHlzPositionHook = [](ImageMatrix& m, int32_t store, int32_t p1, int32_t p2, int32_t p3, int32_t p4, double e1,
                          double e2, double e3, double e4, bool noDisplay, bool quiet) {
    SUBHlzPosition(m, store, p1, p2, p3, p4, e1, e2, e3, e4, noDisplay ? int16_t{-1} : int16_t{0},
                   quiet ? int16_t{-1} : int16_t{0});
  };
  BATHlzSetHook = [](ImageMatrix& m, int32_t store, int32_t kappa, bool quiet) {
    SUBHlzSet(m, store, kappa, quiet ? int16_t{-1} : int16_t{0});
  };
  // The index lists' script transformation runs its program as a point
  // function assembled against the accumulator.
  SUBIdxListRttCallHook = [](QRLList<double>& in, QRLList<double>& out, const std::string& program, int32_t mode) {
    return SUBRttCallFunction(RMMat[0], 0, RMMat[0], 0, in, out, program, mode);
  };
  // The precision dialog of the list import shows the factors in force.
  HFLstFactorXY = &LSTFactorXY;
  HFLstFactorZ = &LSTFactorZ;
  // The whole command line is one file name: the arguments joined by one blank.
  for (int i = 1; i < argc; ++i) HFCommandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  HF w;
  w.Form_Load();
  return app.exec();
}
