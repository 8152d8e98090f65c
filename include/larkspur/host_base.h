/// @file
/// What every host container shares: the control surface and the host-held properties.
///
/// A container derives its site from HostBase and adds what its window system gives (ambient
/// properties, events, timers, the pointer and the keystroke service). HostBase owns the surface
/// (a memory context over a 32-bit bitmap), answers the control's calls for the host-held
/// properties, converts scale units at the site's resolution, computes the window's shape from
/// the mask, and tells the container when the control has copied new pixels onto the surface,
/// so a container repaints its window exactly then.
///
/// Hooks a container may override:
/// @verbatim
///   BeforeHostCall     before every Host member HostBase answers (the headless host's failure
///                      injection lives here; a HostError thrown from it reaches the control)
///   HostPropertyChanged after a host-held property changed (cursor, mask, enabled state)
///   SurfaceChanged     after the control copied pixels onto the surface
///   Dpi                the resolution ScaleX and ScaleY convert at (default: the surface's)
/// @endverbatim
#pragma once

#include <larkspur/export.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include <larkspur/gdi.h>
#include <larkspur/host.h>
#include <larkspur/ole.h>
#include <larkspur/resolution.h>
#include <larkspur/types.h>

namespace larkspur {

// ---------------------------------------------------------------------------------------------
// Reading a surface's pixels in place
// ---------------------------------------------------------------------------------------------
/// `height` rows of `width` 32-bit pixels, top-down and packed (the stride is width * 4 bytes),
/// laid out as COLORREF: red in the low byte, so in memory each pixel is the bytes R, G, B, X.
/// The top byte is not part of the colour. How long they stay valid: see ReadSurface.
struct SurfacePixels {
  const uint32_t* data = nullptr;  ///< the first pixel of the top row; null: no pixels
  /// The size in pixels.
  ///@{
  int width = 0;
  int height = 0;
  ///@}
  /// Whether there are pixels.
  explicit operator bool() const { return data != nullptr; }
};

/// The pixels of the 32-bit bitmap selected into `dc`; empty for an invalid context or one whose
/// bitmap is monochrome.
///
/// The pixels are read in place, not copied, and a surface may share them with its copies (a
/// BitBlt of the whole surface onto a bitmap of its size, the picture Host::Image returns). They
/// stay valid and unchanged until the next drawing call that writes to this surface or to a
/// bitmap sharing its pixels, selects another bitmap into `dc`, or deletes the surface or its
/// context; every repaint of the control does some of these, and so does resizing the site. Call
/// ReadSurface again after any of them, and copy the pixels to keep them longer. Calls on objects
/// that share no pixels with this surface leave them alone.
LARKSPUR_API SurfacePixels ReadSurface(gdi::HDC dc);

// ---------------------------------------------------------------------------------------------
// Host-held properties
// ---------------------------------------------------------------------------------------------
/// One of the host-held properties, as HostBase::HostPropertyChanged names it.
enum class HostProperty : uint8_t {
  /// The properties of the same names of Host.
  ///@{
  Enabled,
  MousePointer,
  MouseIcon,
  RightToLeft,
  AccessKeys,
  AutoRedraw,
  BackStyle,
  MaskColor,
  MaskPicture,
  ///@}
};

/// The host-held properties a site keeps for its control.
struct HostProperties {
  /// The values of the host-held properties of Host.
  ///@{
  Bool16 enabled = kTrue;
  int16_t mousePointer = 0;
  PictureRef mouseIcon;
  Bool16 rightToLeft = kFalse;
  String accessKeys;
  Bool16 autoRedraw = kFalse;
  ///@}
  int16_t backStyle = 1;  ///< 0 transparent (shaped by the mask), 1 opaque
  /// The shape: the colour left out of the mask picture, and the mask picture.
  ///@{
  OLE_COLOR maskColor = 0x8000000F;
  PictureRef maskPicture;
  ///@}
};

// ---------------------------------------------------------------------------------------------
// The base of a control site
// ---------------------------------------------------------------------------------------------
/// The part of a control site every container shares: the surface, the host-held properties and
/// the shape. A container derives its site from it and adds the rest of Host.
class LARKSPUR_API HostBase : public Host {
 public:
  ~HostBase() override;
  /// Not copyable: the site owns its surface.
  ///@{
  HostBase(const HostBase&) = delete;
  HostBase& operator=(const HostBase&) = delete;
  ///@}

  // ---- Host: the surface ---------------------------------------------------------------------
  float ScaleWidth() override;
  float ScaleHeight() override;
  /// Twips, points, characters, inches, millimetres, centimetres, himetric and pixels at Dpi();
  /// another scale mode throws HostError(E_INVALIDARG).
  ///@{
  float ScaleX(float width, int16_t fromScale, int16_t toScale) override;
  float ScaleY(float height, int16_t fromScale, int16_t toScale) override;
  ///@}
  gdi::HDC hDC() override;
  /// Calls SurfaceChanged.
  void SurfaceUpdated(const RECT& area) override;

