// The surface and host-held properties every host container shares.
//
// [SECTION] Reading a surface
// [SECTION] Construction and the surface
// [SECTION] Scale units
// [SECTION] Host-held properties
// [SECTION] The shape
#include "larkspur/host_base.h"

#include <algorithm>
#include <string>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "larkspur/resolution.h"
#include "platform/objects.h"
#include "platform/raster.h"

namespace larkspur {

// =============================================================================================
// [SECTION] Reading a surface
// =============================================================================================
SurfacePixels ReadSurface(gdi::HDC dc) {
  if (!dc) return {};
  // Reading leaves a copy made by Image sharing the surface's pixels.
  platform::Bitmap* found = platform::SurfaceOf(dc);
  if (!found || found->Mono()) return {};
  const platform::Bitmap& b = found->ForReading();
  return {b.Data(), b.width, b.height};
}

// =============================================================================================
// [SECTION] Construction and the surface
// =============================================================================================
HostBase::HostBase(int width, int height, COLORREF fill, int dpi)
    : fill_(fill), dpi_(gdi::ValidDpi(dpi) ? dpi : gdi::kDefaultDpi) {
  CreateSurface(std::max(width, 0), std::max(height, 0), nullptr, 0, 0);
}

HostBase::~HostBase() {
  ReleaseSurface();
}

void HostBase::ResizeSurface(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  std::vector<uint32_t> old;
  int oldWidth = 0, oldHeight = 0;
  if (const SurfacePixels p = Pixels()) {
    old.assign(p.data, p.data + size_t(p.width) * size_t(p.height));
    oldWidth = p.width;
    oldHeight = p.height;
  }
  CreateSurface(width, height, &old, oldWidth, oldHeight);
}

void HostBase::SetSurfaceResolution(int dpi) {
  if (!gdi::ValidDpi(dpi) || dpi == dpi_) return;
  dpi_ = dpi;
  if (dc_) gdi::SetDCResolution(dc_, dpi, dpi);
}

void HostBase::CreateSurface(int width, int height, const std::vector<uint32_t>* keep,
                             int keepWidth, int keepHeight) {
  ReleaseSurface();
  width_ = width;
  height_ = height;
  shapeValid_ = false;
  dc_ = gdi::CreateCompatibleDCAt(dpi_, dpi_);
  if (!dc_ || width <= 0 || height <= 0) return;
  // A screen bitmap: 32 bits, drawing at the resolution of the context.
  bitmap_ = gdi::CreateCompatibleBitmap(gdi::HDC{}, width, height);
  if (!bitmap_) {
    ReleaseSurface();  // a context over no bitmap would only hide the failure
    return;
  }
  oldBitmap_ = gdi::SelectObject(dc_, bitmap_);
  platform::Bitmap* found = platform::Resolve(bitmap_);
  if (!found) return;
  platform::Bitmap& b = found->ForOverwrite();
  std::fill_n(b.Data(), b.Count(), fill_);
  if (!keep) return;
  const int w = std::min(width, keepWidth), h = std::min(height, keepHeight);
  for (int y = 0; y < h; ++y)
    std::copy_n(keep->data() + size_t(y) * size_t(keepWidth), w, b.Row(y));
}

void HostBase::ReleaseSurface() {
  if (dc_) {
    if (oldBitmap_) gdi::SelectObject(dc_, oldBitmap_);
    gdi::DeleteDC(dc_);
  }
  if (bitmap_) gdi::DeleteObject(bitmap_);
  dc_ = {};
  bitmap_ = {};
  oldBitmap_ = {};
}

float HostBase::ScaleWidth() {
  BeforeHostCall("ScaleWidth");
  return float(width_);
}
float HostBase::ScaleHeight() {
  BeforeHostCall("ScaleHeight");
  return float(height_);
}
gdi::HDC HostBase::hDC() {
  BeforeHostCall("hDC");
  return dc_;
}

void HostBase::SurfaceUpdated(const RECT& area) {
  SurfaceChanged(area);
}

int HostBase::Dpi() {
  return dpi_;
}

// =============================================================================================
// [SECTION] Scale units
// =============================================================================================
namespace {

// Pixels per unit of each scale mode at `dpi`; 0 for a mode that has no fixed size.
double PixelsPerUnit(int16_t scale, int dpi, bool vertical) {
  switch (scale) {
    case 0:  // user scale: the control surface's own, which is the pixel
    case vbPixels:
      return 1.0;
    case vbTwips:
      return dpi / 1440.0;
    case 2:
      return dpi / 72.0;  // points
    case 4:
      return (vertical ? 240.0 : 120.0) * dpi / 1440;  // characters of the system font
    case 5:
      return dpi;  // inches
    case 6:
      return dpi / 25.4;  // millimetres
    case 7:
      return dpi / 2.54;  // centimetres
    case vbHimetric:
      return dpi / 2540.0;
    default:
      return 0.0;
  }
}

float Convert(float value, int16_t from, int16_t to, int dpi, bool vertical, const char* what) {
  const double f = PixelsPerUnit(from, dpi, vertical), t = PixelsPerUnit(to, dpi, vertical);
  if (f == 0.0 || t == 0.0)
    throw HostError(std::string(what) + ": invalid scale mode", E_INVALIDARG);
  return float(double(value) * f / t);
}

}  // namespace

float HostBase::ScaleX(float width, int16_t fromScale, int16_t toScale) {
  BeforeHostCall("ScaleX");
  return Convert(width, fromScale, toScale, Dpi(), false, "ScaleX");
}
float HostBase::ScaleY(float height, int16_t fromScale, int16_t toScale) {
  BeforeHostCall("ScaleY");
  return Convert(height, fromScale, toScale, Dpi(), true, "ScaleY");
}

// =============================================================================================
// [SECTION] Host-held properties
// =============================================================================================
template <typename T>
void HostBase::Assign(HostProperty which, T HostProperties::*field, T value) {
  if (props_.*field == value) {
    props_.*field = std::move(value);
    return;
  }
  const HostProperties before = props_;
  props_.*field = std::move(value);
  HostPropertyChanged(which, before);
}

void HostBase::SetEnabledState(Bool16 value) {
  Assign(HostProperty::Enabled, &HostProperties::enabled, value);
}

Bool16 HostBase::Enabled() {
  BeforeHostCall("Enabled");
  return props_.enabled;
}
void HostBase::SetEnabled(Bool16 value) {
  BeforeHostCall("SetEnabled");
  SetEnabledState(value);
}
int16_t HostBase::MousePointer() {
  BeforeHostCall("MousePointer");
  return props_.mousePointer;
}
void HostBase::SetMousePointer(int16_t value) {
  BeforeHostCall("SetMousePointer");
  Assign(HostProperty::MousePointer, &HostProperties::mousePointer, value);
}
PictureRef HostBase::MouseIcon() {
  BeforeHostCall("MouseIcon");
  return props_.mouseIcon;
}
void HostBase::SetMouseIcon(PictureRef value) {
  BeforeHostCall("SetMouseIcon");
  Assign(HostProperty::MouseIcon, &HostProperties::mouseIcon, std::move(value));
}
Bool16 HostBase::RightToLeft() {
  BeforeHostCall("RightToLeft");
  return props_.rightToLeft;
}
void HostBase::SetRightToLeft(Bool16 value) {
  BeforeHostCall("SetRightToLeft");
  Assign(HostProperty::RightToLeft, &HostProperties::rightToLeft, value);
}
String HostBase::AccessKeys() {
  BeforeHostCall("AccessKeys");
  return props_.accessKeys;
}
void HostBase::SetAccessKeys(StringView value) {
  BeforeHostCall("SetAccessKeys");
  Assign(HostProperty::AccessKeys, &HostProperties::accessKeys, String(value));
}
Bool16 HostBase::AutoRedraw() {
  BeforeHostCall("AutoRedraw");
  return props_.autoRedraw;
}
void HostBase::SetAutoRedraw(Bool16 value) {
  BeforeHostCall("SetAutoRedraw");
  Assign(HostProperty::AutoRedraw, &HostProperties::autoRedraw, value);
}
int16_t HostBase::BackStyle() {
  BeforeHostCall("BackStyle");
  return props_.backStyle;
}
void HostBase::SetBackStyle(int16_t value) {
  BeforeHostCall("SetBackStyle");
  Assign(HostProperty::BackStyle, &HostProperties::backStyle, value);
}
OLE_COLOR HostBase::MaskColor() {
  BeforeHostCall("MaskColor");
  return props_.maskColor;
}
void HostBase::SetMaskColor(OLE_COLOR value) {
  BeforeHostCall("SetMaskColor");
  Assign(HostProperty::MaskColor, &HostProperties::maskColor, value);
}
PictureRef HostBase::MaskPicture() {
  BeforeHostCall("MaskPicture");
  return props_.maskPicture;
}
void HostBase::SetMaskPicture(PictureRef value) {
  BeforeHostCall("SetMaskPicture");
  Assign(HostProperty::MaskPicture, &HostProperties::maskPicture, std::move(value));
}

PictureRef HostBase::Image() {
  BeforeHostCall("Image");
  if (props_.autoRedraw == kFalse) return MakeEmptyPicture();
  const SurfacePixels p = Pixels();
  if (!p) return MakeEmptyPicture();
  // The mask step asks for a copy after every repaint; the pixels are copied only if the
  // surface is drawn on while the copy still needs them, and the next full repaint hands the
  // old buffer over instead.
  const gdi::HBITMAP copy = platform::CopyBitmapDeferred(bitmap_);
  if (!copy) throw HostError("Image: out of resources");
  PictureRef picture = Picture::FromBitmap(copy, p.width, p.height);
  if (!picture) {
    gdi::DeleteObject(copy);
    throw HostError("Image: out of resources");
  }
  return picture;
}

// =============================================================================================
// [SECTION] The shape
// =============================================================================================
// The pixels of the mask picture that differ from the mask colour. A mask smaller than the
// surface leaves the rest out; no mask (or an empty one) leaves the whole surface out, so a
// transparent control that never set a mask is see-through.
namespace {

// The pixels of a 32-bit bitmap picture, or null for any other picture.
const platform::Bitmap* ColourPixels(const PictureRef& picture) {
  if (!picture || picture->Type() != PICTYPE_BITMAP) return nullptr;
  platform::Bitmap* found = platform::Resolve(gdi::HBITMAP{picture->Handle()});
  if (!found || found->Mono()) return nullptr;
  return &found->ForReading();
}

// One run of the shape (a row, or rows that follow each other in both buffers): 1 where the
// pixel differs from the key. Returns whether any byte of the run changed, so a repaint that
// keeps the shape can be told from one that does not.
bool ShapeRowPlain(const uint32_t* __restrict__ in, uint8_t* __restrict__ out, int count,
                   COLORREF key) {
  // Byte stores may alias anything: the promise that they do not lets the loop vectorise.
  uint8_t changed = 0;
  for (int x = 0; x < count; ++x) {
    const uint8_t included = (in[x] & 0xFFFFFF) != key ? 1 : 0;
    changed |= uint8_t(out[x] ^ included);
    out[x] = included;
  }
  return changed != 0;
}

#if defined(__x86_64__) && defined(__GNUC__)
// All ones in each of eight pixels whose colour is the key.
__attribute__((target("avx2"), always_inline)) inline __m256i IsKey8(const uint32_t* in,
                                                                     __m256i key) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  return _mm256_cmpeq_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0x00FFFFFF)), key);
}

