// The Geometry menu: the items in the tree, what each item sends to the
// dispatcher for scripted dialog and file answers, cancels at every dialog,
// the remembered values, the control-point window and the script protocol.
#include <deque>

#include "HF_menus_expect.h"
#include "script/RTAListings.h"

namespace {

// Transcribed from the menu's description: level, control, Index, caption.
const std::vector<std::string> kGeometryTree = {
    "1 mnuGeoRotIdle -1 \"90°-Drehungen und &Spiegelungen\" sub",
    "2 mnuGeoRot 1 \"90°-&Rechtsdrehung\"",
    "2 mnuGeoRot 2 \"180°-&Drehung\"",
    "2 mnuGeoRot 3 \"90°-&Linksdrehung\"",
    "2 mnuGeoRot 4 \"Spiegelachse &Waagerecht (-)\"",
    "2 mnuGeoRot 5 \"Spiegelachse &Hauptdiagonale (\\)\"",
    "2 mnuGeoRot 6 \"Spiegelachse &Senkrecht (|)\"",
    "2 mnuGeoRot 7 \"Spiegelachse &Nebendiagonale (/)\"",
    "1 mnuTrennlinie 41 \"-\"",
    "1 mnuGeoVergrößern -1 \"Ver&größerung\"",
    "1 mnuGeoVerkleinern -1 \"Ver&kleinerung\"",
    "1 mnuGeoVergrößernXY -1 \"Vergrößerung und &Streckung\"",
    "1 mnuGeoDrehung -1 \"&Drehung\"",
    "1 mnuGeoDrehStreckung -1 \"Vergrößerung, Drehung, K&ursivierung\"",
    "1 mnuTrennlinie 42 \"-\"",
    "1 mnuPasspunktdialog -1 \"Passpunktdialog ...\"",
    "1 mnuPasspunktanzeige -1 \"Passpunktanzeige ...\"",
    "1 mnuTrennlinie 43 \"-\"",
    "1 mnuGeoHelmerttransformation -1 \"&Helmerttransformation\"",
    "1 mnuGeorechtecktransformation -1 \"&Rechtecktransformation\"",
    "1 mnuGeoAffintransformation -1 \"&Affintransformation\"",
    "1 mnuGeoPerspektivtransformation -1 \"&Perspektivtransformation\"",
    "1 mnuGeoQuadPolynomtransformation -1 \"&Quadratische Polynome\"",
    "1 mnuGeoCubPolynomtransformation -1 \"&Kubische Polynome\"",
    "1 mnuGeoQuartPolynomtransformation -1 \"Q&uadronische Polynome\"",
    "1 mnuGeoHardyTransformation -1 \"Beliebige Passpunkte (multiquadratisch)\"",
    "1 mnuTrennlinie 44 \"-\"",
    "1 mnuGeoRTATransform -1 \"Kartennetzentwurf rechnen (Transformator)\"",
    "1 mnuTrennlinie 45 \"-\"",
    "1 mnuGeoRTAGen -1 \"Projection engine (Generator)\"",
    "1 mnuGeoRTATranslat -1 \"Projection engine (Translator)\"",
    "1 mnuGeoRTADifferentiator -1 \"Projection engine (Differentiator)\"",
    "1 mnuGeoRTAAnime -1 \"Projection engine (Animator)\"",
    "1 mnuGeoRTADirecttransform -1 \"Projection engine (Direkttransformator)\"",
    "1 mnuGeoRTADirectGen -1 \"Projection engine (Direktgenerator)\"",
    "1 mnuGeoRTADirectTranslator -1 \"Projection engine (Direkttranslator)\"",
    "1 mnuGeoRTADirectDifferentiator -1 \"Projection engine (Direktdifferentiator)\"",
    "1 mnuTrennlinie 46 \"-\"",
    "1 mnuGroßbildIdle -1 \"&Großbild-Algorithmen\" sub",
    "2 mnuGeoDrehungGroß -1 \"&Drehung\"",
    "2 mnuGeoDrehStreckungGroß -1 \"Vergrößerung, Drehung, &Kursivierung\"",
    "2 mnuGeoHelmerttransformationGroß -1 \"&Helmerttransformation\"",
    "2 mnuGeoRechtecktransformationGroß -1 \"&Rechtecktransformation\"",
    "2 mnuGeoAffintransformationGroß -1 \"&Affintransformation\"",
    "2 mnuGeoPerspektivtransformationGroß -1 \"&Perspektivtransformation\"",
    "2 mnuGeoQuadPolynomtransformationGroß -1 \"&Quadratische Polynome\"",
    "2 mnuGeoCubPolynomtransformationGroß -1 \"&Kubische Polynome\"",
    "2 mnuGeoQuartPolynomtransformationGroß -1 \"Q&uadronische Polynome\"",
    "2 mnuGeoHardyTransformationGroß -1 \"Beliebige Passpunkte (multiquadratisch)\"",
    "2 mnuTrennlinie 47 \"-\"",
    "2 mnuGeoRTAGenGroß -1 \"Projection engine (Großbild-Generator)\"",
    "2 mnuGeoRTATranslatGroß -1 \"Projection engine (Großbild-Translator)\"",
    "2 mnuGeoRTADirectGenGroß -1 \"Projection engine (Großbild-Direktgenerator)\"",
    "2 mnuGeoRTADirectTranslatGroß -1 \"Projection engine (Großbild-Direkttranslator)\"",
    "2 mnuZweibildIdle -1 \"Zwei Vektorenbilder\" sub",
    "3 mnuGeoRTAGenZweibildGroß -1 \"Projection engine (Großbild-Generator, Zweibildversion)\"",
    "3 mnuGeoRTATranslatZweibildGroß -1 \"Projection engine (Großbild-Translator, Zweibildversion)\"",
    "3 mnuGeoRTADirectGenZweibildGroß -1 \"Projection engine (Großbild-Direktgenerator, Zweibildversion)\"",
    "3 mnuGeoRTADirectTranslatZweibildGroß -1 \"Projection engine (Großbild-Direkttranslator, Zweibildversion)\"",
    "2 mnuTrennlinie 48 \"-\"",
    "2 mnuGeoGroßbildtest -1 \"Großbild-Speichertest\"",
    "2 mnuGeoLeerbilddatei -1 \"Leere Zielbilddatei erzeugen\"",
    "1 mnuTrennlinie 49 \"-\"",
    "1 mnuProjektorMain -1 \"Gauß-Krüger-Projektion\" sub",
    "2 mnuProjektor 50 \"Bessel-Ellipsoid in Gauß-Krüger\"",
    "2 mnuProjektor 51 \"Gauß-Krüger in Bessel-Ellipsoid (invers)\"",
    "2 mnuProjektor 60 \"Hayford-Ellipsoid in Ebene\"",
    "2 mnuProjektor 61 \"Ebene in Hayford-Ellipsoid (invers)\"",
    "2 mnuProjektor 70 \"Krassowski-Ellipsoid in Ebene\"",
    "2 mnuProjektor 71 \"Ebene in Krassowski-Ellipsoid (invers)\"",
    "2 mnuProjektor 80 \"WGS84-Ellipsoid in UTM-Koordinaten\"",
    "2 mnuProjektor 81 \"UTM-Koordinaten in WGS84-Ellipsoid (invers)\"",
    "2 mnuProjektor 90 \"Allgemeine GK-Projektion Ellipsoid in Ebene\"",
    "2 mnuProjektor 91 \"Allgemeine GK-Projektion Ebene in Ellipsoid aus Ebene (invers)\"",
    "2 mnuProjektor 795 \"-\"",
    "2 mnuProjektor 800 \"Einstellungen allgemeine GK-Projektion\"",
    "2 mnuProjektor 895 \"-\"",
    "2 mnuProjektor 899 \"Testfunktionen\" sub",
    "3 mnuProjektorTest 910 \"Abstandstreuer Zylinderentwurf\"",
    "3 mnuProjektorTest 911 \"Abstandstreuer Zylinderentwurf (invers)\"",
    "3 mnuProjektorTest 930 \"Mercator-Sanson\"",
    "3 mnuProjektorTest 931 \"Mercator-Sanson (invers)\"",
    "1 mnuTrennlinie 50 \"-\"",
    "1 mnuZFaktorierung -1 \"&Z-Faktorierung\"",
    "1 mnuZTranslation -1 \"Z-&Translation\"",
    "1 mnuTrennlinie 51 \"-\"",
    "1 mnuGeoLeerbild -1 \"Leeres Zielbild in Sekundäroperand\"",
    "1 mnuGeoReset -1 \"Geokoordinaten zurücksetzen\"",
};

// SetUp sets OPTGeoIntMod to this value. A Want whose i starts with kMode expects the option as
// the first integer parameter, while wants with all-zero i require that it is not passed.
constexpr int32_t kMode = 3;  // OPTGeoIntMod in these tests
// Sentinel written into CMDExtraPar1..4 before each run; a Want entry of U means the handler must
// leave that extra parameter unwritten.
constexpr double U = kUntouched;
// The string counterpart of U, written into CMDExtraStr1..3 before each run.
const char* const kKeep = "unberührt";

// One step of an item: a parameter dialog answered, or a file dialog
// (open or save) with its title, answered with a name.
struct Step {
  // answer is read only for Param steps; title and file are read only for Open and Save steps.
  enum Kind { Param, Open, Save } kind;
  Answer answer{};
  const char* title = "";
  const char* file = "";
};
Step param(Answer a) { return {Step::Param, a}; }
Step open(const char* title, const char* file) { return {Step::Open, {}, title, file}; }
Step save(const char* title, const char* file) { return {Step::Save, {}, title, file}; }
// The script-file open dialog, shared by every engine item that asks for a program, is always
// answered with P.rta.
Step program() { return open("VA-Rerurezidprogramm", "P.rta"); }

// The whole call as the dispatcher must see it.
struct Want {
  // Only name and type must be given. The rest default to zero, to empty strings and to the
  // untouched sentinels, and brace initialisation fills the fields in declaration order: {name,
  // type, {kMode}, 2.5} sets i1 = 3 and r1 = 2.5 and nothing else.
  const char* name;
  const char* type;
  std::array<int32_t, 4> i{};
  double r1 = 0, r2 = 0;
  const char* s1 = "";
  const char* s2 = "";
  std::array<double, 4> x{U, U, U, U};
  std::array<const char*, 3> xs{kKeep, kKeep, kKeep};
};

// index is -1 for items without an Index. steps follow the order in which the item shows its
// dialogs, which script() relies on.
struct GeoCase {
  const char* control;
  int index;
  std::vector<Step> steps;
  Want want;
};

// Cases for the resampling, transform and large-image items. Each call returns a fresh vector, so
// the cancel test can copy and extend it.
std::vector<GeoCase> geometryCases() {
  std::vector<GeoCase> c;
  // Each of the seven turn and mirror items sends its own Index as i1 and shows no dialog.
  for (int i = 1; i <= 7; ++i) c.push_back({"mnuGeoRot", i, {}, {"Transponieren", "GEO", {i, 0, 0, 0}}});
  c.push_back({"mnuGeoVergrößern", -1, {param(okWith({2.5, 0, 0, 0}))}, {"Vergrößerung", "GEO", {kMode}, 2.5}});
  // The reduction sends the reciprocal of the entered factor: 4 becomes r1 = 0.25.
  c.push_back({"mnuGeoVerkleinern", -1, {param(okWith({4, 0, 0, 0}))}, {"Verkleinerung", "GEO", {kMode}, 0.25}});
  c.push_back(
      {"mnuGeoVergrößernXY", -1, {param(okWith({1.5, 3, 0, 0}))}, {"VergrößerungXY", "GEO", {kMode}, 1.5, 3}});
  c.push_back({"mnuGeoDrehung", -1, {param(okWith({-30, 0, 0, 0}))}, {"Drehung", "GEO", {kMode}, -30}});
  // The entered factor 1.5 arrives as r1 = 150, that is, multiplied by 100. The turn angle 30 goes
  // to r2 and the italic angle 10 to CMDExtraPar1; the other extra parameters stay untouched.
  c.push_back({"mnuGeoDrehStreckung",
               -1,
               {param(okWith({1.5, 30, 10, 0}))},
               {"Drehstreckung", "GEO", {kMode}, 150, 30, "", "", {10, U, U, U}}});
  const std::pair<const char*, const char*> transforms[] = {
      {"mnuGeoHelmerttransformation", "Helmert"},
      {"mnuGeorechtecktransformation", "Rechteck"},
      {"mnuGeoAffintransformation", "Affin"},
      {"mnuGeoPerspektivtransformation", "Perspektive"},
      {"mnuGeoQuadPolynomtransformation", "Quad-Polynom"},
      {"mnuGeoCubPolynomtransformation", "Cub-Polynom"},
      {"mnuGeoQuartPolynomtransformation", "Quart-Polynom"},
      {"mnuGeoHardyTransformation", "Hardy"}};
  // The control-point transforms show no dialog and send only name, GEO and the mode.
  for (const auto& [control, name] : transforms) c.push_back({control, -1, {}, {name, "GEO", {kMode}}});

  // Large-image items ask for source and target before their parameters. The source lands in s1
  // and the target in s2, with type NIL.
  c.push_back({"mnuGeoDrehungGroß",
               -1,
               {open("Quellbild für Großbild-Drehung", "S.fix"), save("Zielbild für Großbild-Drehung", "Z.fix"),
                param(okWith({45, 0, 0, 0}))},
               {"Drehung/Groß", "NIL", {kMode}, 45, 0, "S.fix", "Z.fix"}});
  // Factor 2 becomes r1 = 200 by the same times-100 rule as the small version. Angle 90 goes to r2
  // and the italic angle -5 to the first extra parameter.
  c.push_back({"mnuGeoDrehStreckungGroß",
               -1,
               {open("Quellbild für Großbild-Drehstreckung", "S.fix"),
                save("Zielbild für Großbild-Drehstreckung", "Z.fix"), param(okWith({2, 90, -5, 0}))},
               {"Drehstreckung/Groß", "NIL", {kMode}, 200, 90, "S.fix", "Z.fix", {-5, U, U, U}}});
  // subject is spliced into both file dialog titles; only the Hardy variant sends GEO.
  struct Large {
    const char* control;
    const char* subject;
    const char* name;
    const char* type;
  };
  for (const Large& l :
       {Large{"mnuGeoHelmerttransformationGroß", "Großbild-Helmerttransformation", "Helmert/Groß", "NIL"},
        Large{"mnuGeoRechtecktransformationGroß", "Großbild-Rechtecktransformation", "Rechteck/Groß", "NIL"},
        Large{"mnuGeoAffintransformationGroß", "Großbild-Affintransformation", "Affin/Groß", "NIL"},
        Large{"mnuGeoPerspektivtransformationGroß", "Großbild-Perspektivtransformation", "Perspektive/Groß", "NIL"},
        Large{"mnuGeoQuadPolynomtransformationGroß", "Großbild-Quadratpolynomtransformation", "Quad-Polynom/Groß",
              "NIL"},
        Large{"mnuGeoCubPolynomtransformationGroß", "Großbild-Kubikpolynomtransformation", "Cub-Polynom/Groß", "NIL"},
        Large{"mnuGeoQuartPolynomtransformationGroß", "Großbild-Quartpolynomtransformation", "Quart-Polynom/Groß",
              "NIL"},
        Large{"mnuGeoHardyTransformationGroß", "multiquadratische Großbild-Transformation", "Hardy/Groß", "GEO"}}) {
    // A deque, unlike a vector, keeps earlier elements in place on push_back, so the c_str
    // pointers taken before stay valid. Being static, the strings also outlive the returned cases;
    // each call appends further copies.
    static std::deque<std::string> titles;  // keeps the composed titles alive (and in place) for the table
    titles.push_back(std::string("Quellbild für ") + l.subject);
    const char* src = titles.back().c_str();
    titles.push_back(std::string("Zielbild für ") + l.subject);
    const char* dst = titles.back().c_str();
    // No parameter dialog, so r1 and r2 stay zero.
    c.push_back(
        {l.control, -1, {open(src, "S.fix"), save(dst, "Z.fix")}, {l.name, l.type, {kMode}, 0, 0, "S.fix", "Z.fix"}});
  }
  return c;
}

std::vector<GeoCase> projectionCases() {
  std::vector<GeoCase> c;
  // The transformer passes the mode. The generators and differentiators below send type UNI with
  // all integers zero.
  c.push_back({"mnuGeoRTATransform", -1, {program()}, {"RTA-Transformator", "GEO", {kMode}, 0, 0, "P.rta"}});
  c.push_back({"mnuGeoRTAGen", -1, {program()}, {"RTA-Generator", "UNI", {}, 0, 0, "P.rta"}});
  // No dialog at all: the translator sends only its name, BIN and the mode.
  c.push_back({"mnuGeoRTATranslat", -1, {}, {"RTA-Translator", "BIN", {kMode}}});
  // The parameter dialog comes first, then the program: the step count 2 goes to r1 and the
  // program to s1.
  c.push_back({"mnuGeoRTADirecttransform",
               -1,
               {param(okWith({2, 0, 0, 0})), program()},
               {"RTA-Directtransformator", "GEO", {kMode}, 2, 0, "P.rta"}});
  c.push_back({"mnuGeoRTADirectGen",
               -1,
               {param(okWith({0.5, 0, 0, 0})), program()},
               {"RTA-Directgenerator", "UNI", {}, 0.5, 0, "P.rta"}});
  c.push_back({"mnuGeoRTADirectTranslator", -1, {}, {"RTA-Directtranslator", "TER", {kMode}}});
  // The type 3 goes to r1 and the map scale 50000 to r2.
  c.push_back({"mnuGeoRTADifferentiator",
               -1,
               {param(okWith({3, 50000, 0, 0}))},
               {"RTA-Differentiator", "UNI", {}, 3, 50000}});
  c.push_back({"mnuGeoRTADirectDifferentiator",
               -1,
               {param(okWith({6, 25000, 0, 0}))},
               {"RTA-Directdifferentiator", "UNI", {}, 6, 25000}});
  // Steps and image type follow the mode in i2 and i3, giving {3, 240, 1, 0}. The program goes to
  // s1 and the name stem "film" to s2.
  c.push_back({"mnuGeoRTAAnime",
               -1,
               {param(okWith({240, 1, 0, 0})), program(), open("Dateinamenstamm für Animationsbildreihe", "film")},
               {"RTA-Animator", "NIL", {kMode, 240, 1, 0}, 0, 0, "P.rta", "film"}});
  // Dialog titles shared by several large-image engine items.
  const char* S = "Bild mit Quellgeometrie (Erdbild)";
  const char* T = "Leerbild mit Zielgeometrie (Kartengröße)";
  // Four file dialogs: program to s1, source to s2, target geometry to CMDExtraStr1 and generator
  // image to CMDExtraStr2. CMDExtraStr3 and all extra numbers stay untouched, and no mode is
  // passed.
  for (const auto& [control, name] : {std::pair{"mnuGeoRTAGenGroß", "RTA-Generator/Groß"},
                                      std::pair{"mnuGeoRTADirectGenGroß", "RTA-DirGenera/Groß"}})
    c.push_back(
        {control,
         -1,
         {program(), open(S, "S.fix"), open(T, "T.fix"), save("Zu erzeugendes Generatorbild (Vektorenbild)", "G.fix")},
         {name, "NIL", {}, 0, 0, "P.rta", "S.fix", {U, U, U, U}, {"T.fix", "G.fix", kKeep}}});
  // As above with a second generator image, which fills CMDExtraStr3.
  for (const auto& [control, name] : {std::pair{"mnuGeoRTAGenZweibildGroß", "RTA-Generator/Zweibild/Groß"},
                                      std::pair{"mnuGeoRTADirectGenZweibildGroß", "RTA-DirGenera/Zweibild/Groß"}})
    c.push_back({control,
                 -1,
                 {program(), open(S, "S.fix"), open(T, "T.fix"),
                  save("Zu erzeugendes Generatorbild X (Vektorenbild mit X-Band)", "GX.fix"),
                  save("Zu erzeugendes Generatorbild Y (Vektorenbild mit Y-Band)", "GY.fix")},
                 {name, "NIL", {}, 0, 0, "P.rta", "S.fix", {U, U, U, U}, {"T.fix", "GX.fix", "GY.fix"}}});
  // The source and generator images go to s1 and s2, and the target map image to CMDExtraStr1.
  c.push_back({"mnuGeoRTATranslatGroß",
               -1,
               {open("Quellbild (Erdbild)", "S.fix"), open("Generatorbild (Vektorenbild)", "G.fix"),
                save("Zu erzeugendes Zielbild (Kartenbild)", "Z.fix")},
               {"RTA-Translato/Groß", "NIL", {kMode}, 0, 0, "S.fix", "G.fix", {U, U, U, U}, {"Z.fix", kKeep, kKeep}}});
  // The dialog order differs from the parameter order. GX, the second file chosen, goes to s2, but
  // GY, the third, lands in CMDExtraStr2, behind the target Z.fix in CMDExtraStr1.
  c.push_back({"mnuGeoRTATranslatZweibildGroß",
               -1,
               {open("Quellbild (Erdbild)", "S.fix"), open("Generatorbild X (Vektorenbild mit X-Band)", "GX.fix"),
                open("Generatorbild Y (Vektorenbild mit Y-Band)", "GY.fix"), save("Zielbild (Kartenbild)", "Z.fix")},
               {"RTA-Translato/Zweibild/Groß", "NIL", {kMode}, 0, 0, "S.fix", "GX.fix", {U, U, U, U},
                {"Z.fix", "GY.fix", kKeep}}});
  // Source and target geometry go to s1 and s2; generator and output image go to CMDExtraStr1 and
  // CMDExtraStr2.
  c.push_back(
      {"mnuGeoRTADirectTranslatGroß",
       -1,
       {open("Quellbild (Erdbild)", "S.fix"), open(T, "T.fix"), open("Generatorbild (Vektorenbild)", "G.fix"),
        save("Zu erzeugendes Zielbild (Kartenbild)", "Z.fix")},
       {"RTA-DirTransl/Groß", "NIL", {kMode}, 0, 0, "S.fix", "T.fix", {U, U, U, U}, {"G.fix", "Z.fix", kKeep}}});
  c.push_back({"mnuGeoRTADirectTranslatZweibildGroß",
               -1,
               {open("Quellbild (Erdbild)", "S.fix"), open(T, "T.fix"),
                open("Generatorbild X (Vektorenbild mit X-Band)", "GX.fix"),
                open("Generatorbild Y (Vektorenbild mit Y-Band)", "GY.fix"), save("Zielbild (Kartenbild)", "Z.fix")},
               {"RTA-DirTransl/Zweibild/Groß", "NIL", {kMode}, 0, 0, "S.fix", "T.fix", {U, U, U, U},
                {"GX.fix", "GY.fix", "Z.fix"}}});
  c.push_back({"mnuGeoGroßbildtest",
               -1,
               {open("Testbild für Großbild-Speichertest", "B.fix")},
               {"Großbild-Speichertest", "NIL", {}, 0, 0, "B.fix"}});
  // The file is chosen before the size dialog. Columns, rows and channels 300, 200, 3 go to
  // i1..i3, and i4 is 1, as in the secondary-operand version below.
  c.push_back({"mnuGeoLeerbilddatei",
               -1,
               {save("Zielbild", "Z.fix"), param(okWith({300, 200, 3, 0}))},
               {"GeoDeleteFile", "NIL", {300, 200, 3, 1}, 0, 0, "Z.fix"}});
  c.push_back({"mnuGeoLeerbild", -1, {param(okWith({64, 32, 4, 0}))}, {"GeoDeleteSOP", "NIL", {64, 32, 4, 1}}});
  // The central meridian 12 goes to r1 and the projection key to s1. CMDExtraPar1 and CMDExtraPar2
  // are set to 0, while 3 and 4 stay untouched.
  c.push_back({"mnuProjektor",
               50,
               {param(okWith({12, 0, 0, 0}))},
               {"TRV-Projektor", "GEO", {kMode}, 12, 0, "Gauß-Krüger-Bessel", "", {0, 0, U, U}}});
  // Accepted as shown, the test projection's scale number starts at 400000000.
  c.push_back({"mnuProjektorTest",
               931,
               {param(kAsShown)},
               {"TRV-Projektor", "GEO", {kMode}, 400000000, 0, "Mercator-Sanson (invers)", "", {0, 0, U, U}}});
  // The ellipsoid settings item shows no dialog here and sends neither mode nor parameters.
  c.push_back({"mnuProjektor", 800, {}, {"TRV-Ellipsoideinstellungen", "NIL"}});
  c.push_back({"mnuZFaktorierung", -1, {}, {"ZFaktorierung", "UNI"}});
  // The factor shown is 10 m/km; it arrives divided by 1000, as r1 = 0.01.
  c.push_back({"mnuZTranslation", -1, {param(kAsShown)}, {"ZTranslation", "BIN", {kMode}, 0.01}});
  c.push_back({"mnuGeoReset", -1, {}, {"Georeset", "HD0"}});
  return c;
}

// Compares every field of the recorded call, the untouched sentinels included, so a handler that
// writes an extra parameter it should leave fails here. On failure, each extra number is labelled
// CMDExtraPar1..4.
void expectWant(const SqueezeCall& c, const Want& w) {
  EXPECT_EQ(c.name, w.name);
  EXPECT_EQ(c.type, w.type);
  EXPECT_EQ((std::array<int32_t, 4>{c.i1, c.i2, c.i3, c.i4}), w.i);
  EXPECT_DOUBLE_EQ(c.r1, w.r1);
  EXPECT_DOUBLE_EQ(c.r2, w.r2);
  EXPECT_EQ(c.s1, w.s1);
  EXPECT_EQ(c.s2, w.s2);
  const std::array<double, 4> x{c.x1, c.x2, c.x3, c.x4};
  for (size_t k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(x[k], w.x[k]) << "CMDExtraPar" << k + 1;
  EXPECT_EQ(c.xs1, w.xs[0]);
  EXPECT_EQ(c.xs2, w.xs[1]);
  EXPECT_EQ(c.xs3, w.xs[2]);
}

}  // namespace

class GeometryMenuTest : public MenuTest {
 protected:
  // Saves both options for TearDown, then fixes the mode that all wants expect.
  void SetUp() override {
    MenuTest::SetUp();
    saved_ = {OPTGeoIntMod, OPTGeoTarMod};
    OPTGeoIntMod = kMode;
    OPTGeoTarMod = 1;  // no secondary operand fetched for GEO
    // TearDown sets slots 0, 4, 8 and 9 to zero, slot 4 included, although SetUp leaves slot 4 as
    // it is.
    for (int s : {0, 8, 9}) RMOccupied[s] = -1;
  }
  void TearDown() override {
    OPTGeoIntMod = saved_[0];
    OPTGeoTarMod = saved_[1];
    for (int s : {0, 4, 8, 9}) RMOccupied[s] = 0;
    MenuTest::TearDown();
  }
  // Sets the sentinels before each run, so expectWant and the cancel test can tell written
  // parameters from untouched ones.
  static void untouched() {
    CMDExtraPar1 = CMDExtraPar2 = CMDExtraPar3 = CMDExtraPar4 = kUntouched;
    CMDExtraStr1 = CMDExtraStr2 = CMDExtraStr3 = kKeep;
  }
  // Queues the answers of the steps; the step at cancelAt (if any) is cancelled.
  void script(const std::vector<Step>& steps, size_t cancelAt = SIZE_MAX) {
    // Parameter answers go to the headless queue and file answers to h, and each queue is consumed
    // in the order the dialogs appear. The step at cancelAt is cancelled and later steps are never
    // queued, since a cancelled item must show no further dialog and leftover answers would fail
    // the empty-queue checks.
    for (size_t k = 0; k < steps.size(); ++k) {
      const Step& s = steps[k];
      const bool cancelHere = k == cancelAt;
      if (s.kind == Step::Param) {
        const Answer a = cancelHere ? kCancel : s.answer;
        hfs.paramDialogAnswers.push_back({a.cancel, a.values});
      } else if (cancelHere) {
        h->cancelDialog();
      } else if (s.kind == Step::Open) {
        h->answerOpen(s.file);
      } else {
        h->answerSave(s.file);
      }
      if (cancelHere) return;
    }
  }
  // Both answer queues must be drained afterwards, which proves every scripted dialog was shown,
  // and exactly one command must have gone out.
  void runCase(const GeoCase& c) {
    SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.index));
    g_squeezes.clear();
    h->clearRecords();
    untouched();
    script(c.steps);
    trigger(c.control, c.index);
    EXPECT_TRUE(hfs.paramDialogAnswers.empty()) << "dialogs not shown";
    EXPECT_EQ(h->pendingDialogAnswers(), 0u) << "file dialogs not shown";
    ASSERT_EQ(g_squeezes.size(), 1u);
    expectWant(g_squeezes[0], c.want);
    // The file dialogs in order, with their titles, kinds and filters.
    std::vector<const Step*> files;
    // Only file steps show up in h->dialogs(); parameter dialogs are recorded in hfs instead.
    for (const Step& s : c.steps)
      if (s.kind != Step::Param) files.push_back(&s);
    ASSERT_EQ(h->dialogs().size(), files.size());
    for (size_t k = 0; k < files.size(); ++k) {
      const auto& req = h->dialogs()[k].request;
      EXPECT_EQ(req.title, files[k]->title);
      EXPECT_EQ(req.save, files[k]->kind == Step::Save) << req.title;
      // The filter prefix follows from the answer: a .rta file must come from the rta filter,
      // anything else from the Fixbilder filter.
      const bool script = std::string(files[k]->file).ends_with(".rta");
      const std::string filter = req.filter;
      // The animator's second file dialog gets a filter chosen by the image type, which
      // AnimatorTakesItsValuesOnlyAfterBothFiles checks, so only its first dialog is checked here.
      if (std::string(c.control) != "mnuGeoRTAAnime" || k < 1) {
        EXPECT_EQ(filter.rfind(script ? "rta-Datei|*.rta|" : "Fixbilder|*.fix|", 0), 0u) << filter;
      }
    }
  }

 private:
  // Holds OPTGeoIntMod and OPTGeoTarMod, in that order.
  std::array<int32_t, 2> saved_{};
};

