/// @file
/// What every host container shares: the control surface and the host-held properties.
///
/// A container derives its site from HostBase (usually through SiteBase, larkspur/site_base.h,
/// which adds the site behaviour every window system needs) and adds what its window system
/// gives. HostBase owns the surface (a memory context over a 32-bit bitmap), answers the
/// control's calls for the host-held properties, converts scale units at the site's resolution,
/// computes the window's shape from the mask, and tells the container when the control has
/// copied new pixels onto the surface, so a container repaints its window exactly then.
///
/// Hooks a container may override:
/// @verbatim
///   BeforeHostCall     before every Host member HostBase answers, through HostCall (the
///                      headless host's failure injection lives here; a HostError thrown from it
///                      reaches the control)
///   HostPropertyChanged after a host-held property changed (cursor, mask, enabled state)
///   SurfaceChanged     after the control copied pixels onto the surface
///   Dpi                the resolution ScaleX and ScaleY convert at (default: the surface's)
/// @endverbatim
#pragma once

#include <larkspur/export.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <larkspur/gdi.h>
#include <larkspur/host.h>
#include <larkspur/ole.h>
#include <larkspur/pixels.h>
#include <larkspur/resolution.h>
#include <larkspur/types.h>

namespace larkspur {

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

/// Pixels x0 .. x1 - 1 of row y that a window's shape includes.
struct ShapeRun {
  int y = 0;   ///< the row
  int x0 = 0;  ///< the first pixel included
  int x1 = 0;  ///< one past the last pixel included
  /// Compares every member.
  friend bool operator==(const ShapeRun&, const ShapeRun&) = default;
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
  const HostProperties& Props() const;  ///< the host-held properties
  bool IsEnabled() const;               ///< Enabled is not false
  /// Sets Enabled as the program does; HostPropertyChanged follows when it changed.
  void SetEnabledState(Bool16 value);
  /// The surface's size in pixels.
  ///@{
  int SurfaceWidth() const;
  int SurfaceHeight() const;
  ///@}
  gdi::HDC SurfaceDC() const;  ///< null when creating the surface failed
  /// The resolution the surface draws for (larkspur/resolution.h): fonts the control makes
  /// follow it. A window moved to a screen of another resolution sets the new one.
  int SurfaceDpi() const;
  /// The resolution of the window's screen changed (kMinDpi..kMaxDpi; others are ignored): the
  /// surface, and every surface made for it from now on, draws at `dpi`.
  void SetSurfaceResolution(int dpi);
  SurfacePixels Pixels() const;  ///< the surface's pixels in place
  /// Whether the window includes surface pixel (x, y): inside the surface and, while BackStyle
  /// is 0, where the mask picture's pixel differs from MaskColor (no mask: nothing is included).
  bool ShapeContains(int x, int y);
  /// width * height bytes, 1 where the window includes the pixel (all 1 while BackStyle is 1).
  const std::vector<uint8_t>& Shape();
  /// A number (never 0) that each call of Shape moves on when the bytes it gives differ from
  /// the last ones: a container that keeps a window region made from the shape rebuilds it only
  /// when the number read after Shape is not the one it was made at.
  uint64_t ShapeVersion() const;
  /// The shape as runs of included pixels, row by row from the top, each row's runs from the
  /// left: what a window system's region is made of.
  std::vector<ShapeRun> ShapeRuns();
  /// Whether the site was cut off from its window (Detach): every Host member then fails with
  /// HostError(E_UNEXPECTED) and no hook runs.
  bool Detached() const;

 protected:
  /// A surface of the given size filled with `fill` (non-positive sizes: no surface), a context
  /// of `dpi` pixels per inch, which the control's fonts follow (larkspur/resolution.h).
  HostBase(int width, int height, COLORREF fill, int dpi = gdi::kDefaultDpi);
  /// Gives the surface a new size, keeping what fits of the old pixels at the top-left and
  /// filling the rest with the fill colour. An allocation the platform refuses leaves the site
  /// without a surface (hDC null), and the control's drawing then fails by its results.
  void ResizeSurface(int width, int height);
  /// A new surface of the given size, every pixel `fill`, which also becomes the fill colour.
  void ReplaceSurface(int width, int height, COLORREF fill);
  /// The host-held properties, for a container that changes them itself: no hook hears of it.
  HostProperties& MutableProps();
  /// Cuts the site off from its window, which is going away while the control is still at work
  /// (SiteBase::Dispose): from now on the control's host calls fail, which it survives as it
  /// survives any host failure, and no hook runs. There is no way back.
  void Detach();

  /// Runs before every Host member HostBase answers, named as the control calls it, while the
  /// hook is on; a HostError thrown here reaches the control as that member's failure.
  virtual void BeforeHostCall(std::string_view /*member*/) {}
  /// Whether BeforeHostCall runs (default: it does). A host without a hook of its own, or whose
  /// hook has nothing to do for now, turns it off, and the control's calls skip it.
  void SetHostCallHook(bool on);
  /// What every Host member runs first: fails once the site is detached (Detach), then
  /// BeforeHostCall for `member` while the hook is on. A derived host's own Host members call it
  /// first too, so that none reaches a window that is gone.
  void HostCall(std::string_view member);
  /// A host-held property changed; `before` holds the values from before the change.
  virtual void HostPropertyChanged(HostProperty /*which*/, const HostProperties& /*before*/) {}
  /// The control copied new pixels onto the surface inside `area`.
  virtual void SurfaceChanged(const RECT& /*area*/) {}
  /// The resolution ScaleX and ScaleY convert at; by default the surface's.
  virtual int Dpi();

 private:
  struct State;
  template <typename T>
  void Assign(HostProperty which, T HostProperties::*field, T value);

  std::unique_ptr<State> state_;
};

}  // namespace larkspur
