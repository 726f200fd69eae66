// The printer: texts and pictures, one job per call.
#pragma once
#include <string>
#include <string_view>

#include "platform/rgbimage.h"

namespace platform {

struct PrintTextOptions {
  std::string fontFamily = "Courier New";
  double fontSize = 10;      // points
  std::string documentName = "Quorel";
  // The text's origin, moved in from the page's top left corner by these
  // fractions of the page width and height.
  double originXFraction = 0;
  double originYFraction = 0;
};

// Prints the text (lines end at "\r\n" or "\n"), page by page. false when no
// printer is available or the job failed.
bool printText(std::string_view text, const PrintTextOptions& options = {});
// Prints the picture scaled to fit the page, keeping its aspect ratio.
bool printImage(const RgbImage& image, std::string_view documentName = "Quorel");

// Sends every job to this PDF file instead of the printer ("" = the printer).
// Tests use it; the program never sets it.
void setPrintToFile(std::string pdfPath);
const std::string& printToFile();

}  // namespace platform