// treeBelow(601) renders the rows under the menu with Index 601 in the same level, control, Index
// and caption format as kGeometryTree.
TEST_F(GeometryMenuTest, TreeAsDescribed) { EXPECT_EQ(treeBelow(601), kGeometryTree); }

TEST_F(GeometryMenuTest, ResamplingAndTransformItemsSendTheirCommands) {
  for (const GeoCase& c : geometryCases()) runCase(c);
}

TEST_F(GeometryMenuTest, ProjectionItemsSendTheirCommands) {
  for (const GeoCase& c : projectionCases()) {
    // The memory is reset for each case because the defaults shown matter to steps answered as
    // shown, such as the 931 scale of 400000000 and the Z factor 10.
    HFGeometryMenu = HFGeometryMenuMemory{};  // first use of every item
    runCase(c);
  }
}

TEST_F(GeometryMenuTest, CancelAtEveryDialogSendsNothing) {
  std::vector<GeoCase> all = geometryCases();
  for (GeoCase& c : projectionCases()) all.push_back(c);
  for (const GeoCase& c : all) {
    // The memory test sends its command even when its one dialog is cancelled, so it is checked
    // after the loop.
    if (std::string(c.control) == "mnuGeoGroßbildtest") continue;  // goes out even after a cancel
    // One run per step, each cancelled at that step; the earlier steps are answered normally.
    for (size_t k = 0; k < c.steps.size(); ++k) {
      SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.index) + " cancel at step " + std::to_string(k));
      g_squeezes.clear();
      untouched();
      script(c.steps, k);
      trigger(c.control, c.index);
      EXPECT_TRUE(hfs.paramDialogAnswers.empty());
      EXPECT_EQ(h->pendingDialogAnswers(), 0u);
      // Nothing is sent, and neither the first two extra numbers nor the three extra strings are
      // written: handlers set them only after every dialog is answered.
      EXPECT_TRUE(g_squeezes.empty());
      EXPECT_EQ(CMDExtraPar1, kUntouched);
      EXPECT_EQ(CMDExtraPar2, kUntouched);
      EXPECT_EQ(CMDExtraStr1 + CMDExtraStr2 + CMDExtraStr3, "unberührtunberührtunberührt");
    }
  }
  // The memory test hands the cancelled dialog's empty path to its command.
  g_squeezes.clear();
  h->cancelDialog();
  trigger("mnuGeoGroßbildtest");
  ASSERT_EQ(g_squeezes.size(), 1u);
  // The cancelled dialog yields an empty path, so s1 is empty and every other field keeps its
  // default.
  expectWant(g_squeezes[0], {"Großbild-Speichertest", "NIL"});
}

