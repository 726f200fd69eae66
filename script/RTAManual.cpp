// The RT manual: fixed lines joined by CR LF. The instruction list, the
// predefined symbols, the number-format table and the error codes are kept
// column for column (tabs included); the rest is running text, one paragraph
// per line.
#include "script/RTAManual.h"

#include <initializer_list>
#include <string>

namespace {

const char* const kChapter1[] = {
    "Einfache Befehle",
    "",
    "mov     b a       a nach b schaffen (Transportbefehl)",
    "clr     a         a auf 0 setzen (Löschbefehl)",
    "inc     a         a = a + 1 (Inkrement)",
    "dec     a         a = a - 1 (Dekrement)",
    "",
    "Grundrechenarten",
    "",
    "add     a b       a = a + b",
    "sub     a b       a = a - b",
    "mul     a b       a = a * b",
    "div     a b       a = a / b",
    "",
    "Höhere Rechenarten",
    "",
    "power   a b       a = a hoch b",
    "root    a b       a = b-te Wurzel aus a",
    "",
    "Exponential- und Logarithmusfunktionen",
    "",
    "exp     a         a = e hoch a",
    "exp10   a         a = 10 hoch a",
    "exp2    a         a = 2 hoch a",
    "expx    a b       a = b hoch a",
    "",
    "log     a         a = natürlicher Logarithmus aus a (Basis e)",
    "log10   a         a = dekadischer Logarithmus aus a (Basis 10)",
    "log2    a         a = dyadischer Logarithmus aus a (Basis 2)",
    "logx    a b       a = beliebiger Logarithmus aus a (Basis b)",
    "",
    "Winkel- und Arkusfunktionen",
    "",
    "sin     a         a = sin(a)",
    "cos     a         a = cos(a)",
    "tan     a         a = tan(a)",
    "cot     a         a = cot(a)",
    "sec     a         a = sec(a)   = 1 / cos(a)",
    "csc     a         a = cosec(a) = 1 / sin(a)",
    "",
    "asin    a b      a = arcsin(a), Wertebereich ±pi, sofern b=sgn(cos(a))",
    "acos    a b      a = arccos(a), Wertebereich ±pi, sofern b=sgn(sin(a))",
    "atan    a b      a = arctan(a), Wertebereich ±pi, sofern b=sgn(cos(a))",
    "acot    a b      a = arccot(a), Wertebereich ±pi, sofern b=sgn(sin(a))",
    "asec    a b      a = arcsec(a), Wertebereich ±pi, sofern b=sgn(csc(a))",
    "acsc    a b      a = arccsc(a), Wertebereich ±pi, sofern b=sgn(sec(a))",
    "",
    "Hyperbel- und Areafunktionen",
    "",
    "sinh    a         a = sinus hyperbolicus (a)",
    "cosh    a         a = cosinus hyperbolicus (a)",
    "tanh    a         a = tangens hyperbolicus (a)",
    "coth    a         a = cotangens hyperbolicus (a)",
    "sech    a         a = secans hyperbolicus (a)",
    "csch    a         a = cosecans hyperbolicus (a)",
    "",
    "asinh   a         a = area sinus hyperbolicus (a)",
    "acosh   a         a = area cosinus hyperbolicus (a)",
    "atanh   a         a = area tangens hyperbolicus (a)",
    "acoth   a         a = area cotangens hyperbolicus (a)",
    "asech   a         a = area secans hyperbolicus (a)",
    "acsch   a         a = area cosecans hyperbolicus (a)",
    "",
    "Logische Befehle",
    "",
    "bin     a         a = 1, sofern a<>0, sonst 0 (Log. Identität)",
    "not     a         a = 1, sofern a=0, sonst 0 (Log. Negation)",
    "and     a b       a = 1, sofern a<>0 und b<>0, sonst 0",
    "or      a b       a = 1, sofern a<>0 oder b<>0, sonst 0",
    "",
    "Sonstige Rechenbefehle",
    "",
    "neg     a         Vorzeichen von a umkehren (Negation)",
    "abs     a         Absolutbetrag von a bilden",
    "sgn     a         Vorzeichen von a (+1, 0 oder -1)",
    "round   a         a runden",
    "ceil    a         a aufrunden",
    "floor   a         a abrunden",
    "fix     a         Vorkommastellen von a (a zur 0 hin runden)",
    "frac    a         Nachkommastellen von a",
    "clip    a b c     a = a, wenn a<b dann a = b, wenn a>c, dann a = c",
    "cmod    a b c     a mit Modulofunktion (Sägezahn) in b ... c clippen",
    "random  a         a = Zufallszahl zwischen 0 und 1",
    "",
    "Sprungbefehle",
    "",
    "cmpgt   a b m     wenn a >  b, Sprung nach m („compare greater than“)",
    "cmpge   a b m     wenn a >= b, Sprung nach m („compare greater equal“)",
    "cmplt   a b m     wenn a <  b, Sprung nach m („compare less than“)",
    "cmple   a b m     wenn a <= b, Sprung nach m („compare less equal“)",
    "cmpeq   a b m     wenn a =  b, Sprung nach m („compare equal“)",
    "cmpne   a b m     wenn a <> b, Sprung nach m („compare not equal“)",
    "",
    "tstgt   a m       wenn a >  0, Sprung nach m („test greater than“)",
    "tstge   a m       wenn a >= 0, Sprung nach m („test greater equal“)",
    "tstlt   a m       wenn a <  0, Sprung nach m („test less than“)",
    "tstle   a m       wenn a <= 0, Sprung nach m („test less equal“)",
    "tsteq   a m       wenn a =  0, Sprung nach m („test equal“)",
    "tstne   a m       wenn a <> 0, Sprung nach m („test not equal“)",
    "",
    "jump    m         Unbedingter Sprung nach m",
    "",
    "Ein-/Ausgabebefehle",
    "",
    "input   a s       fordert a mit Text s im Dialog an (mit Pause)",
    "output  a s       zeigt a mit Text s im Dialog an (mit Pause)",
    "pause   s         Programmpause mit Dialogtext s (mit Pause)",
    "proof   a s       Testausgabe von a mit Mitteilung s (ohne Pause)",
    "info    s         Mitteilung s (ohne Pause)",
    "",
    "cls               Löschen des Ausgabetextes",
    "printn  a b c     Ausgabe der Zahl a mit b Vor- und c Nachkommastellen",
    "                  b=0: variable Vorkommastellenzahl, c=0: Ganzzahlausgabe",
    "prints  s         Ausgabe der Zeichenkette s in den Ausgabetext",
    "save    s t       Speichern des Ausgabetextes in Textdatei s.t",
    "",
    "read    a b t     b+1 Symbole aus Datei a.t lesen und ab Symbol a in Symboltabelle ablegen.",
    "write   a b t     Ab Symbol a fortlaufend b+1 Symbole aus Symboltabelle in Datei a.t schreiben.",
    "",
    "Indirektbefehle",
    "",
    "adrof   p a       Adresse von a nach p schaffen. p wird Pointer auf a",
    "get     a p q     Das Symbol mit der Adresse (p+q) nach a schaffen",
    "put     p q a     a auf das Symbol mit der Adresse (p+q) schaffen",
    "",
    "Systembefehle",
    "",
    "init              Erste Zeile eines Programmes (wird automatisch erzeugt)",
    "nop               Nullbefehl. Dieser Befehl macht nichts",
    "mode    a         a=0: 'Ohne Halt', 1: 'Fehlerhalt', 2: 'Schrittweise'",
    "halt              Hält das Programm an",
    "err     a m       Fehlercode nach a. 0: Kein Fehler. Fehlersprung nach m",
    "exit              Programmbeendigung",
    "",
    "Pseudobefehle",
    "",
    "Pseudobefehle sind Befehle, die nicht im fertigen Programm („zur Laufzeit“),",
    "sondern vom Assembler („zur Assemblerzeit“) abgearbeitet werden.",
    "",
    "_name   s         Dem Programm den Namen s geben",
    "_var    a         Variable a deklarieren",
    "_dim    a i       Feld a mit Feldlänge i und den Symbolen a, a(0) ... a(i) deklarieren",
    "_lab    m         Marke m definieren",
    "_config i         Virtuelle Maschine mit Parameter i konfigurieren",
    "_end              Programmende",
    "",
    "Für den markendefinierenden Befehl „_lab xyz“ gibt es auch die Kurzschreibweise „xyz:“.",
    "",
    "(Die Operanden bedeuten:",
    "",
    " a, b, c, p, q\tZahlen oder Variablen",
    " i    \t\tnur Zahlen [Variablen gelten als Null]",
    " m    \t\tMarken",
    " s t  \t\tZeichenketten)",
};

// Chapter 4, the predefined symbols. Each line holds a leading blank, the name and a tab-separated
// description, and pairs such as x and y share one line with a tab between the two names. The
// first entry, ".", is the empty symbol that RTASymbolsClear places at address 0 with type "P".
// RTASymbolEnter also substitutes it for an empty name, which is why the manual says a missing
// operand reads as 0. The register names r0 to r7 are eight registers, matching the eight slots of
// RTARegisterPresets.
const char* const kChapter4[] = {
    "Bei jedem Programmstart werden bestimmte vordefinierte Symbole bereitgestellt:",
    "",
    " .\t\tDas Leersymbol. Immer 0",
    " ..\t\tDer Befehlszeiger. Hier steht immer die Adresse des aktuellen Befehls",
    " tau\t\tKreisbogen (2 Pi)",
    " tau/2\t\tHalbbogen (Pi)",
    " tau/4\t\tViertelbogen (1/2 Pi)",
    " tau/8\t\tAchtelbogen (1/4 Pi)",
    " pi\t\tPi",
    " pi/2\t\t1/2 Pi",
    " pi/4\t\t1/4 Pi",
    " e\t\tDie Eulersche Zahl e",
    " ®\t\tErdradius am Äquator in Metern (Zeichencode ® Alt/0174)",
    " ®f\t\tAbplattung des Erdellipsoides (Polradius ist ®-®f*®)",
    " °(\t\tFaktor, der Grad in Bogenmaß umrechnet. (Zeichencode ° Alt/0176)",
    " (°\t\tFaktor, der Bogenmaß in Gradmaß umrechnet. (Grad=Alt/0176)",
    " eps\t\tKleinste mögliche Zahl über Null",
    " max\t\tGrößte zulässige Zahl",
    " r0 ... r7\t8 allgemeine Register",
    " x\ty\tgegebene, zu transformierende Koordinaten",
    " x'\ty'\tgesuchte, transformierte Koordinaten",
    " z\t\teine Testvariable",
    " z'\t\teine Testvariable",
    " Rx\tRy\tÄquatorialradius im Quellbild-Geokoordinatenmaß (x-/y-Richtung)",
    " Rx'\tRy'\tÄquatorialradius im Zielbild-Geokoordinatenmaß (x-/y-Richtung)",
    " Cx\tCy\tBildmittelpunkt im Quellbild-Geokoordinatenmaß (x-/y-Richtung)",
    " Cx'\tCy'\tBildmittelpunkt im Zielbild-Geokoordinatenmaß (x-/y-Richtung)",
};

// The number-format table, placed in the middle of chapter 8. Its first line announces formats 0
// to 19, but rows are given for 0 to 9; kChapter8After, appended right after it, says that 10 to
// 19 behave like 0 to 9 except on overflow. Each row shows the decimal character, the sign
// handling, whether leading zeros appear, and the output of "printn ±123.45 3 2" for a positive
// and a negative value. Square brackets keep leading blanks visible in those examples.
const char* const kFormatTable[] = {
    "Zur Feineinstellung gibt es 20 Zahlenformate 0 bis 19:",
    "",
    "  Zahlenformat    Dezimal-  Vorzeichen     Vornullen  Beispiel",
    "                  zeichen                             \"printn ±123.45 3 2\"",
    "  ------------------------------------------------------------------------------",
    "  0 DEFAULT:          .     Leerzeichen/-  Nein       [   123.45]  [  -123.45]",
    "  1 COMMA:            ,     Leerzeichen/-  Nein       [   123,45]  [  -123,45]",
    "  2 PLUSSIGN:         .     +/-            Nein       [  +123.45]  [  -123.45]",
    "  3 PLUSSIGN/COMMA:   ,     +/-            Nein       [  +123,45]  [  -123,45]",
    "  4 PREZERO:          .     Leerzeichen/-  Ja         [ 00123.45]  [-00123.45]",
    "  5 PREZERO/COMMA:    ,     Leerzeichen/-  Ja         [ 00123,45]  [-00123,45]",
    "  6 FULLSIGN:         .     +/-            Ja         [+00123.45]  [-00123.45]",
    "  7 FULLSIGN/COMMA:   ,     +/-            Ja         [+00123,45]  [-00123,45]",
    "  8 PRINTABLE:        .     Zusatzstelle/- Ja         [000123.45]  [-00123.45]",
    "  9 PRINTABLE/COMMA:  ,     Zusatzstelle/- Ja         [000123,45]  [-00123,45]",
};

// Chapter 9, the run-time error codes 100 to 121 as "code: text", one per line, with 121 marked
// free. Codes 118, 119 and 120 are those RTASymbolEnter writes into FIXErrCode: 118 when an
// existing name is entered with a Count above 1, 119 when the table would pass RTAMaxAddress, and
// 120 when a name is longer than RTAMaxNameLength, 1024. The codes below 100 that FIXErrCode also
// carries, such as 38 and 39 from QRLRtaToBasicString or 90 from the assembler, are not listed
// here.
const char* const kChapter9[] = {
    "100: Allgemeiner RTA-Laufzeitfehler",
    "101: Überlauf. Betrag > 9E99",
    "102: Division durch 0",
    "103: Potenz 0 hoch 0",
    "104: Potenz von Zahl < 0, Exponent Stammbruch mit geradem Nenner oder Zweigbruch",
    "105: Wurzel aus Zahl < 0, Wurzelexponent gerade oder Zweigbruch",
    "106: Wurzelexponent 0",
    "107: Logarithmus aus Zahl < 0",
    "108: Logarithmus aus 0",
    "109: Logarithmenbasis < 0",
    "110: Logarithmenbasis 0",
    "111: Logarithmenbasis 1",
    "112: Funktionswert nicht definiert",
    "113: Dateifehler",
    "114: Nichtexistierende Symboladresse",
    "115: Nichtexistierende Codeadresse",
    "116: Unbekannter Befehl",
    "117: Symbol nicht definiert",
    "118: Symbol bereits definiert",
    "119: Symboltabelle voll",
    "120: Symbolname länger als 1024 Zeichen",
    "121: [frei]",
};

// Chapter 2, the layout of a program, with a three-line example (mov, div, sin) computing a =
// sin(b/10). A long paragraph is written as adjacent string literals, which the compiler joins
// into one array element, so it still becomes a single manual line. The semicolon rule described
// in the last paragraph is also the one QRLRtaToBasicString applies: it drops lines starting with
// ";" and cuts every other line at its first semicolon.
const char* const kChapter2[] = {
    "Jeder Befehl steht auf einer Zeile. Alle Befehle zusammen bilden das Programm.",
    "",
    "Die Befehle werden in ihrer Reihenfolge abgearbeitet, z. B.:",
    "",
    "    mov     a      b       ; Transportiere b nach a",
    "    div     a      10      ; Dividiere a durch 10",
    "    sin     a              ; Berechne nun den Sinus von a",
    "",
    "Auf diese Art wird z. B. a=sin(b/10) berechnet.",
    "",
    "Leerzeilen, Kommentare, Fortsetzungszeilen: Eine Zeile darf leer bleiben. Nach einem Semikolon kann ein "
    "Kommentar stehen, der bis zum Zeilenende reicht. Ist das letzte Zeichen einer Zeile ein ¶ (Zeichencode "
    "Alt/182), so wird sie mit der nächsten Zeile fortgesetzt.",
};

// Chapter 3, what an operand is. Several statements correspond to RTASymbolEnter: an address is a
// position in RTASymbols, and a name that reads as a number gets that number as its value. The
// code picks those names by their first character (digit, sign, '.', '#' or '¢') before calling
// QRLStrToDbl. "~" stands for a blank because RTASymbolEnter turns every blank into "~". The
// 1024-character limit is RTAMaxNameLength. Each doubled backslash in the example is a C++ escape
// and prints as one backslash.
const char* const kChapter3[] = {
    "Ein Befehl besteht aus dem Befehlscode und bis zu drei Operanden, die durch Leerzeichen oder Tabulatoren "
    "getrennt werden. Jeder Operand wird in eine Symboltabelle eingetragen, und zwar mit einem Symbolnamen (dem "
    "Text im Programm) und einem Symbolwert (der Zahl, mit der der Befehl rechnet). Die Zeilennummer eines Symbols "
    "in der Symboltabelle heißt Symboladresse. Ein Symbol kann als Variable, als Zahl, als Zeichenkette oder als "
    "Marke dienen.",
    "",
    "Variablen: Jedes Symbol kann eine Zahl speichern. Als Namen eignen sich zum Beispiel:",
    "  a  x1  alpha  b11  aber auch  ??9  (°  055$  oder  [PM343]",
    "",
    "Zahlen: Lässt sich ein Symbolname als Zahl lesen, so erhält der Symbolwert diese Zahl. Dezimaltrennzeichen ist "
    "immer der Punkt, niemals das Komma; E oder e leitet den Exponenten ein. Beispiele:",
    "  1  2  +1.5  -3.3E6 -2.3E-2",
    "",
    "Marken: Sprungziele sind Symbole, deren Wert eine Programmzeilennummer ist. Man setzt sie mit „_lab marke1“ "
    "oder kurz mit „marke1:“.",
    "",
    "Zeichenketten: Manche Befehle verwenden den Symbolnamen als Text. Dabei steht „~“ für ein Leerzeichen und „\\“ "
    "für einen Zeilenumbruch. Eine Zeichenkette ist höchstens 1024 Zeichen lang. Beispiel:",
    "  \\Beginn~der~Berechnung\\\\",
    "",
    "Das alles sind nur Deutungen eines Symbols: RT unterscheidet keine Datentypen. Jeder Operand ist immer nur ein "
    "Symbol.",
};

// Chapter 5, the three output devices: dialogs, the global output text and files. Two conventions
// here recur in chapters 6 and 8. printn with b = -99 sets the number format instead of printing.
// For read and write, the second operand is the number of values minus one, so b = 0 moves one
// value.
const char* const kChapter5[] = {
    "Für die Ein- und Ausgabe von Zahlen kennt RTA drei „Geräte“: Dialoge, einen globalen Ausgabetext und Dateien.",
    "",
    "Dialoge: input und output lesen Variablen in Textfenstern ein bzw. zeigen sie dort an. Auch pause, proof und "
    "info gehören zu dieser Gruppe.",
    "",
    "Globaler Ausgabetext: printn und prints schreiben in den Ausgabetext, cls löscht ihn, und save speichert ihn "
    "als Datei. Ein printn mit b = -99 gibt nichts aus, sondern stellt das Zahlenformat a ein.",
    "",
    "Dateien: write und read legen Variablen in gewöhnlichen Textdateien vom Typ „.dat“ ab, die nach der Variablen "
    "benannt sind. Ein zweiter Operand über 0 gibt die Zahl der aufeinanderfolgenden Symbole minus eins an (b=0 ein "
    "Wert, b=1 zwei Werte usw.).",
};

// Chapter 6, arrays and pointers. The layout it describes is the one RTASymbolEnter builds for
// type "A" with Count 10. The pointer a sits at address p and holds p + 1, the address of a(0),
// and eleven elements a(0) to a(10) follow with type "E", twelve symbols in all. With p = 40,
// a(10) lies at 51, which elementAddress computes as 40 + 1 + 10. The placeholders {n}, {n+1} and
// {n+2} appear literally in the manual; nothing here fills them in.
const char* const kChapter6[] = {
    "- Felder",
    "",
    "„_dim a 10“ legt ein Feld der Länge 10 an, das aus 12 aufeinanderfolgenden Symbolen besteht: a, a(0) ... "
    "a(10). a enthält die Adresse von a(0) und wird damit zum Feldpointer; a(0) ... a(10) sind die Feldelemente.",
    "",
    "- Der Pointerzugriff",
    "",
    "put und get erreichen ein Symbol über einen Pointer p und einen Offset q, deren Summe die Adresse ist. get z a i "
    "holt das Element i des Feldes a nach z, put b j 22 schreibt 22 in das Element j des Feldes b. Pointer dürfen "
    "auf beliebige Symbole zeigen; deren Adresse liefert adrof. So lassen sich Stapel, Matrizen und Listen bauen. "
    "Ein nicht benötigter Offset wird auf das Leersymbol „.“ gesetzt.",
    "",
    "- Die Befehle read und write",
    "",
    "Beide übertragen mehrere aufeinanderfolgende Symbole zwischen Symboltabelle und Datei. Der zweite Operand gibt "
    "ihre Anzahl minus eins an (fehlt er, gilt 0: ein Symbol). Bei einem Feld gibt man den höchsten Index plus eins "
    "an, damit der Pointer und alle Elemente übertragen werden. Für ein Feld f mit dem höchsten Index {n} gilt:",
    "  · definiert mit „_dim  f {n}“",
    "  · geschrieben mit „write f {n+1}“",
    "  · gelesen mit „read f {n+1}“",
    "  · belegt „{n+2}“ Plätze in der Symboltabelle",
    "  · belegt „{n+2}“ Plätze in der Datei „f.dat“",
    "",
    "Der Pointer wird immer als erster Wert übertragen und steht in der Datei mit einem „zufälligen“ Wert. Nach dem "
    "Lesen muss er daher mit adrof wiederhergestellt werden, hier mit „adrof f f(0)“.",
    "",
    "- Hinweise",
    "",
    "Es gibt keine Pointerprüfung. Falsche Pointer können die ganze Symboltabelle zerstören. Deshalb:",
    "  · Felder mit _dim deklarieren.",
    "  · Die Feldlänge bei _dim als Zahl angeben, niemals als Variable.",
    "  · Bei put in Felder auf Pointer und Offsets achten.",
    "  · Bei write nie zu kleine Längen angeben.",
    "  · Bei read nie zu große Längen angeben.",
    "  · Nach dem Lesen von Feldern den Pointer mit adrof wiederherstellen.",
};

// Chapter 7, run modes and signals, in two paragraphs. The mode numbers 0, 1 and 2 and their names
// repeat the entry for the mode instruction in chapter 1, so a change to one list needs the other.
const char* const kChapter7[] = {
    "Ein Programm läuft in einer von drei Betriebsarten: 0 'Ohne Halt', 1 'Fehlerhalt' oder 2 'Schrittweise'. Sie "
    "wird in der Bedienoberfläche oder mit dem Befehl mode eingestellt.",
    "",
    "Zwei Signale greifen in den Lauf ein. Das Haltsignal unterbricht das Programm nach dem laufenden Befehl; es wird "
    "im Debugger oder mit halt gesetzt. Das Abbruchsignal beendet das Programm sofort, wirkt wie exit und lässt sich "
    "auch mit dem Z-Interrupt (Ctrl/Z) auslösen.",
};

// The first half of chapter 8, ending with an empty line so that the format table starts after a
// gap. It covers the number range and precision, symbol names, file names and printn field widths.
// Its advice to reserve round brackets for _dim reflects elementAddress. A name of the form a(3)
// whose prefix is a declared array pointer resolves to that element's address, unless the same
// name was stored at a lower address.
const char* const kChapter8Before[] = {
    "Zahlen: Alle Symbole sind Gleitkommazahlen doppelter Genauigkeit. Zulässig sind Beträge bis ±1E99, intern bis "
    "±1E308. Gerechnet wird auf 14 Dezimalstellen genau; oberhalb von 100.000.000.000.000 kann die Genauigkeit "
    "leiden.",
    "",
    "Symbolnamen: Namen dürfen beliebige Sonderzeichen enthalten; Groß- und Kleinbuchstaben werden unterschieden. "
    "Die runden Klammern verwendet der dim-Befehl, sonst sollten sie nicht benutzt werden.",
    "",
    "Dateinamen: read, write und save lassen in Dateinamen nur die Sonderzeichen _, $, ( und ) zu. Andere Zeichen "
    "werden zu Unterstrichen, Großbuchstaben zu Kleinbuchstaben. Der Standardtyp ist „.dat“ bzw. „.txt“; ein anderer "
    "Typ kann als 3. bzw. 2. Operand angegeben werden.",
    "",
    "Zahlenformatierung mit printn: printn a b c gibt a mit b Vorkomma- und c Nachkommastellen aus. 0 "
    "Vorkommastellen ergeben eine variable Länge, 0 Nachkommastellen eine ganze Zahl. Hinzu kommen eine "
    "Vorzeichenstelle und, wo nötig, ein Dezimalpunkt.",
    "",
};

// The second half of chapter 8, beginning with an empty line after the format table. Its point
// that numerals such as "2" are writable follows from numerals being ordinary symbols:
// RTASymbolEnter only gives them their starting value when the name is first entered. Its note
// that every symbol is entered on first use matches RTASymbolEnter appending any name that lookup
// does not find.
const char* const kChapter8After[] = {
    "",
    "Die Formate 10 bis 19 arbeiten wie 0 bis 9, geben bei Überlauf aber „****“ aus („Strong-Konvertierung“), wo 0 "
    "bis 9 weitere Vorkommastellen einfügen („Weak-Konvertierung“). Ein Zahlenformat wird eingestellt, indem man "
    "printn mit a = Formatnummer und b = -99 aufruft.",
    "",
    "Das Leersymbol: Ein fehlender Operand wird durch das Leersymbol ersetzt und liest sich daher als 0.",
    "",
    "Leersymbol und Befehlszeiger: Die Symbole . und .. lassen sich nicht beschreiben; sie enthalten immer 0 bzw. "
    "die aktuelle Zeilennummer. Alle anderen Symbole, auch „2“, „10“ oder „pi“, können beschrieben werden, was man "
    "aber nicht tun sollte.",
    "",
    "Kein Deklarationszwang: Jedes Symbol wird bei seiner ersten Verwendung eingetragen. Eine Deklaration mit _var "
    "lohnt sich trotzdem: Die Symboltabelle wird übersichtlicher, und falsch geschriebene Namen sammeln sich an "
    "ihrem Ende. Felder müssen mit _dim deklariert werden.",
    "",
    "Veraltet: RT stammt vom älteren Assembler TAFELRECHNER ab, seinem »Vater«. Dessen Befehle max, eps, com, sft, "
    "sftl, sftr, sftd, sftdr, sftdl, sftp, sftpl, sftpr, int, rnd, pow, sqr, toa, tob, toc, tod, froma, fromb, "
    "fromc, fromd, valid, rec und end werden von RT nicht unterstützt.",
};

// Appends each line of a fixed array followed by CR LF; the array reference carries N, so the
// chapter arrays need no terminator or separate count.
template <size_t N>
void add(std::string& out, const char* const (&lines)[N]) {
  for (const char* l : lines) out.append(l).append("\r\n");
}

// The same for a brace list, used for the banner, headings and runs of empty lines; an empty
// string yields an empty line.
void add(std::string& out, std::initializer_list<const char*> lines) {
  for (const char* l : lines) out.append(l).append("\r\n");
}

// Separates chapters by three empty lines and then writes the title and one empty line. The first
// chapter passes first = true, so no gap opens between the banner and chapter 1.
void heading(std::string& out, const char* title, bool first = false) {
  if (!first) add(out, {"", "", ""});
  add(out, {title, ""});
}

}  // namespace

