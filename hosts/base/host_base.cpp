// The surface and host-held properties every host container shares.
//
// [SECTION] State
// [SECTION] Construction and the surface
// [SECTION] Scale units
// [SECTION] Host-held properties
// [SECTION] The shape
#include "larkspur/host_base.h"

#include <algorithm>
#include <string>

#include "larkspur/pixels.h"
#include "larkspur/resolution.h"

namespace larkspur {

// =============================================================================================
// [SECTION] State
// =============================================================================================
struct HostBase::State {
  // What every host call reads comes first, within one cache line.
  bool hooked = true;     // BeforeHostCall runs
  bool detached = false;  // the window is gone (Detach)
  int dpi;
  int width = 0, height = 0;
  gdi::HDC dc;
  gdi::HBITMAP bitmap, oldBitmap;
  COLORREF fill;
  HostProperties props;

  // The shape cache: valid for one mask picture, mask colour, back style and size.
  std::vector<uint8_t> shape;
  // Not held: a picture kept alive here would keep the surface's last copy linked to it, so
  // the next repaint would move the surface to a new buffer. An expired one matches nothing.
  std::weak_ptr<Picture> shapePicture;
  int shapeMaskWidth = 0, shapeMaskHeight = 0;  // a 32-bit mask's size, else 0
  OLE_COLOR shapeColor = 0;
  int16_t shapeBackStyle = 1;
  bool shapeValid = false;
  uint64_t shapeVersion = 1;

  State(COLORREF f, int d) : dpi(d), fill(f) {}

  void CreateSurface(int w, int h);
  void ReleaseSurface();