TEST_F(GeometryMenuTest, IndicesNoItemCarriesDoNothing) {
  // 0, 8 and -1 are no turn Index. 795 and 895 are separators, 899 is the test submenu's header,
  // and 52 and 912 are used by no item. None of them may send a command or open a dialog.
  for (int16_t i : {0, 8, -1}) mnuGeoRot_Click(i);
  for (int16_t i : {0, 795, 895, 899, 52, 912}) mnuProjektor_Click(i);
  mnuProjektorTest_Click(899);
  EXPECT_TRUE(g_squeezes.empty());
  EXPECT_TRUE(hfs.paramDialogs.empty());
}

TEST_F(GeometryMenuTest, ResamplingDialogsAsShownAndRemembered) {
  ok({2.5, 0, 0, 0});
  trigger("mnuGeoVergrößern");
  ok({3, 0, 0, 0});
  trigger("mnuGeoVergrößern");
  OPTGeoIntMod = 7;  // no method of that number: no name in the caption
  cancel();
  trigger("mnuGeoVergrößern");
  // Three dialogs: the first offers the default 2, the second the 2.5 accepted before, and the
  // third 3, under a mode with no name in the caption.
  ASSERT_EQ(hfs.paramDialogs.size(), 3u);
  // Mode 3 names the cubic method in the caption; the factor ranges from 0.1 to 20.
  expectShown(hfs.paramDialogs[0], {"Bildgröße ändern: Kubische Interpolation über 4 * 4 Stützstellen", "", true,
                                    {"Vergrößerung", "", "", ""}, {0.1, 0, 0, 0}, {20, 0, 0, 0}, {2, 0, 0, 0}});
  EXPECT_DOUBLE_EQ(hfs.paramDialogs[1].first.value[0], 2.5);
  expectShown(hfs.paramDialogs[2], {"Bildgröße ändern: ", "", true, {"Vergrößerung", "", "", ""}, {0.1, 0, 0, 0},
                                    {20, 0, 0, 0}, {3, 0, 0, 0}});
  // The third run was cancelled, so only two commands went out.
  EXPECT_EQ(g_squeezes.size(), 2u);

  // The reduction's caption names no method, whatever the option says.
  hfs.paramDialogs.clear();
  // Modes 1 and 3 produce the same reduction caption.
  for (int32_t mode : {1, 3}) {
    OPTGeoIntMod = mode;
    cancel();
    trigger("mnuGeoVerkleinern");
  }
  for (const auto& d : hfs.paramDialogs) EXPECT_EQ(d.first.caption, "Bild verkleinern: Nächster Nachbar");

  // A remembered factor of 0 is offered as 2.
  hfs.paramDialogs.clear();
  HFGeometryMenu.enlarge.v[0] = 0;
  HFGeometryMenu.reduce.v[0] = 0;
  cancel();
  trigger("mnuGeoVergrößern");
  cancel();
  trigger("mnuGeoVerkleinern");
  ASSERT_EQ(hfs.paramDialogs.size(), 2u);
  EXPECT_DOUBLE_EQ(hfs.paramDialogs[0].first.value[0], 2);
  EXPECT_DOUBLE_EQ(hfs.paramDialogs[1].first.value[0], 2);

  // Rotation ranges: the accumulator's rotation -360..360, the others 0..360.
  hfs.paramDialogs.clear();
  cancel();
  trigger("mnuGeoDrehung");
  cancel();
  trigger("mnuGeoDrehStreckung");
  ASSERT_EQ(hfs.paramDialogs.size(), 2u);
  expectShown(hfs.paramDialogs[0],
              {"Bild drehen", "", true, {"Winkel", "", "", ""}, {-360, 0, 0, 0}, {360, 0, 0, 0}, {0, 0, 0, 0}});
  // The combined dialog offers factor 0.1..20 starting at 1, turn 0..360 and italic -89.99..89.99.
  expectShown(hfs.paramDialogs[1], {"Bild drehen, strecken und kursivieren", "", true,
                                    {"Vergrößerung", "Drehwinkel", "Kursivwinkel", ""}, {0.1, 0, -89.99, 0},
                                    {20, 360, 89.99, 0}, {1, 0, 0, 0}});
  // Cancelled: the values stay, brought into range (by reference).
  hfs.paramDialogs.clear();
  HFGeometryMenu.rotate.v[0] = 500;
  cancel();
  trigger("mnuGeoDrehung");
  // 500 is clamped to 360 and written back into the memory, although the dialog was cancelled.
  EXPECT_DOUBLE_EQ(HFGeometryMenu.rotate.v[0], 360);
  // These are still the two enlargements from the start of the test: none of the cancelled runs
  // sent anything.
  EXPECT_TRUE(g_squeezes.size() == 2u);
}

