// Class creation and the unload check: the class factory, created Button objects and their
// sites, and the counts DllCanUnloadNow answers from.
#include <atomic>
#include <new>
#include <string_view>

#include "larkspur/button.h"
#include "larkspur/typelib.h"
#include "larkspur/host.h"
#include "server/ids.h"
#include "server/larkspur_server.h"

namespace larkspur::server {
namespace {

// The C header spells the result codes out for C callers; they are the library's own.
static_assert(LARKSPUR_E_UNEXPECTED == E_UNEXPECTED && LARKSPUR_E_NOINTERFACE == E_NOINTERFACE &&
              LARKSPUR_E_POINTER == E_POINTER && LARKSPUR_E_FAIL == E_FAIL &&
              LARKSPUR_E_ACCESSDENIED == E_ACCESSDENIED &&
              LARKSPUR_E_OUTOFMEMORY == E_OUTOFMEMORY && LARKSPUR_E_INVALIDARG == E_INVALIDARG &&
              LARKSPUR_CLASS_E_NOAGGREGATION == CLASS_E_NOAGGREGATION &&
              LARKSPUR_CLASS_E_CLASSNOTAVAILABLE == CLASS_E_CLASSNOTAVAILABLE &&
              LARKSPUR_SELFREG_E_CLASS == SELFREG_E_CLASS && LARKSPUR_S_FALSE == S_FALSE);

// Counts objects, not references to them: CreateInstance adds one and the final release takes it
// off, while LarkspurObject_AddRef leaves it alone.
std::atomic<uint32_t> gLiveObjects{0};
// Starts at zero although the factory exists from the start, because only references handed to
// callers count.
std::atomic<uint32_t> gFactoryRefs{0};
std::atomic<uint32_t> gLocks{0};

// Decrements without wrapping below zero: a surplus release is the caller's fault and must not
// make the server look busy for ever.
uint32_t Decrement(std::atomic<uint32_t>& count) {
  uint32_t v = count.load();
  // A failed exchange reloads v with the current count, so zero is tested again on a fresh value.
  // With a count of 1 and two callers at once, one stores 0 and the other reloads 0 and stops.
  while (v != 0 && !count.compare_exchange_weak(v, v - 1)) {
  }
  // After a successful exchange v still holds the value before it, so a count of 3 returns 2.
  return v == 0 ? 0 : v - 1;
}

// The host a created Button holds from its birth. It forwards to the container's site once
// there is one; before that, and after the site is taken away, every call fails as a refused
// host call does, which the Button either reports or carries on past.
class Site final : public Host {
 public:
  // Borrowed, not owned. It is read again on each call, so a new site takes effect with the next
  // host call.
  Host* target = nullptr;

  float ScaleWidth() override { return T().ScaleWidth(); }
  float ScaleHeight() override { return T().ScaleHeight(); }
  float ScaleX(float w, int16_t from, int16_t to) override { return T().ScaleX(w, from, to); }
  float ScaleY(float h, int16_t from, int16_t to) override { return T().ScaleY(h, from, to); }
  gdi::HDC hDC() override { return T().hDC(); }
  gdi::HWND hWnd() override { return T().hWnd(); }
  Bool16 Enabled() override { return T().Enabled(); }
  void SetEnabled(Bool16 v) override { T().SetEnabled(v); }
  int16_t MousePointer() override { return T().MousePointer(); }
  void SetMousePointer(int16_t v) override { T().SetMousePointer(v); }
  PictureRef MouseIcon() override { return T().MouseIcon(); }
  void SetMouseIcon(PictureRef v) override { T().SetMouseIcon(std::move(v)); }
  Bool16 RightToLeft() override { return T().RightToLeft(); }
  void SetRightToLeft(Bool16 v) override { T().SetRightToLeft(v); }
  String AccessKeys() override { return T().AccessKeys(); }
  void SetAccessKeys(StringView v) override { T().SetAccessKeys(v); }
  Bool16 AutoRedraw() override { return T().AutoRedraw(); }
  void SetAutoRedraw(Bool16 v) override { T().SetAutoRedraw(v); }
  int16_t BackStyle() override { return T().BackStyle(); }
  void SetBackStyle(int16_t v) override { T().SetBackStyle(v); }
  OLE_COLOR MaskColor() override { return T().MaskColor(); }
  void SetMaskColor(OLE_COLOR v) override { T().SetMaskColor(v); }
  PictureRef MaskPicture() override { return T().MaskPicture(); }
  void SetMaskPicture(PictureRef v) override { T().SetMaskPicture(std::move(v)); }
  PictureRef Image() override { return T().Image(); }
  String AmbientDisplayName() override { return T().AmbientDisplayName(); }
  FontRef AmbientFont() override { return T().AmbientFont(); }
  Bool16 AmbientDisplayAsDefault() override { return T().AmbientDisplayAsDefault(); }
  void PropertyChanged(std::string_view key) override { T().PropertyChanged(key); }
  // The reference comes straight from the current site, so one kept across SetClientSite still
  // refers to what the earlier site returned.
  EventSink& Events() override { return T().Events(); }
  Timer& timerFading() override { return T().timerFading(); }
  Timer& timerOver() override { return T().timerOver(); }
  POINT GetCursorPos() override { return T().GetCursorPos(); }
  gdi::HWND WindowFromPoint(POINT p) override { return T().WindowFromPoint(p); }
  void SendKeys(StringView keys) override { T().SendKeys(keys); }