// Thirty-two pixels: four compares with the key, packed to 32 bytes of the shape; returns the
// bytes that changed (non-zero where they did).
__attribute__((target("avx2"), always_inline)) inline __m256i ShapeOf32(const uint32_t* in,
                                                                        uint8_t* out, __m256i key) {
  // The two packs interleave the four groups by 128-bit half; this puts them back in order.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const __m256i keyed = _mm256_permutevar8x32_epi32(
      _mm256_packs_epi16(_mm256_packs_epi32(IsKey8(in, key), IsKey8(in + 8, key)),
                         _mm256_packs_epi32(IsKey8(in + 16, key), IsKey8(in + 24, key))),
      order);
  const __m256i included = _mm256_andnot_si256(keyed, _mm256_set1_epi8(1));
  auto* at = reinterpret_cast<__m256i*>(out);
  const __m256i changed = _mm256_xor_si256(_mm256_loadu_si256(at), included);
  _mm256_storeu_si256(at, included);
  return changed;
}

__attribute__((target("avx2"))) bool ShapeRowAvx2(const uint32_t* in, uint8_t* out, int count,
                                                  COLORREF key) {
  if (count < 32) return ShapeRowPlain(in, out, count, key);
  const __m256i k = _mm256_set1_epi32(int(key));
  __m256i changed = _mm256_setzero_si256();
  int x = 0;
  for (; x + 32 <= count; x += 32)
    changed = _mm256_or_si256(changed, ShapeOf32(in + x, out + x, k));
  // The tail: the last 32 pixels again. Those already written compare equal to themselves, so
  // only the new ones can count as changed.
  if (x < count)
    changed = _mm256_or_si256(changed, ShapeOf32(in + count - 32, out + count - 32, k));
  return !_mm256_testz_si256(changed, changed);
}
#endif