// Builds the whole manual in chapter order 1 to 9, although the arrays above are defined in a
// different order. Every line, the last included, ends with CR LF.
std::string RTAManualText() {
  std::string out;
  // The banner: an empty line, the title, a rule of equal signs as long as the 12-character title,
  // and an empty line.
  add(out, {"", "VA-RERUREZID", "============", ""});
  heading(out, "1.  BEFEHLE", true);
  add(out, kChapter1);
  heading(out, "2.  DAS PROGRAMM");
  add(out, kChapter2);
  heading(out, "3.  OPERANDEN");
  add(out, kChapter3);
  heading(out, "4.  VORDEFINIERTE VARIABLEN");
  add(out, kChapter4);
  heading(out, "5.  EIN- UND AUSGABE");
  add(out, kChapter5);
  heading(out, "6.  FELDER UND POINTER");
  add(out, kChapter6);
  heading(out, "7.  ABARBEITEN UND DEBUGGEN");
  add(out, kChapter7);
  heading(out, "8.  ANMERKUNGEN");
  // Chapter 8 is assembled from three arrays with no heading between them, so the format table
  // reads as part of the running text.
  add(out, kChapter8Before);
  add(out, kFormatTable);
  add(out, kChapter8After);
  // The error codes come last, so a maintainer adding a code only appends to kChapter9.
  heading(out, "9.  FEHLERCODES");
  add(out, kChapter9);
  return out;
}