 private:
  Host& T() {
    // Several of these methods return references or plain values with no room for an error code,
    // so a missing site is reported by throwing.
    if (!target) throw HostError("the control has no site yet", E_UNEXPECTED);
    return *target;
  }
};

}  // namespace
}  // namespace larkspur::server

// The C types are opaque to callers; these are their definitions.
struct LarkspurObject {
  // The initial 1 is the reference that CreateInstance hands to its caller.
  std::atomic<uint32_t> refs{1};
  // Must stay declared before button: members are built in this order and destroyed in reverse, so
  // the Button has its host during both its construction and its destruction.
  larkspur::server::Site site;
  larkspur::Button button{site};
};

// Empty because the factory has no state of its own; callers hold its address and its count is in
// gFactoryRefs.
struct LarkspurClassFactory {};

namespace larkspur::server {
namespace {
// The one factory that every caller shares. It has static storage, so a count of zero frees
// nothing.
LarkspurClassFactory gFactory;
}  // namespace

LarkspurResult SetClientSite(LarkspurObject* object, Host* site) {
  if (!object) return E_POINTER;
  object->site.target = site;
  return S_OK;
}

Button* ButtonOf(LarkspurObject* object) {
  // Points into the object and adds no reference, so it is valid only until the last release.
  return object ? &object->button : nullptr;
}

}  // namespace larkspur::server

using larkspur::server::Decrement;
using larkspur::server::gFactory;
using larkspur::server::gFactoryRefs;
using larkspur::server::gLiveObjects;
using larkspur::server::gLocks;
using larkspur::server::SameId;

extern "C" {

LarkspurResult DllGetClassObject(const char* classId, const char* interfaceId, void** object) {
  if (!object) return LARKSPUR_E_POINTER;
  *object = nullptr;
  // The result was cleared before this check, so every later failure leaves the caller with NULL.
  if (!classId) return LARKSPUR_E_INVALIDARG;
  const auto& cls = larkspur::typelib::kButtonClass;
  if (!SameId(classId, cls.clsid) && !SameId(classId, cls.progId))
    return LARKSPUR_CLASS_E_CLASSNOTAVAILABLE;
  if (interfaceId && !SameId(interfaceId, LARKSPUR_IID_CLASS_FACTORY))
    return LARKSPUR_E_NOINTERFACE;
  // This is the caller's reference, to be given back through LarkspurClassFactory_Release.
  gFactoryRefs.fetch_add(1);
  *object = &gFactory;
  return LARKSPUR_S_OK;
}

LarkspurResult DllCanUnloadNow(void) {
  // An object keeps the server loaded even after the factory that made it has been released.
  return gLiveObjects.load() == 0 && gFactoryRefs.load() == 0 && gLocks.load() == 0
             ? LARKSPUR_S_OK
             : LARKSPUR_S_FALSE;
}

uint32_t LarkspurClassFactory_AddRef(LarkspurClassFactory* factory) {
  // The factory is recognised by its address alone, so null and foreign pointers get 0 without
  // being dereferenced.
  if (factory != &gFactory) return 0;
  return gFactoryRefs.fetch_add(1) + 1;
}

uint32_t LarkspurClassFactory_Release(LarkspurClassFactory* factory) {
  if (factory != &gFactory) return 0;
  return Decrement(gFactoryRefs);
}

LarkspurResult LarkspurClassFactory_CreateInstance(LarkspurClassFactory* factory, void* outer,
                                                   const char* interfaceId, void** object) {
  if (!object) return LARKSPUR_E_POINTER;
  *object = nullptr;
  if (factory != &gFactory) return LARKSPUR_E_INVALIDARG;
  if (outer) return LARKSPUR_CLASS_E_NOAGGREGATION;
  if (interfaceId && !SameId(interfaceId, LARKSPUR_IID_BUTTON)) return LARKSPUR_E_NOINTERFACE;
  // The nothrow form gives null when the memory for the object cannot be had, which the next line
  // turns into a result code.
  auto* created = new (std::nothrow) LarkspurObject;
  if (!created) return LARKSPUR_E_OUTOFMEMORY;
  // Counted only once the object exists, so a failed creation does not hold the server loaded.
  gLiveObjects.fetch_add(1);
  *object = created;
  return LARKSPUR_S_OK;
}

LarkspurResult LarkspurClassFactory_LockServer(LarkspurClassFactory* factory, int lock) {
  if (factory != &gFactory) return LARKSPUR_E_INVALIDARG;
  // Locks add up: two locking calls need two unlocking ones.
  if (lock) {
    gLocks.fetch_add(1);
    return LARKSPUR_S_OK;
  }
  // An unlock without a lock is reported as an error, whereas a surplus factory release just
  // returns 0.
  if (gLocks.load() == 0) return LARKSPUR_E_UNEXPECTED;
  Decrement(gLocks);
  return LARKSPUR_S_OK;
}

uint32_t LarkspurObject_AddRef(LarkspurObject* object) {
  if (!object) return 0;
  return object->refs.fetch_add(1) + 1;
}

uint32_t LarkspurObject_Release(LarkspurObject* object) {
  if (!object) return 0;
  const uint32_t left = Decrement(object->refs);
  if (left == 0) {
    delete object;
    // Comes after the delete so that the live count does not drop while the Button's destructor is
    // still running code from this library.
    Decrement(gLiveObjects);
  }
  // Returns the local copy, as the object may no longer exist here.
  return left;
}

uint32_t LarkspurServer_LiveObjects(void) {
  return gLiveObjects.load();
}

}  // extern "C"