  bool SameShapeRules() const;
  bool ShapeStillHolds(const PictureRef& mask) const;
  bool RewriteSameSizedCopy(const PictureRef& mask, const MaskExtent& extent);
  void RebuildShape(const PictureRef& mask, const MaskExtent& extent);
};

// =============================================================================================
// [SECTION] Construction and the surface
// =============================================================================================
HostBase::HostBase(int width, int height, COLORREF fill, int dpi)
    : state_(std::make_unique<State>(fill, gdi::ValidDpi(dpi) ? dpi : gdi::kDefaultDpi)) {
  state_->CreateSurface(std::max(width, 0), std::max(height, 0));
}

HostBase::~HostBase() {
  state_->ReleaseSurface();
}

void HostBase::ResizeSurface(int width, int height) {
  std::vector<uint32_t> old;
  int oldWidth = 0, oldHeight = 0;
  if (const SurfacePixels p = Pixels()) {
    old.assign(p.data, p.data + size_t(p.width) * size_t(p.height));
    oldWidth = p.width;
    oldHeight = p.height;
  }
  state_->CreateSurface(std::max(width, 0), std::max(height, 0));
  if (!old.empty() && state_->dc) WriteSurface(state_->dc, old.data(), oldWidth, oldHeight);
}

void HostBase::ReplaceSurface(int width, int height, COLORREF fill) {
  state_->fill = fill;
  state_->CreateSurface(std::max(width, 0), std::max(height, 0));
}

void HostBase::SetSurfaceResolution(int dpi) {
  State& s = *state_;
  if (!gdi::ValidDpi(dpi) || dpi == s.dpi) return;
  s.dpi = dpi;
  if (s.dc) gdi::SetDCResolution(s.dc, dpi, dpi);
}

void HostBase::State::CreateSurface(int w, int h) {
  ReleaseSurface();
  width = w;
  height = h;
  shapeValid = false;
  dc = gdi::CreateCompatibleDCAt(dpi, dpi);
  if (!dc || w <= 0 || h <= 0) return;
  // A screen bitmap: 32 bits, drawing at the resolution of the context.
  bitmap = gdi::CreateCompatibleBitmap(gdi::HDC{}, w, h);
  if (!bitmap) {
    ReleaseSurface();  // a context over no bitmap would only hide the failure
    return;
  }
  oldBitmap = gdi::SelectObject(dc, bitmap);
  FillSurface(dc, fill);
}

void HostBase::State::ReleaseSurface() {
  if (dc) {
    if (oldBitmap) gdi::SelectObject(dc, oldBitmap);
    gdi::DeleteDC(dc);
  }
  if (bitmap) gdi::DeleteObject(bitmap);
  dc = {};
  bitmap = {};
  oldBitmap = {};
}

int HostBase::SurfaceWidth() const {
  return state_->width;
}
int HostBase::SurfaceHeight() const {
  return state_->height;
}
gdi::HDC HostBase::SurfaceDC() const {
  return state_->dc;
}
int HostBase::SurfaceDpi() const {
  return state_->dpi;
}
SurfacePixels HostBase::Pixels() const {
  return ReadSurface(state_->dc);
}

float HostBase::ScaleWidth() {
  HostCall("ScaleWidth");
  return float(state_->width);
}
float HostBase::ScaleHeight() {
  HostCall("ScaleHeight");
  return float(state_->height);
}
gdi::HDC HostBase::hDC() {
  HostCall("hDC");
  return state_->dc;
}

void HostBase::SurfaceUpdated(const RECT& area) {
  if (!state_->detached) SurfaceChanged(area);
}

bool HostBase::Detached() const {
  return state_->detached;
}

void HostBase::Detach() {
  state_->detached = true;
}

int HostBase::Dpi() {
  return state_->dpi;
}

void HostBase::SetHostCallHook(bool on) {
  state_->hooked = on;
}

void HostBase::HostCall(std::string_view member) {
  if (state_->detached)
    throw HostError(std::string(member) + ": the control's window is gone", E_UNEXPECTED);
  if (state_->hooked) BeforeHostCall(member);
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
  HostCall("ScaleX");
  return Convert(width, fromScale, toScale, Dpi(), false, "ScaleX");
}
float HostBase::ScaleY(float height, int16_t fromScale, int16_t toScale) {
  HostCall("ScaleY");
  return Convert(height, fromScale, toScale, Dpi(), true, "ScaleY");
}

// =============================================================================================
// [SECTION] Host-held properties
// =============================================================================================
template <typename T>
void HostBase::Assign(HostProperty which, T HostProperties::*field, T value) {
  HostProperties& props = state_->props;
  if (props.*field == value) {
    props.*field = std::move(value);
    return;
  }
  const HostProperties before = props;
  props.*field = std::move(value);
  if (!state_->detached) HostPropertyChanged(which, before);
}

const HostProperties& HostBase::Props() const {
  return state_->props;
}
HostProperties& HostBase::MutableProps() {
  return state_->props;
}
bool HostBase::IsEnabled() const {
  return state_->props.enabled != kFalse;
}

void HostBase::SetEnabledState(Bool16 value) {
  Assign(HostProperty::Enabled, &HostProperties::enabled, value);
}

Bool16 HostBase::Enabled() {
  HostCall("Enabled");
  return state_->props.enabled;
}
void HostBase::SetEnabled(Bool16 value) {
  HostCall("SetEnabled");
  SetEnabledState(value);
}
int16_t HostBase::MousePointer() {
  HostCall("MousePointer");
  return state_->props.mousePointer;
}
void HostBase::SetMousePointer(int16_t value) {
  HostCall("SetMousePointer");
  Assign(HostProperty::MousePointer, &HostProperties::mousePointer, value);
}
PictureRef HostBase::MouseIcon() {
  HostCall("MouseIcon");
  return state_->props.mouseIcon;
}
void HostBase::SetMouseIcon(PictureRef value) {
  HostCall("SetMouseIcon");
  Assign(HostProperty::MouseIcon, &HostProperties::mouseIcon, std::move(value));
}
Bool16 HostBase::RightToLeft() {
  HostCall("RightToLeft");
  return state_->props.rightToLeft;
}
void HostBase::SetRightToLeft(Bool16 value) {
  HostCall("SetRightToLeft");
  Assign(HostProperty::RightToLeft, &HostProperties::rightToLeft, value);
}
String HostBase::AccessKeys() {
  HostCall("AccessKeys");
  return state_->props.accessKeys;
}
void HostBase::SetAccessKeys(StringView value) {
  HostCall("SetAccessKeys");
  Assign(HostProperty::AccessKeys, &HostProperties::accessKeys, String(value));
}
Bool16 HostBase::AutoRedraw() {
  HostCall("AutoRedraw");
  return state_->props.autoRedraw;
}
void HostBase::SetAutoRedraw(Bool16 value) {
  HostCall("SetAutoRedraw");
  Assign(HostProperty::AutoRedraw, &HostProperties::autoRedraw, value);
}
int16_t HostBase::BackStyle() {
  HostCall("BackStyle");
  return state_->props.backStyle;
}
void HostBase::SetBackStyle(int16_t value) {
  HostCall("SetBackStyle");
  Assign(HostProperty::BackStyle, &HostProperties::backStyle, value);
}
OLE_COLOR HostBase::MaskColor() {
  HostCall("MaskColor");
  return state_->props.maskColor;
}
void HostBase::SetMaskColor(OLE_COLOR value) {
  HostCall("SetMaskColor");
  Assign(HostProperty::MaskColor, &HostProperties::maskColor, value);
}
PictureRef HostBase::MaskPicture() {
  HostCall("MaskPicture");
  return state_->props.maskPicture;
}
void HostBase::SetMaskPicture(PictureRef value) {
  HostCall("SetMaskPicture");
  Assign(HostProperty::MaskPicture, &HostProperties::maskPicture, std::move(value));
}

PictureRef HostBase::Image() {
  HostCall("Image");
  if (state_->props.autoRedraw == kFalse) return MakeEmptyPicture();
  const SurfacePixels p = Pixels();
  if (!p) return MakeEmptyPicture();
  // The mask step asks for a copy after every repaint; the pixels are copied only if the
  // surface is drawn on while the copy still needs them, and the next full repaint hands the
  // old buffer over instead.
  const gdi::HBITMAP copy = CopyBitmapDeferred(state_->bitmap);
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
// transparent control that never set a mask is see-through. Each call takes the first of three
// steps that applies:
//
//   the rules, the size and the picture are those of the last shape   the shape as it is
//   only the picture is new, a 32-bit copy of the last one's size      its pixels written over
//   anything else                                                     the shape made anew
namespace {

// The key a mask's pixels are compared with; none for a colour that translates to nothing.
bool KeyOf(OLE_COLOR maskColor, COLORREF& key) {
  key = 0;
  return OleTranslateColor(maskColor, gdi::HPALETTE{}, &key) == S_OK;
}

}  // namespace

bool HostBase::State::SameShapeRules() const {
  return shapeValid && shapeColor == props.maskColor && shapeBackStyle == props.backStyle &&
         shape.size() == size_t(width) * size_t(height);
}

bool HostBase::State::ShapeStillHolds(const PictureRef& mask) const {
  // By owner: the weak reference keeps its control block, so a new picture never matches it.
  return SameShapeRules() && !shapePicture.owner_before(mask) && !mask.owner_before(shapePicture);
}

// A transparent control hands over a new copy of its surface with every repaint: with the same
// size as the last one, it covers the same pixels, which are simply written again.
bool HostBase::State::RewriteSameSizedCopy(const PictureRef& mask, const MaskExtent& extent) {
  if (!SameShapeRules() || props.backStyle != 0 || !mask || !extent.colour || extent.width <= 0 ||
      extent.height <= 0 || extent.width != shapeMaskWidth || extent.height != shapeMaskHeight)
    return false;
  shapePicture = mask;
  COLORREF key;
  const bool hasKey = KeyOf(props.maskColor, key);
  if (ShapeOfPicture(*mask, hasKey, key, shape.data(), width, height)) ++shapeVersion;
  return true;
}

void HostBase::State::RebuildShape(const PictureRef& mask, const MaskExtent& extent) {
  ++shapeVersion;  // whatever was made from the old one is out of date
  shapePicture = mask;
  shapeMaskWidth = extent.colour ? extent.width : 0;
  shapeMaskHeight = extent.colour ? extent.height : 0;
  shapeColor = props.maskColor;
  shapeBackStyle = props.backStyle;
  shapeValid = true;
  const size_t size = size_t(width) * size_t(height);
  if (props.backStyle != 0) {
    shape.assign(size, 1);
    return;
  }
  shape.assign(size, 0);
  if (!mask) return;
  COLORREF key;
  const bool hasKey = KeyOf(props.maskColor, key);
  ShapeOfPicture(*mask, hasKey, key, shape.data(), width, height);
}

const std::vector<uint8_t>& HostBase::Shape() {
  State& s = *state_;
  const PictureRef& mask = s.props.maskPicture;
  if (s.ShapeStillHolds(mask)) return s.shape;
  const MaskExtent extent = mask ? ExtentOfMask(*mask) : MaskExtent{};
  if (!s.RewriteSameSizedCopy(mask, extent)) s.RebuildShape(mask, extent);
  return s.shape;
}

uint64_t HostBase::ShapeVersion() const {
  return state_->shapeVersion;
}

bool HostBase::ShapeContains(int x, int y) {
  const State& s = *state_;
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return false;
  if (s.props.backStyle != 0) return true;
  return Shape()[size_t(y) * size_t(s.width) + size_t(x)] != 0;
}

std::vector<ShapeRun> HostBase::ShapeRuns() {
  const std::vector<uint8_t>& shape = Shape();
  const int w = state_->width, h = state_->height;
  std::vector<ShapeRun> runs;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = shape.data() + size_t(y) * size_t(w);
    for (int x = 0; x < w;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < w && row[x]) ++x;
      runs.push_back({y, start, x});
    }
  }
  return runs;
}

}  // namespace larkspur
