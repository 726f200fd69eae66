/*
 * Maintains the symbol table RTASymbols together with two lookup maps: a name index from each
 * stored name to its first address, and an array map from each array pointer's address to its
 * highest element index. Array elements carry no names. RTASymbolEnter resolves "a(3)" through the
 * array map by arithmetic, and RTASymbolName rebuilds that name the same way. Both maps must be
 * emptied whenever the table is, which RTASymbolsClear and RTAResetTables do.
 */
#include "script/RTA.h"

#include <map>
#include <string_view>
#include <unordered_map>

#include "fixlib/FIXLIB.h"
#include "matlib/QRLLIB_numbers.h"
#include "platform/text.h"

namespace {

// First address of every stored name. Names are only ever added, so the first
// entry of a name is its lowest address and stays so.
std::unordered_map<std::string, int32_t>& nameIndex() {
  static std::unordered_map<std::string, int32_t> index;
  return index;
}

// Array pointer address -> highest element index, for arrays whose elements exist.
std::map<int32_t, int32_t>& arrays() {
  static std::map<int32_t, int32_t> a;
  return a;
}

// emplace leaves an existing entry untouched, so a name indexed twice keeps its first address.
void indexName(const std::string& name, int32_t address) { nameIndex().emplace(name, address); }

// The element address that `name` denotes ("a(3)" of an array a), or -1.
int32_t elementAddress(const std::string& name) {
  if (name.size() < 4 || name.back() != ')') return -1;
  const size_t open = name.rfind('(');
  if (open == std::string::npos || open == 0) return -1;
  const std::string_view digits(name.data() + open + 1, name.size() - open - 2);
  // Rejects an empty index, more than seven digits or a leading zero, so "a(03)" is no element
  // name and each index has one spelling; seven digits cannot overflow int32_t.
  if (digits.empty() || digits.size() > 7 || (digits.size() > 1 && digits[0] == '0')) return -1;
  int32_t index = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    index = index * 10 + (c - '0');
  }
  const auto base = nameIndex().find(name.substr(0, open));
  if (base == nameIndex().end()) return -1;
  const auto arr = arrays().find(base->second);
  if (arr == arrays().end() || index > arr->second) return -1;
  // Example: pointer a at address 10 with highest index 5: "a(3)" gives 10 + 1 + 3 = 14, while
  // "a(6)" gives -1.
  return base->second + 1 + index;
}

int32_t lookup(const std::string& name) {
  const auto it = nameIndex().find(name);
  const int32_t stored = it == nameIndex().end() ? -1 : it->second;
  const int32_t element = elementAddress(name);
  if (stored < 0) return element;
  if (element < 0) return stored;
  // When a stored name and an element both match, the lower address wins.
  return std::min(stored, element);
}

}  // namespace

void RTASymbolsClear() {
  RTASymbols.assign(2, RTASymbol{});
  RTASymbols[0] = RTASymbol{".", 0, "P"};
  nameIndex().clear();
  arrays().clear();
  indexName(".", 0);
}

void RTAResetTables() {
  RTACode.assign(1, RTACodeLine{});
  ++RTACodeGeneration;
  // Unlike RTASymbolsClear, this leaves entry 0 blank and "." unindexed.
  RTASymbols.assign(1, RTASymbol{});
  RTASourceLines.assign(1, std::string{});
  nameIndex().clear();
  arrays().clear();
}

void RTASymbolRename(int32_t address, const std::string& name) {
  RTASymbols[static_cast<size_t>(address)].Name = name;
  indexName(name, address);
}

std::string RTASymbolName(int32_t address) {
  if (address < 0 || static_cast<size_t>(address) >= RTASymbols.size()) return {};
  const RTASymbol& s = RTASymbols[static_cast<size_t>(address)];
  if (s.Type != "E") return s.Name;
  // The greatest pointer address below `address` owns the element: pointer 10 and address 14 give
  // "a(3)".
  auto it = arrays().upper_bound(address);
  if (it == arrays().begin()) return s.Name;
  --it;
  return RTASymbols[static_cast<size_t>(it->first)].Name + "(" + std::to_string(address - it->first - 1) + ")";
}

int32_t RTASymbolEnter(std::string& Name, int32_t& Count, std::string& Type) {
  if (Count < 0) Count = 0;
  if (Name.empty()) Name = ".";
  if (platform::charCount(Name) > RTAMaxNameLength) {
    FIXErrCode = 120;
    return 0;
  }
  for (size_t i = 0; (i = Name.find("\r\n", i)) != std::string::npos; ++i) Name.replace(i, 2, "/");
  for (char& c : Name)
    if (c == ' ') c = '~';
  const int32_t found = lookup(Name);
  if (found >= 0) {
    // An existing name asked for with Count above 1 sets 118 but still yields its address.
    if (Count > 1) FIXErrCode = 118;
    return found;
  }
  const int32_t p = static_cast<int32_t>(RTASymbols.size());
  if (p > RTAMaxAddress) {
    FIXErrCode = 119;
    return 0;
  }
  RTASymbol sym{Name, 0, Type};
  size_t pos = 0;
  const char32_t first = platform::decodeUtf8(Name, pos);
  // Only a name whose first character is a digit, sign, '.', '#' or '¢' gets a value from
  // QRLStrToDbl; all other names start at 0.
  if ((first >= U'0' && first <= U'9') || first == U'+' || first == U'-' || first == U'.' || first == U'#' ||
      first == U'¢')
    sym.Value = QRLStrToDbl(Name);
  RTASymbols.push_back(std::move(sym));
  indexName(Name, p);
  if (Type != "A") return p;
  // Summed in 64 bits so that p + Count cannot overflow; when the array does not fit, the pointer
  // stays as type "A" without elements.
  if (static_cast<int64_t>(p) + Count + 1 > RTAMaxAddress) {
    FIXErrCode = 119;
    RTASymbols.back().Type = "A";
    return p;
  }
  // The pointer holds the address of a(0); Count + 1 unnamed elements of type "E" follow it.
  RTASymbols.back().Value = p + 1;
  RTASymbols.back().Type = "A";
  RTASymbols.resize(RTASymbols.size() + static_cast<size_t>(Count) + 1, RTASymbol{{}, 0, "E"});
  arrays()[p] = Count;
  return p;
}