TEST_F(GeometryMenuTest, ControlPointWindowOpeners) {
  trigger("mnuPasspunktdialog");
  trigger("mnuPasspunktanzeige");
  mnuPasspunktdialog_Click();  // as the toolbar's button does
  // Both openers reach plain bodies with HFMenuNoIndex and issue no dispatcher command; the
  // toolbar call behaves like the item.
  EXPECT_EQ(g_bodies, (std::vector<BodyCall>{{"GeoPasspointDialogInit", HFMenuNoIndex},
                                             {"GeoPassPointShowInit", HFMenuNoIndex},
                                             {"GeoPasspointDialogInit", HFMenuNoIndex}}));
  EXPECT_TRUE(g_squeezes.empty());

  // Without the window the items say so in the status line.
  HFMenuBodyOf(HFMenuBody::GeoPasspointDialogInit).plain = nullptr;
  HFMenuBodyOf(HFMenuBody::GeoPassPointShowInit).plain = nullptr;
  trigger("mnuPasspunktdialog");
  trigger("mnuPasspunktanzeige");
  EXPECT_EQ(hfs.text2.log, (std::vector<std::string>{"Menüpunkt noch nicht verfügbar: GeoPasspointDialogInit.",
                                                     "Menüpunkt noch nicht verfügbar: GeoPassPointShowInit."}));
}