bool ShapeRow(const uint32_t* in, uint8_t* out, int count, bool hasKey, COLORREF key) {
  if (!hasKey) {
    const bool changed = std::any_of(out, out + count, [](uint8_t b) { return b != 1; });
    std::fill_n(out, count, uint8_t{1});
    return changed;
  }
#if defined(__x86_64__) && defined(__GNUC__)
  if (platform::HasAvx2()) return ShapeRowAvx2(in, out, count, key);
#endif
  return ShapeRowPlain(in, out, count, key);
}

// The shape of the pixels a 32-bit mask covers, into `shape` (`width` x `height` bytes); returns
// whether any byte changed. A mask as wide as the shape (a copy of the surface) is one run.
bool ShapeOfColourMask(const platform::Bitmap& mask, uint8_t* shape, int width, int height,
                       bool hasKey, COLORREF key) {
  const int cw = std::min(mask.width, width), ch = std::min(mask.height, height);
  if (cw <= 0 || ch <= 0) return false;
  if (mask.width == width) return ShapeRow(mask.Row(0), shape, cw * ch, hasKey, key);
  bool changed = false;
  for (int y = 0; y < ch; ++y)
    changed |= ShapeRow(mask.Row(y), shape + size_t(y) * size_t(width), cw, hasKey, key);
  return changed;
}

}  // namespace