  // ---- Host: host-held properties ------------------------------------------------------------
  Bool16 Enabled() override;
  void SetEnabled(Bool16 value) override;
  int16_t MousePointer() override;
  void SetMousePointer(int16_t value) override;
  PictureRef MouseIcon() override;
  void SetMouseIcon(PictureRef value) override;
  Bool16 RightToLeft() override;
  void SetRightToLeft(Bool16 value) override;
  String AccessKeys() override;
  void SetAccessKeys(StringView value) override;
  Bool16 AutoRedraw() override;
  void SetAutoRedraw(Bool16 value) override;
  int16_t BackStyle() override;
  void SetBackStyle(int16_t value) override;
  OLE_COLOR MaskColor() override;
  void SetMaskColor(OLE_COLOR value) override;
  PictureRef MaskPicture() override;
  void SetMaskPicture(PictureRef value) override;
  /// While AutoRedraw is true, a bitmap picture copied from the surface; otherwise an empty
  /// picture (no persistent image is kept). Throws HostError when the copy cannot be made.
  PictureRef Image() override;

  // ---- The container's side (these never fail and call no hook) ------------------------------
  const HostProperties& Props() const { return props_; }       ///< the host-held properties
  bool IsEnabled() const { return props_.enabled != kFalse; }  ///< Enabled is not false
  /// Sets Enabled as the program does; HostPropertyChanged follows when it changed.
  void SetEnabledState(Bool16 value);
  /// The surface's size in pixels.
  ///@{
  int SurfaceWidth() const { return width_; }
  int SurfaceHeight() const { return height_; }
  ///@}
  gdi::HDC SurfaceDC() const { return dc_; }  ///< null when creating the surface failed
  /// The resolution the surface draws for (larkspur/resolution.h): fonts the control makes
  /// follow it. A window moved to a screen of another resolution sets the new one.
  int SurfaceDpi() const { return dpi_; }
  /// The resolution of the window's screen changed (kMinDpi..kMaxDpi; others are ignored): the
  /// surface, and every surface made for it from now on, draws at `dpi`.
  void SetSurfaceResolution(int dpi);
  SurfacePixels Pixels() const { return ReadSurface(dc_); }  ///< the surface's pixels in place
  /// Whether the window includes surface pixel (x, y): inside the surface and, while BackStyle
  /// is 0, where the mask picture's pixel differs from MaskColor (no mask: nothing is included).
  bool ShapeContains(int x, int y);
  /// width * height bytes, 1 where the window includes the pixel (all 1 while BackStyle is 1).
  const std::vector<uint8_t>& Shape();
  /// A number (never 0) that each call of Shape moves on when the bytes it gives differ from
  /// the last ones: a container that keeps a window region made from the shape rebuilds it only
  /// when the number read after Shape is not the one it was made at.
  uint64_t ShapeVersion() const { return shapeVersion_; }

 protected:
  /// A surface of the given size filled with `fill` (non-positive sizes: no surface), a context
  /// of `dpi` pixels per inch, which the control's fonts follow (larkspur/resolution.h).
  HostBase(int width, int height, COLORREF fill, int dpi = gdi::kDefaultDpi);
  /// Gives the surface a new size, keeping what fits of the old pixels at the top-left and
  /// filling the rest with the fill colour. An allocation the platform refuses leaves the site
  /// without a surface (hDC null), and the control's drawing then fails by its results.
  void ResizeSurface(int width, int height);

  /// Runs before every Host member HostBase answers, named as the control calls it; a HostError
  /// thrown here reaches the control as that member's failure.
  virtual void BeforeHostCall(std::string_view /*member*/) {}
  /// A host-held property changed; `before` holds the values from before the change.
  virtual void HostPropertyChanged(HostProperty /*which*/, const HostProperties& /*before*/) {}
  /// The control copied new pixels onto the surface inside `area`.
  virtual void SurfaceChanged(const RECT& /*area*/) {}
  /// The resolution ScaleX and ScaleY convert at; by default the surface's.
  virtual int Dpi();

 private:
  void CreateSurface(int width, int height, const std::vector<uint32_t>* keep, int keepWidth,
                     int keepHeight);
  void ReleaseSurface();
  template <typename T>
  void Assign(HostProperty which, T HostProperties::*field, T value);

  HostProperties props_;
  COLORREF fill_;
  int dpi_;
  int width_ = 0, height_ = 0;
  gdi::HDC dc_;
  gdi::HBITMAP bitmap_, oldBitmap_;
  // The shape cache: valid for one mask picture, mask colour, back style and size.
  std::vector<uint8_t> shape_;
  // Not held: a picture kept alive here would keep the surface's last copy linked to it, so
  // the next repaint would move the surface to a new buffer. An expired one matches nothing.
  std::weak_ptr<Picture> shapePicture_;
  int shapeMaskWidth_ = 0, shapeMaskHeight_ = 0;  // a 32-bit mask's size, else 0
  OLE_COLOR shapeColor_ = 0;
  int16_t shapeBackStyle_ = 1;
  bool shapeValid_ = false;
  uint64_t shapeVersion_ = 1;
};

}  // namespace larkspur
