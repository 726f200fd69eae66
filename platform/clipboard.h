// The clipboard: text and pictures.
#pragma once
#include <string>
#include <string_view>

#include "platform/rgbimage.h"

namespace platform {

void setClipboardText(std::string_view utf8);
std::string clipboardText();  // "" when the clipboard holds no text
void setClipboardImage(const RgbImage& image);
RgbImage clipboardImage();    // empty when the clipboard holds no picture

}  // namespace platform
