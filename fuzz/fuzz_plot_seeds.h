// The seeds of the plot harnesses that their work bounds decide on: inputs
// whose walks would take seconds to minutes under the sanitizers and draw
// nothing, which the harness passes over, and small ordinary ones that it
// runs. quorel_fuzz_seeds writes them among the targets' seeds, and a test
// holds each harness's decision on each of them.
#pragma once
#include <string>
#include <vector>

namespace fuzz {

// The budget an input's work lies beyond, for which the harness passes it
// over; None: the harness runs it.
enum class Beyond { None, Curve, Pen };

struct PlotSeed {
  const char* target;
  std::string name;
  std::string bytes;
  Beyond beyond;
};

// A symbol file with every drawing element, in a group with a stroke.
inline constexpr const char* kShapesSvg =
    "<svg width=\"40\" height=\"30\" viewBox=\"0 0 40 30\">\n<g stroke=\"#102030\" stroke-width=\"2\" fill=\"none\">\n"
    "<rect x=\"2\" y=\"3\" width=\"20\" height=\"10\"/>\n<line x1=\"0\" y1=\"0\" x2=\"39\" y2=\"29\"/>\n"
    "<ellipse cx=\"20\" cy=\"15\" rx=\"8\" ry=\"4\" fill=\"rgb(10,20,30)\"/>\n"
    "<polygon points=\"1,1 10,2 5,9\"/>\n<polyline points=\"3,3 8,8 12,3\"/>\n"
    "<path d=\"M 5 5 L 30 8 Q 40 20 50 10 C 1 2 3 4 5 6 Z\"/>\n</g>\n</svg>\n";

inline std::vector<PlotSeed> plotSeeds() {
  std::vector<PlotSeed> s;
  // Path texts of every kind of group.
  int k = 0;
  for (const char* d : {"M 5 5 L 30 8 Q 40 20 50 10", "m1,1 h10 v10 h-10 z", "M2 2 C 10 0 20 20 30 2 S 38 20 39 5",
                        "M 3 3 A 10 5 30 1 0 25 20 T 30 28 l 1e1 -2.5"})
    s.push_back({"fuzz_svg_path", "p" + std::to_string(k++), d, Beyond::None});
  // Curves with a far point (a far move, then a smooth quadratic; eight far
  // curves of every kind): each would walk up to the library's stop of samples
  // and draw nothing.
  s.push_back({"fuzz_svg_path", "far_moveto", "m  0   11111111111 1L 25 20 T 0 5 340 10 5\n", Beyond::Curve});
  s.push_back({"fuzz_svg_path", "far_curves",
               "M0 0 C0 0 0 0 900000000 0 S0 0 5 5 Q900000000 9 0 0 T90000000 5 c0 0 0 0 -90000000 0 "
               "s90000000 0 0 0 q-90000000 0 0 9 t90000000 0",
               Beyond::Curve});
  // One far cubic curve.
  s.push_back({"fuzz_svg_path", "far_cubic", "M0 0 C0 0 0 0 9000000000 0", Beyond::Curve});
  // Thirty far horizontal lines, each the library's million pen steps.
  std::string farH = "M-9000000000 10 H9000000000";
  for (int i = 0; i < 14; ++i) farH += " -9000000000 9000000000";
  s.push_back({"fuzz_svg_path", "far_H", farH + " -9000000000 ", Beyond::Pen});

  // A plot file.
  s.push_back({"fuzz_vpa_plot_file", "own.vpa",
               "SET COORDMODE 0\r\nSET PENSIZE 3\nLINE 5,5 70,50 255,10,20\nCIRCLE 40,30 12.5 9 100\n"
               "ELLIPSE 20,40 8 4 . 33,44,55\nBEZIER 1,1 20,50 50,5 75,55 12\nQBEZIER 3,50 40,10 78,50 13\n"
               "ARC 10,10 20 10 30 0 1 60,30 14\nPOLYLINE 1,1,10,30,40,2 15\nPOLYGON 50,50,60,55,70,45 16\n"
               "PATH \"M 5 5 L 30 8 Q 40 20 50 10\" 17\nPIXELSIGN 30,30 65.5\nPIXELTEXT 5,20 \"A  B\" C\n"
               "FATPIXEL 60,10 18\nPOINT 65,15 19\nSET BRUSHSIZE 4\nBRUSH 20,20 150,150,150\nRECT 10,10 50,40 5 ,\n"
               "REM Ende\n",
               Beyond::None});
  // A filled circle of 1250 map millimetres on the image's small pixels: its
  // rings ask for close to the library's bound of samples, which the harness
  // lowers, so the circle draws nothing and the run stays short.
  s.push_back({"fuzz_vpa_plot_file", "map_circle.vpa",
               "SET COORDMODE 5\r\nSET PENSIZE 3\nLINE 5,5 70,50 254,10,20\nCIRCLE 40,30 1250 40,10 78,50 13\n"
               "ARC 10,10 20 10 30 0 1 60,30 14\nPOLY10 50,58 5 ,\nREM Ende\n",
               Beyond::None});
  // An arc with one end far away: its 1000 pen lines would walk a billion
  // steps and draw nothing. The last line needs no line end.
  s.push_back({"fuzz_vpa_plot_file", "far_arc.vpa", "ARC 1e15,10 20 10 30 0 1 50,30 14", Beyond::Pen});
  // Far Bézier curves of both kinds, and a path whose arc has a far end: each
  // curve would take the library's hundred million samples, the arc a billion
  // pen steps, all drawing nothing.
  std::string bezier, qbezier;
  for (int i = 0; i < 10; ++i) {
    bezier += "BEZIER 0,0 0,0 0,0 9e9,0 1\n";
    qbezier += "QBEZIER 0,0 0,0 9e9,0 1\n";
  }
  s.push_back({"fuzz_vpa_plot_file", "far_bezier.vpa", bezier, Beyond::Curve});
  s.push_back({"fuzz_vpa_plot_file", "far_qbezier.vpa", qbezier, Beyond::Curve});
  s.push_back({"fuzz_vpa_plot_file", "far_path_arc.vpa", "PATH \"M 1000000000000000 9 A 20 10 30 0 1 50 30\" 1\n",
               Beyond::Pen});
  // Far lines (each would walk the library's million pen steps and draw
  // nothing), and circles stamped with a pen of 50 pixels: a file of many of
  // either.
  std::string farLines, farLines20, thickCircles = "SET COORDMODE 0\nSET PENSIZE 50\n";
  for (int i = 0; i < 240; ++i) farLines += "LINE 0,0 9e9,0 1\n";
  for (int i = 0; i < 20; ++i) farLines20 += "LINE 0,0 9000000000,0 1\n";
  for (int i = 0; i < 40; ++i) thickCircles += "CIRCLE 32,32 30 1\n";
  s.push_back({"fuzz_vpa_plot_file", "far_lines.vpa", farLines, Beyond::Pen});
  s.push_back({"fuzz_vpa_plot_file", "far_lines20.vpa", farLines20, Beyond::Pen});
  s.push_back({"fuzz_vpa_plot_file", "thick_circles.vpa", thickCircles, Beyond::Pen});
  // Two filled circles of 30000 pixels: the samples and outlines the harness
  // counts for them lie within the pen budget, their 60001 rings each bring
  // the file beyond it.
  s.push_back({"fuzz_vpa_plot_file", "filled_rings.vpa",
               "SET COORDMODE 0\nCIRCLE 32,32 30000 1 1\nCIRCLE 32,32 30000 1 1\n", Beyond::Pen});
  // Lines and points with the pen set to 400 and 399 by turns: each setting
  // differs from the pen (both are cut to the largest), so each line or
  // point builds the largest tip anew, 128 and 146 builds. A file with a few
  // changes of the pen runs.
  std::string penLines, penPoints, fewPens;
  auto pen = [](int i) { return std::string("SET PENSIZE ") + (i % 2 ? "399" : "400") + "\n"; };
  for (int i = 0; i < 128; ++i) penLines += pen(i) + "LINE 0,0 1,1 1\n";
  for (int i = 0; i < 146; ++i) penPoints += pen(i) + "POINT 32,32 1\n";
  for (int i = 0; i < 6; ++i)
    fewPens += "SET PENSIZE " + std::to_string(50 - i % 2) + "\nLINE 0,0 1,1 1\nPOINT 32,32 1\n";
  s.push_back({"fuzz_vpa_plot_file", "pen_regen_lines.vpa", penLines, Beyond::Pen});
  s.push_back({"fuzz_vpa_plot_file", "pen_regen_points.vpa", penPoints, Beyond::Pen});
  s.push_back({"fuzz_vpa_plot_file", "few_pens.vpa", fewPens, Beyond::None});
  // A path of far lines whose walks the library cuts to the window: it runs.
  s.push_back(
      {"fuzz_vpa_plot_file", "far_path_lines.vpa", "PATH \"M -9e9 10 H 9e9 V 9e9 L 0 0 Z\" 1\n", Beyond::None});

  // A symbol file with every drawing element.
  s.push_back({"fuzz_svg_interpreter", "own1.svg", kShapesSvg, Beyond::None});
  // A symbol whose path is a far quadratic curve, and one of far lines.
  s.push_back({"fuzz_svg_interpreter", "far_quadratic.svg",
               "<svg width=\"40\" height=\"30\"><path d=\"M0 0 Q0 0 9000000000 0\"/></svg>\n", Beyond::Curve});
  s.push_back({"fuzz_svg_interpreter", "far_line.svg",
               "<svg width=\"40\" height=\"30\"><line x1=\"0\" y1=\"0\" x2=\"9e9\" y2=\"5\"/>"
               "<polyline points=\"0,0 9e9,3 0,5\"/></svg>\n",
               Beyond::Pen});
  // 80 tiny lines as a symbol file, their stroke widths 400 and 399 by turns:
  // each builds the largest tip anew.
  std::string penSvg = "<svg width=\"40\" height=\"30\">";
  for (int i = 0; i < 80; ++i)
    penSvg += std::string("<line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\" stroke-width=\"") + (i % 2 ? "399" : "400") +
              "\"/>";
  s.push_back({"fuzz_svg_interpreter", "pen_regen_lines.svg", penSvg + "</svg>\n", Beyond::Pen});
  return s;
}

}  // namespace fuzz
