// PLTLIB: the manual of the vector plot language, built by every INIT.
#include <string>
#include <vector>

#include "platform/text.h"
#include "plot/PLTLIB.h"

namespace {

// Builds the manual as one string; every writer method ends in line(), so text only grows at its
// end, in call order.
class Manual {
 public:
  // Every line, empty ones included, ends in "\r\n"; the default argument writes an empty line.
  void line(const std::string& s = {}) { text_ += s + "\r\n"; }
  // Fields joined by single tabs; an empty field gives two tabs in a row.
  void fields(const std::vector<std::string>& f) {
    // A tab goes before every field but the first, so {"PIXEL ", "", "p() ", "z()"} gives "PIXEL
    // \t\tp() \tz()".
    std::string s;
    for (size_t i = 0; i < f.size(); ++i) s += (i ? "\t" : "") + f[i];
    line(s);
  }
  void heading(const std::string& h) {
    line(h);
    // The underline has as many dashes as platform::charCount gives for the heading: "1. ARTEN VON
    // PARAMETERN" has 23 characters and gets 23 dashes.
    line(std::string(platform::charCount(h), '-'));
  }
  // A command block: header line, empty line, description indented by four blanks, empty line.
  void command(const std::vector<std::string>& header, const std::vector<std::string>& description) {
    // The blank lines before and after the indented description set each command off from the
    // next.
    fields(header);
    line();
    for (const std::string& d : description) line("    " + d);
    line();
  }
  // Moves the text out and leaves text_ in a moved-from state, so it is called once, after the
  // last line.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// Width is measured with charCount rather than bytes; a string already at or beyond the width
// comes back whole, never cut.
std::string padRight(const std::string& s, size_t width) {
  const size_t n = platform::charCount(s);
  return n >= width ? s : s + std::string(width - n, ' ');
}
// Pads on the left, so "16" at width 5 becomes "   16".
std::string padLeft(const std::string& s, size_t width) {
  const size_t n = platform::charCount(s);
  return n >= width ? s : std::string(width - n, ' ') + s;
}

}  // namespace

// Writes the manual anew on every call; MAX_PEN_SIZE, MAX_BRUSH_SIZE and PLTCrossCount are the
// only values it reads, and all other text is fixed.
std::string PLTBuildManual() {
  // Both maxima are written into the PENSIZE and BRUSHSIZE rows of the parameter table.
  const std::string pen = std::to_string(MAX_PEN_SIZE), brush = std::to_string(MAX_BRUSH_SIZE);
  Manual m;
  m.line();
  m.line("DOKUMENTATION VECTOR PLOT ASSEMBLER VPA");
  // 39 equals signs match the title's 39 characters.
  m.line(std::string(39, '='));
  m.line();
  m.line("Zugleich Dokumentation der Plotlib");
  m.line();
  m.line("VPA steht für Vector Plot Assembler. Mit dem Assembler der Skriptmaschine");
  m.line("hat VPA nichts zu tun: VPA ist eine Syntax für Vektorzeichnungen, der");
  m.line("Skriptassembler dagegen eine Programmiersprache.");
  m.line();
  m.line("Mit Plotbefehlen werden Zeichnungen einfach und präzise in ein Bild");
  m.line("gezeichnet.");
  m.line();
  m.line("Ein Befehl besteht aus dem Befehlsnamen, gefolgt von seinen Parametern,");
  m.line("zum Beispiel:");
  m.line("    LINE    100,150 200,250 255");
  m.line();
  m.line("Daneben gibt es Sonderbefehle, etwa um Bilder anzulegen oder um");
  m.line("Passkreuze zu zeichnen.");
  m.line();
  m.line();
  m.heading("1. ARTEN VON PARAMETERN");
  m.line();
  m.line("Zahlen werden mit dem Dezimalpunkt geschrieben, zum Beispiel:");
  m.line("      3.1415926535");
  m.line();
  m.line("Vektoren sind durch Kommas getrennte Zahlen ohne Leerzeichen, zum Beispiel:");
  m.line("      0,128,127.5,255,0");
  // The manual text states that a lone comma vector stands for -9999.
  m.line("Der Vektor \",\" steht für -9999, also für leer.");
  m.line();
  m.line("Zeichenketten stehen in doppelten Anführungszeichen. Darin können NUL, TAB,");
  m.line("CR, LF, Leerzeichen, doppeltes Anführungszeichen, Apostroph, \"<\", \">\",");
  m.line("Backslash und \"~\" als \"<0>\", \"<9>\", \"<10>\", \"<13>\", \"<32>\", \"<34>\", \"<39>\",");
  m.line("\"<60>\", \"<62>\", \"<92>\" und \"<126>\" geschrieben werden, ein Leerzeichen auch");
  m.line("als \"~\", zum Beispiel:");
  m.line("      \"Maßstab:<9>1 : 25000\"");
  m.line();
  m.line("Freie Parameter haben einen Typ, der sich aus dem Zusammenhang ergibt.");
  m.line();
  m.line();
  m.heading("2. VERZEICHNIS DER PLOTBEFEHLE");
  m.line();
  // The empty second field gives two tabs after the command name, which lines up the parameter
  // columns.
  m.command({"PIXEL ", "", "p() ", "z()"}, {"Genau ein Pixel an der Stelle (p(1),p(2)) im Wert z()."});
  m.command({"FATPIXEL", "", "p() ", "z()"}, {"Ein Quadrat aus 3*3 Pixeln an der Stelle (p(1),p(2))."});
  m.command({"POINT ", "", "p() ", "z()"}, {"Ein Stiftpunkt an der Stelle (p(1),p(2))."});
  m.command({"LINE ", "", "p() ", "q() ", "z()"}, {"Eine Stiftlinie von p nach q."});
  m.command({"BEZIER ", "", "p() ", "q() ", "r() ", "s() ", "z()"},
            {"Kubische Bézierkurve von p nach s mit den Kontrollpunkten q und r."});
  m.command({"QBEZIER", "", "p() ", "q() ", "r() ", "z()"},
            {"Quadratische Bézierkurve von p nach r mit dem Kontrollpunkt q."});
  // ARC lists its seven parameters in the order of PLTPlotArc's arguments: p, r, s, a, f1, f2, q
  // and z.
  m.command({"ARC    ", "", "p() ", "r ", "s ", "a ", "f1 ", "f2 ", "q()", "z()"},
            {"Elliptischer Bogen von p nach q mit den Parametern des SVG-Pfadbefehls A:",
             "r    erste Halbachse", "s    zweite Halbachse", "a    Winkel der ersten Halbachse zur x-Achse",
             "f1   Flagge des großen Bogens", "f2   Flagge der Drehrichtung"});
  m.command({"CIRCLE ", "", "m() ", "r  ", "zs()", "zf()"},
            {"Kreis um m mit dem Radius r, Rand zs(), Füllung zf();",
             "-9999 (\".\") unterdrückt Rand oder Füllung."});
  // Unlike its neighbours, ELLIPSE has no empty field, so its parameters start after a single tab.
  m.command({"ELLIPSE ", "m() ", "h1", "h2", "zs()", "zf()"},
            {"Ellipse um m mit den Halbachsen h1 und h2, Rand und Füllung wie beim Kreis."});
  m.command({"RECT   ", "", "p() ", "q() ", "zs()", "zf()"},
            {"Rechteck mit den Ecken p und q, Rand und Füllung wie beim Kreis."});
  // POLYLINE and POLYGON also have a single tab after the name, padded instead by the blanks
  // inside their name fields.
  m.command({"POLYLINE", "p()  ", "z()"}, {"Linienzug durch (p(1),p(2)), (p(3),p(4)) und so fort."});
  m.command({"POLYGON ", "p()  ", "z()"},
            {"Polygon durch dieselben Punkte und zurück zum ersten. Anders als in SVG",
             "wird es nie gefüllt; dazu dient FILL."});
  m.command({"PATH   ", "", "»pc« ", "z()"},
            {"Pfad aus SVG-Pfaddaten, zum Beispiel", "\"M 200,300 L 220,300 220,350 200,250 Z\"",
             "Er wird nie gefüllt."});
  m.command({"FILL   ", "", "p() ", "zb() ", "zf()"},
            {"Flutfüllung ab p bis zum Randwert zb() mit zf(); ein offener Rand füllt",
             "das ganze Bild."});
  m.command({"PIXELSIGN ", "p() ", "cod"}, {"Skizzenzeichen mit dem Code cod an p, in TEXTVALUE und nach TEXTMODE."});
  m.command({"PIXELTEXT ", "p() ", "»string«"},
            {"Skizzentext ab p mit TEXTVALUE, TEXTSHIFT, TEXTSIZE und TEXTMODE."});
  m.command({"BRUSH ", "", "p() ", "z()"}, {"Ein Pinselpunkt an p."});
  m.command({"COPYBRUSH ", "p1() ", "p0()"}, {"Ein Pinselpunkt an p1 mit den an p0 gelesenen Werten."});
  m.command({"FILTERBRUSH ", "", "p() "},
            {"Glättet die Pinselfläche an p durch das gewichtete Mittel ihrer 5*5-Umgebung."});
  m.command({"POINTSIGN ", "p() "},
            {"Die Punktsignatur des Sekundäroperanden an p, freigestellt mit dem Rand",
             "BRUSHSIZE (höchstens 20), der Deckung BRUSHOPACITY und der Schärfe BRUSHSTRENGTH."});
  // These five headers are written with fields() rather than command(), so they follow each other
  // without blank lines and share the description below.
  m.fields({"CROSSOPEN ", "channel"});
  m.fields({"CROSSSET  ", "p()", "n ", "channel"});
  m.fields({"CROSSCLEAR", "n ", "channel"});
  m.fields({"CROSSCLOSE", "channel"});
  m.fields({"CROSSABORT", "channel"});
  m.line();
  m.line("    CROSSOPEN bereitet das Passkreuzsystem vor, CROSSSET zeichnet ein Passkreuz,");
  m.line("    CROSSCLEAR löscht ein Passkreuz, CROSSCLOSE schließt das System und löscht");
  m.line("    dabei alle Passkreuze, CROSSABORT schließt es, ohne sie zu löschen.");
  m.line("    Gezeichnete Passkreuze lassen sich wieder spurlos löschen.");
  m.line("    Passkreuze werden immer schwarz und weiß gezeichnet.");
  m.line();
  m.fields({"    p()       ", "die Passkreuzposition"});
  // The upper cross number comes from PLTCrossCount, so the text follows that value.
  m.fields({"    n         ", "die Passkreuznummer (1 ... " + std::to_string(PLTCrossCount) + ")"});
  m.fields({"    channel   ", "eine Kanalnummer (1 oder 2)"});
  m.line();
  m.fields({"IMAGENEW  ", "x  ", "y ", "z ", "»RadMode«"});
  m.fields({"IMAGESET  ", "»name«", "v* "});
  m.line();
  m.line("    IMAGENEW legt ein neues Bild aus x*y Pixeln mit z Kanälen im Farbmodell RGB,");
  m.line("    CMYK oder MONO an; IMAGESET setzt einen Parameter des Bildkopfes.");
  m.line();
  m.fields({"    x         ", "Bildspaltenzahl"});
  m.fields({"    y         ", "Bildzeilenzahl"});
  m.fields({"    z         ", "Bildkanalzahl"});
  m.fields({"    »radtype« ", "Bildradiotyp=Farbmodell (MONO, RGB, CMYK)"});
  m.fields({"    »name«    ", "Name eines Fixbild-Kopfparameters, z. B. IMGDTYP, GEOSWPX, GEOSWPY,"});
  // A field of 14 blanks lines continuation text up under the description column of the rows
  // above.
  m.fields({std::string(14, ' '), "GEONEPX, GEONEPY, GEONUNI, GEOSCAX, GEOSCAY, RADMODE,"});
  m.fields({std::string(14, ' '), "RADWLEV, RADBLEV und einige mehr - immer 7 Zeichen lang."});
  m.fields({std::string(14, ' '), "Siehe hierzu die Fixlib-Dokumentation."});
  m.fields({"    v*        ", "Wert, auf den der angegebene Parameter gesetzt wird."});
  m.line();
  m.fields({"INIT            ", "Initialisierung."});
  m.line();
  m.fields({"SET", "»name«", "wert"});
  m.line();
  m.line("    Setzt den globalen Parameter namens name auf den Wert wert. Beispiel:");
  m.line("    SET PENSIZE 10 setzt den Stiftdurchmesser auf 10 Pixel.");
  m.line();
  m.fields({"SHOW            ", "Bild visualisieren"});
  m.fields({"STOP »message«  ", "Plot mit Mitteilung »message« unterbrechen"});
  m.fields({"REM  »kommentar«", "Kommentar"});
  // These two lines hold four blanks each before their line end, unlike the truly empty line that
  // follows.
  m.line("    ");
  m.line("    ");
  m.line();
  m.heading("GLOBALE PARAMETER DES SET");
  m.line();
  m.line("Die globalen Parameter stehen im Hintergrund bereit und werden mit dem");
  m.line("Befehl SET gesetzt:");
  m.line();
  // Kept in alphabetical order; each pair is the parameter name and its description.
  const std::vector<std::pair<std::string, std::string>> params = {
      {"BRUSHMODE", "Pinselmodus. 0=quadratisch, 1=rund."},
      {"BRUSHOPACITY", "Pinseldeckung. 1 ... 100"},
      {"BRUSHSIZE", "Pinselgrösse. 0 ... " + brush + " (generierungsabhängig)"},
      {"BRUSHSTRENGTH", "Pinselhärte. 1 ... 100"},
      {"COORDMODE", "Koordinatenmodus. 0=Image-, 1=Geo-, 2=Kartenkoord."},
      {"PENSIZE", "Stiftgrösse. 0 ... " + pen + " (generierungsabhängig)"},
      {"STRAIN", "Standardspannung von Bézierkurven"},
      {"TEXTMODE", "Textstärke. 0=normal, 1*1, 1=fett, 3*3."},
      {"TEXTSHIFT", "Textverschiebung (2 Elemente: x/y)"},
      {"TEXTSIZE", "Textschriftgrösse. 1 ... 10."},
      {"TEXTVALUE", "Grauwert für TEXT und SIGN (Ein Zahlenfeld)."},
  };
  // Names are padded to 17 characters and then followed by a tab, so a name of 17 or more
  // characters would still be separated by that tab.
  for (const auto& [k, t] : params) m.line("    " + padRight(k, 17) + "\t" + t);
  m.line();
  m.line();
  m.heading("3. DIE ZEICHENSPITZEN");
  m.line();
  m.line("Es gibt vier Zeichenspitzen: das Pixel, das fette Pixel, den Stift und den Pinsel.");
  m.line();
  m.line("Die meisten Befehle zeichnen mit dem Stift. Sein einziger Parameter ist sein");
  m.line("Durchmesser PENSIZE; er ist immer kreisrund.");
  m.line();
  m.line("Der Pinsel dient der interaktiven Retusche.");
  m.line();
  m.line("Pinselpunkte hängen von BRUSHMODE, BRUSHSIZE, BRUSHSTRENGTH und BRUSHOPACITY ab,");
  m.line("die mit SET gesetzt werden.");
  m.line();
  m.line("Das Pixel zeichnet genau ein Pixel, das fette Pixel ein Quadrat aus 3*3 Pixeln;");
  m.line("PIXEL, FATPIXEL, SIGN und TEXT zeichnen mit ihnen.");
  m.line();
  m.heading("4. SONDERCODES FÜR TEXT UND SIGN");
  m.line();
  m.line("Codes unter 32 zeichnen in SIGN und TEXT kleine Sonderzeichen, vor allem");
  m.line("Kartenzeichen:");
  // The code list is not continuous: 8 to 15 are absent, and 16 to 18 follow 7.
  const std::vector<std::pair<int, std::string>> codes = {
      {0, "Leerzeichen"}, {1, "Kleiner Punkt"}, {2, "Mittlerer Punkt"}, {3, "Großer Punkt"},
      {4, "Passkreuz"},   {5, "Andreaskreuz"},  {6, "Kreis"},           {7, "Quadrat"},
      {16, "Raute"},      {17, "Dreieck"},      {18, "Passpunkt-Mire"},
  };
  // Each code is right-aligned in five columns, so 4 prints as "    4 ... Passkreuz".
  for (const auto& [c, name] : codes) m.line(padLeft(std::to_string(c), 5) + " ... " + name);
  m.line();
  m.line("[Ende der Dokumentation Vector Plot Assembler VPA]");
  // The builder is local, so moving its text out costs no copy of the whole manual.
  return m.take();
}