TEST_F(GeometryMenuTest, EngineDialogsAsShownAndTakenOverAfterOk) {
  const std::string text =
      "Typ:  1=xdLambda/xdPhi   2=ydLambda/ydPhi   3=Meridian-/Parallelverzerrung (h/k)   4=Indikatrix (a/b)\r\n"
      "  5=Winkel-/Flächenverzerrung (2·omega/S)   6=Airy-Kawraiski-Kriterium (epsilon²)";
  ok({2, 1000, 0, 0});
  trigger("mnuGeoRTADifferentiator");
  // The third dialog still offers 2 and 1000, so values changed in a cancelled dialog are dropped,
  // while values accepted with OK are kept.
  hfs.paramDialogAnswers.push_back({true, std::array<double, 4>{4, 99, 0, 0}});  // changed, then cancelled
  trigger("mnuGeoRTADifferentiator");
  cancel();
  trigger("mnuGeoRTADifferentiator");
  cancel();
  trigger("mnuGeoRTADirectDifferentiator");
  ASSERT_EQ(hfs.paramDialogs.size(), 4u);
  // Type ranges over 1..6 and the scale over 1..1e12; first use offers 5 and 1e8.
  expectShown(hfs.paramDialogs[0], {"Parameter RTA-Differentiator", text.c_str(), true,
                                    {"Typ", "Kartenmaßstabszahl", "", ""}, {1, 1, 0, 0}, {6, 1e12, 0, 0},
                                    {5, 1e8, 0, 0}});
  EXPECT_DOUBLE_EQ(hfs.paramDialogs[2].first.value[0], 2);
  EXPECT_DOUBLE_EQ(hfs.paramDialogs[2].first.value[1], 1000);
  // The direct differentiator keeps values of its own.
  expectShown(hfs.paramDialogs[3], {"Parameter RTA-Direktdifferentiator", text.c_str(), true,
                                    {"Typ", "Kartenmaßstabszahl", "", ""}, {1, 1, 0, 0}, {6, 1e12, 0, 0},
                                    {5, 1e8, 0, 0}});

  // Steps: remembered after OK even when the program dialog is cancelled.
  hfs.paramDialogs.clear();
  ok({3, 0, 0, 0});
  h->cancelDialog();
  trigger("mnuGeoRTADirecttransform");
  cancel();
  trigger("mnuGeoRTADirecttransform");
  cancel();
  trigger("mnuGeoRTADirectGen");
  ASSERT_EQ(hfs.paramDialogs.size(), 3u);
  expectShown(hfs.paramDialogs[0], {"Parameter RTA-Direkttransformator", "", true,
                                    {"Schritte auf 1 Pixel", "", "", ""}, {0.1, 0, 0, 0}, {10, 0, 0, 0}, {1, 0, 0, 0}});
  // The 3 accepted before comes back, although no command went out; the direct generator has a
  // memory of its own and still offers 1.
  EXPECT_DOUBLE_EQ(hfs.paramDialogs[1].first.value[0], 3);
  EXPECT_EQ(hfs.paramDialogs[2].first.caption, "Parameter RTA-Direktgenerator");
  EXPECT_DOUBLE_EQ(hfs.paramDialogs[2].first.value[0], 1);
  ASSERT_EQ(g_squeezes.size(), 1u);  // only the first differentiator call went out
  EXPECT_EQ(g_squeezes[0].name, "RTA-Differentiator");
}

