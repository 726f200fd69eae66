// The script machine's text services: printn numbers, file names, the value
// column and the four listings. CR LF line ends, "." as decimal point.
#pragma once
#include <cstdint>
#include <string>

std::string RTAFileNameClean(const std::string& s);
std::string RTAFileName(const std::string& name, const std::string& type, const std::string& defaultType);
std::string RTAFormatNumber(double a, double b, double c);
std::string RTAFormatValue(double v);
std::string RTAExecProtocol();
std::string RTACodeTable();
std::string RTASymbolTable(bool full);
// The single-step text; also stored as RTAProtocol.
std::string RTARegisterText(int32_t ip, int32_t nextIp, int64_t count);
