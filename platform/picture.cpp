// Placeholder definitions; each is replaced by its real operation.
#include "host/ole.h"

namespace larkspur {
Picture::~Picture() = default;
std::shared_ptr<Picture> Picture::FromBitmap(gdi::HBITMAP, int, int) { return nullptr; }
std::shared_ptr<Picture> Picture::FromIcon(gdi::HICON, int, int) { return nullptr; }
}  // namespace larkspur