TEST_F(GeometryMenuTest, AnimatorTakesItsValuesOnlyAfterBothFiles) {
  const char* filters[3] = {"Tiffbilder|*.tif|", "BMP-Bilder|*.bmp|", "Fixbilder|*.fix|"};
  // Image types 0, 1 and 2 select the Tiff, BMP and Fix filter for the name stem dialog.
  for (int type = 0; type <= 2; ++type) {
    SCOPED_TRACE(type);
    h->clearRecords();
    ok({100, static_cast<double>(type), 0, 0});
    h->answerOpen("P.rta");
    h->cancelDialog();  // the name stem
    trigger("mnuGeoRTAAnime");
    ASSERT_EQ(h->dialogs().size(), 2u);
    EXPECT_EQ(h->dialogs()[1].request.title, "Dateinamenstamm für Animationsbildreihe");
    EXPECT_EQ(h->dialogs()[1].request.filter.rfind(filters[type], 0), 0u) << h->dialogs()[1].request.filter;
  }
  // Cancelling the stem sends nothing, yet each run still showed two file dialogs.
  EXPECT_TRUE(g_squeezes.empty());
  ASSERT_EQ(hfs.paramDialogs.size(), 3u);
  // Steps range over 2..36000 starting at 120, and the type over 0..2.
  expectShown(hfs.paramDialogs[0], {"Parameter RTA-Animator", "", false,
                                    {"Schritte auf 360°", "0=Tiff, 1=Bmp, 2=Fix", "", ""}, {2, 0, 0, 0},
                                    {36000, 2, 0, 0}, {120, 0, 0, 0}});
  EXPECT_DOUBLE_EQ(hfs.paramDialogs[2].first.value[0], 120);  // nothing taken over

  // Taken over once both files were chosen.
  ok({360, 2, 0, 0});
  // answerOpen returns h, so answers can be chained; this time both files are chosen.
  h->answerOpen("P.rta").answerOpen("stamm");
  trigger("mnuGeoRTAAnime");
  ASSERT_EQ(g_squeezes.size(), 1u);
  // Steps and type are stored only now that both files were chosen.
  EXPECT_EQ(HFGeometryMenu.animatorSteps, 360);
  EXPECT_EQ(HFGeometryMenu.animatorType, 2);
  cancel();
  trigger("mnuGeoRTAAnime");
  EXPECT_DOUBLE_EQ(hfs.paramDialogs.back().first.value[0], 360);
  EXPECT_DOUBLE_EQ(hfs.paramDialogs.back().first.value[1], 2);
}

