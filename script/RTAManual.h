// The user manual of the language RT, as one German text (CR LF line ends).
#pragma once
#include <string>

std::string RTAManualText();
