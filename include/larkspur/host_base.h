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
#include <string>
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
// The largest surface
// ---------------------------------------------------------------------------------------------
/// The largest surface a site gives its control: at most kMaxSurfaceSide pixels a side and
/// kMaxSurfacePixels pixels in all. A host never accepts a larger control: adding one, or giving
/// one a larger size, fails with SurfaceSizeRefusal's message, and the control keeps its size.
///@{
inline constexpr int kMaxSurfaceSide = 16384;
inline constexpr int64_t kMaxSurfacePixels = int64_t(1) << 26;
///@}

/// Whether a surface of `width` x `height` pixels (non-negative) can be made. An empty one can:
/// it simply holds nothing.
constexpr bool SurfaceSizeFits(int width, int height) {
  return width <= kMaxSurfaceSide && height <= kMaxSurfaceSide &&
         int64_t(width) * int64_t(height) <= kMaxSurfacePixels;
}

/// Why a control of `width` x `height` pixels cannot be drawn, naming the limit:
/// "9000 x 9000 pixels is larger than a button can be drawn (at most 16384 pixels a side and
/// 67108864 pixels in all)".
LARKSPUR_API std::string SurfaceSizeReason(int width, int height);
/// SurfaceSizeReason with the control named first: "control \"Big\": 9000 x 9000 pixels ...".
LARKSPUR_API std::string SurfaceSizeRefusal(std::string_view control, int width, int height);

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
  const HostProperties& Props() const;  ///< the host-held properties
  bool IsEnabled() const;               ///< Enabled is not false
  /// Sets Enabled as the program does; HostPropertyChanged follows when it changed.
  void SetEnabledState(Bool16 value);
  /// The surface's size in pixels.
  ///@{
  int SurfaceWidth() const;
  int SurfaceHeight() const;
  ///@}
  /// The surface's context, made now if the surface was not yet (see HoldsSurface); null when
  /// creating the surface failed.
  gdi::HDC SurfaceDC() const;
  /// Whether the site holds a surface now. It is made when the control first draws on it (hDC)
  /// or the host first reads or fills it (SurfaceDC, Pixels), so a control that was never shown
  /// holds none; until then it reads as the fill colour all over, as a new one would.
  bool HoldsSurface() const;
  /// The resolution the surface draws for (larkspur/resolution.h): fonts the control makes
  /// follow it. A window moved to a screen of another resolution sets the new one.
  int SurfaceDpi() const;
  /// The resolution of the window's screen changed (kMinDpi..kMaxDpi; others are ignored): the
  /// surface, and every surface made for it from now on, draws at `dpi`.
  void SetSurfaceResolution(int dpi);
  SurfacePixels Pixels() const;  ///< the surface's pixels in place (made now if need be)
  /// Whether the window includes surface pixel (x, y): inside the surface and, while BackStyle
  /// is 0, where the mask picture's pixel differs from MaskColor (no mask: nothing is included).
  bool ShapeContains(int x, int y);
  /// The shape as runs of included pixels, row by row from the top, each row's runs from the
  /// left: what a window system's region is made of (every row whole while BackStyle is 1). Kept
  /// between calls and made again only when the mask, its colour, the back style or the size
  /// changed; valid until the next call.
  const std::vector<ShapeRun>& ShapeRuns();
  /// Whether the shape includes every pixel of the surface: a window needs no mask for it.
  bool ShapeIsFull();
  /// A number (never 0) that each call of ShapeRuns moves on when the runs it gives differ from
  /// the last ones: a container that keeps a window region made from the shape rebuilds it only
  /// when the number read after ShapeRuns is not the one it was made at.
  uint64_t ShapeVersion() const;
  /// Whether the site was cut off from its window (Detach): every Host member then fails with
  /// HostError(E_UNEXPECTED) and no hook runs.
  bool Detached() const;

 protected:
  /// A surface of the given size filled with `fill` (non-positive sizes: no surface), a context
  /// of `dpi` pixels per inch, which the control's fonts follow (larkspur/resolution.h). A size
  /// SurfaceSizeFits refuses throws std::invalid_argument (SurfaceSizeReason).
  HostBase(int width, int height, COLORREF fill, int dpi = gdi::kDefaultDpi);
  /// Gives the surface a new size, keeping what fits of the old pixels at the top-left and
  /// filling the rest with the fill colour; false, with the surface as it was, for a size
  /// SurfaceSizeFits refuses. An allocation the platform refuses leaves the site without a
  /// surface (hDC null), and the control's drawing then fails by its results.
  bool ResizeSurface(int width, int height);
  /// A new surface of the given size, every pixel `fill`, which also becomes the fill colour;
  /// false, with nothing changed, for a size SurfaceSizeFits refuses.
  bool ReplaceSurface(int width, int height, COLORREF fill);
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