TEST_F(GeometryMenuTest, EmptyImageAndZTranslationValuesGoByReference) {
  cancel();
  trigger("mnuGeoLeerbild");
  ok({10, 20, 2, 0});
  // OK with 10, 20 and 2; the next dialog offers these values.
  trigger("mnuGeoLeerbild");
  cancel();
  trigger("mnuGeoLeerbild");
  h->answerSave("Z.fix");
  cancel();
  trigger("mnuGeoLeerbilddatei");
  ASSERT_EQ(hfs.paramDialogs.size(), 4u);
  // Columns and rows range over 2..262144 and channels over 1..32; first use offers 1000, 500 and
  // 1.
  expectShown(hfs.paramDialogs[0], {"Leerbild in Sekundäroperand erzeugen", "", false,
                                    {"Spaltenanzahl", "Zeilenanzahl", "Kanalanzahl", ""}, {2, 2, 1, 0},
                                    {262144, 262144, 32, 0}, {1000, 500, 1, 0}});
  expectShown(hfs.paramDialogs[2], {"Leerbild in Sekundäroperand erzeugen", "", false,
                                    {"Spaltenanzahl", "Zeilenanzahl", "Kanalanzahl", ""}, {2, 2, 1, 0},
                                    {262144, 262144, 32, 0}, {10, 20, 2, 0}});
  // The file item keeps its own values.
  expectShown(hfs.paramDialogs[3], {"Leere Bilddatei erzeugen", "", false,
                                    {"Spaltenanzahl", "Zeilenanzahl", "Kanalanzahl", ""}, {2, 2, 1, 0},
                                    {262144, 262144, 32, 0}, {1000, 500, 1, 0}});

  hfs.paramDialogs.clear();
  g_squeezes.clear();
  // Accepting the default 10 m/km sends 0.01.
  okAsShown();
  trigger("mnuZTranslation");
  HFGeometryMenu.zTranslation.v[0] = 20000;
  cancel();  // the factor shown, brought into range, stays
  trigger("mnuZTranslation");
  ASSERT_EQ(hfs.paramDialogs.size(), 2u);
  expectShown(hfs.paramDialogs[0], {"Z-Translation", "", true, {"Überhöhungsfaktor in m/km", "", "", ""},
                                    {0, 0, 0, 0}, {10000, 0, 0, 0}, {10, 0, 0, 0}});
  // 20000 is clamped to the upper bound 10000 and kept, although the dialog was cancelled.
  EXPECT_DOUBLE_EQ(HFGeometryMenu.zTranslation.v[0], 10000);
  ASSERT_EQ(g_squeezes.size(), 1u);
  EXPECT_DOUBLE_EQ(g_squeezes[0].r1, 0.01);
}

