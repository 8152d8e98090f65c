// Placeholder definitions; each is replaced by its real operation.
#include "platform/png.h"

namespace larkspur::platform {
bool EncodePng(int, int, const uint32_t*, std::string&, bool) { return false; }
bool WritePngFile(const std::string&, int, int, const uint32_t*, std::string*, bool) { return false; }
bool DecodePng(std::string_view, int&, int&, std::vector<uint32_t>&, std::string*) { return false; }
}  // namespace larkspur::platform