const std::vector<uint8_t>& HostBase::Shape() {
  const PictureRef& mask = props_.maskPicture;
  const size_t size = size_t(width_) * size_t(height_);
  const bool sameRules = shapeValid_ && shapeColor_ == props_.maskColor &&
                         shapeBackStyle_ == props_.backStyle && shape_.size() == size;
  // By owner: the weak reference keeps its control block, so a new picture never matches it.
  const bool samePicture = !shapePicture_.owner_before(mask) && !mask.owner_before(shapePicture_);
  if (sameRules && samePicture) return shape_;
  const platform::Bitmap* colour = ColourPixels(mask);
  const int maskWidth = colour ? colour->width : 0, maskHeight = colour ? colour->height : 0;
  // A transparent control hands over a new copy of its surface with every repaint: with the
  // same size as the last one, it covers the same pixels, which are simply written again.
  if (sameRules && props_.backStyle == 0 && colour && maskWidth > 0 && maskHeight > 0 &&
      maskWidth == shapeMaskWidth_ && maskHeight == shapeMaskHeight_) {
    shapePicture_ = mask;
    COLORREF key = 0;
    const bool hasKey = OleTranslateColor(props_.maskColor, gdi::HPALETTE{}, &key) == S_OK;
    if (ShapeOfColourMask(*colour, shape_.data(), width_, height_, hasKey, key)) ++shapeVersion_;
    return shape_;
  }
  ++shapeVersion_;  // rebuilt from scratch: whatever was made from the old one is out of date
  shapePicture_ = mask;
  shapeMaskWidth_ = maskWidth;
  shapeMaskHeight_ = maskHeight;
  shapeColor_ = props_.maskColor;
  shapeBackStyle_ = props_.backStyle;
  shapeValid_ = true;
  if (props_.backStyle != 0) {
    shape_.assign(size, 1);
    return shape_;
  }
  shape_.assign(size, 0);
  if (!mask) return shape_;
  COLORREF key = 0;
  const bool hasKey = OleTranslateColor(props_.maskColor, gdi::HPALETTE{}, &key) == S_OK;
  auto fill = [&](int w, int h, auto included) {
    const int cw = std::min(w, width_), ch = std::min(h, height_);
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x)
        shape_[size_t(y) * size_t(width_) + size_t(x)] = included(x, y) ? 1 : 0;
  };
  if (mask->Type() == PICTYPE_BITMAP) {
    platform::Bitmap* found = platform::Resolve(gdi::HBITMAP{mask->Handle()});
    if (!found) return shape_;
    const platform::Bitmap* b = &found->ForReading();
    if (b->Mono()) {
      fill(b->width, b->height, [&](int x, int y) {
        const COLORREF c = b->MonoRow(y)[x] ? 0xFFFFFF : 0;
        return !hasKey || c != key;
      });
    } else {
      // The common case: a transparent button's mask is a copy of its surface.
      ShapeOfColourMask(*b, shape_.data(), width_, height_, hasKey, key);
    }
  } else if (mask->Type() == PICTYPE_ICON) {
    platform::Icon* icon = platform::Resolve(gdi::HICON{mask->Handle()});
    if (!icon) return shape_;
    fill(icon->width, icon->height, [&](int x, int y) {
      const size_t i = size_t(y) * size_t(icon->width) + size_t(x);
      const bool opaque =
          icon->hasAlpha ? (icon->color[i] >> 24) != 0 : (icon->mask.empty() || icon->mask[i] == 0);
      return opaque && (!hasKey || (icon->color[i] & 0xFFFFFF) != key);
    });
  }
  return shape_;
}

bool HostBase::ShapeContains(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  if (props_.backStyle != 0) return true;
  return Shape()[size_t(y) * size_t(width_) + size_t(x)] != 0;
}

}  // namespace larkspur