TEST_F(GeometryMenuTest, ProjectorOffersTheLastValueOnlyForTheSameKey) {
  // Queues an OK with the given value, or a cancel, opens the projector with that Index and
  // returns the first value the dialog offered, or -1 if none was shown.
  auto offered = [&](int16_t index, std::optional<double> answer) {
    hfs.paramDialogs.clear();
    if (answer)
      ok({*answer, 0, 0, 0});
    else
      cancel();
    mnuProjektor_Click(index);
    EXPECT_EQ(hfs.paramDialogs.size(), 1u);
    return hfs.paramDialogs.empty() ? -1.0 : hfs.paramDialogs[0].first.value[0];
  };
  // First use of key 50 offers 9; after OK with 12, the same key offers 12 next time.
  EXPECT_DOUBLE_EQ(offered(50, 12), 9);
  EXPECT_DOUBLE_EQ(offered(50, std::nullopt), 12);  // Bessel again: 12
  EXPECT_DOUBLE_EQ(offered(80, std::nullopt), 9);   // WGS84 in between
  EXPECT_DOUBLE_EQ(offered(50, std::nullopt), 9);   // brings back 9
  // For 910 the scale accepted is kept: after OK with 5000, 5000 is offered next time.
  EXPECT_DOUBLE_EQ(offered(910, 5000), 400000000);
  EXPECT_DOUBLE_EQ(offered(910, std::nullopt), 5000);
  // 911 starts from 400000000 both times, whether or not 5000 was accepted.
  EXPECT_DOUBLE_EQ(offered(911, 5000), 400000000);
  EXPECT_DOUBLE_EQ(offered(911, std::nullopt), 400000000);  // always starts at 400,000,000

  hfs.paramDialogs.clear();
  cancel();
  // Key 61 shows the caption Parameter Projektion with the key as its text, and a central meridian
  // of -180..180 at 9.
  mnuProjektor_Click(61);
  ASSERT_EQ(hfs.paramDialogs.size(), 1u);
  expectShown(hfs.paramDialogs[0], {"Parameter Projektion", "Gauß-Krüger-Hayford (invers)", true,
                                    {"Mittelmeridian", "", "", ""}, {-180, 0, 0, 0}, {180, 0, 0, 0}, {9, 0, 0, 0}});
  hfs.paramDialogs.clear();
  cancel();
  // The test projection's scale ranges over 100..1e10.
  mnuProjektorTest_Click(930);
  ASSERT_EQ(hfs.paramDialogs.size(), 1u);
  expectShown(hfs.paramDialogs[0], {"Parameter Projektion", "Mercator-Sanson", true, {"Maßstabszahl", "", "", ""},
                                    {100, 0, 0, 0}, {1e10, 0, 0, 0}, {400000000, 0, 0, 0}});

  // Every key as the projector receives it.
  const std::vector<std::pair<int16_t, const char*>> keys = {
      {50, "Gauß-Krüger-Bessel"},
      {51, "Gauß-Krüger-Bessel (invers)"},
      {60, "Gauß-Krüger-Hayford"},
      {61, "Gauß-Krüger-Hayford (invers)"},
      {70, "Gauß-Krüger-Krassowski"},
      {71, "Gauß-Krüger-Krassowski (invers)"},
      {80, "WGS84-UTM"},
      {81, "WGS84-UTM (invers)"},
      {90, "Allgemeine Gauß-Krüger-Projektion"},
      {91, "Allgemeine Gauß-Krüger-Projektion (invers)"},
      {910, "Abstandstreuer Zylinderentwurf"},
      {911, "Abstandstreuer Zylinderentwurf (Invers)"},
      {930, "Mercator-Sanson"},
      {931, "Mercator-Sanson (invers)"}};
  // mnuProjektor_Click handles the test Indices 910..931 as well. Each accepted dialog sends
  // TRV-Projektor with its key in s1.
  for (const auto& [index, key] : keys) {
    g_squeezes.clear();
    okAsShown();
    mnuProjektor_Click(index);
    ASSERT_EQ(g_squeezes.size(), 1u) << key;
    EXPECT_EQ(g_squeezes[0].s1, key);
    EXPECT_EQ(g_squeezes[0].name, "TRV-Projektor");
  }
}

TEST_F(GeometryMenuTest, ScriptProtocolInTheTextWindow) {
  // Must open the text window exactly once, modal, monospaced and locked, showing what
  // RTAExecProtocol returns.
  HFShowRtaProtocol();
  ASSERT_EQ(hfs.textWindowShows.size(), 1u);
  const auto& [state, modal] = hfs.textWindowShows[0];
  EXPECT_TRUE(modal);
  EXPECT_TRUE(state.monospaced);
  EXPECT_TRUE(state.locked);
  EXPECT_EQ(state.caption, "Protokoll des letzten RTA-Prozesses");
  EXPECT_EQ(state.text, RTAExecProtocol());
  EXPECT_NE(state.text.find("EXECUTION PROTOCOL"), std::string::npos);
}
