// Placeholder definitions; each is replaced by its real operation.
#include "host/types.h"

namespace larkspur {
String FromUtf8(std::string_view utf8) { return String(utf8.begin(), utf8.end()); }
std::string ToUtf8(StringView text) { return std::string(text.begin(), text.end()); }
}  // namespace larkspur
