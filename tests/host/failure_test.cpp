// Failure injection: every Host member, store operation, timer switch and report can be made to
// fail for one site, and so can the platform's allocations; failing notifications reach the
// caller with the form's own state in order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "larkspur/testing/failures.h"
#include "platform/objects.h"
#include "tests/host/form_rig.h"

namespace larkspur::host_test {
namespace {

using headless::FailurePlan;
using headless::MemoryPropertyBag;
using headless::Site;
using ::testing::ElementsAre;

TEST(Failures, EveryHostMemberCanBeMadeToFail) {
  FormRig rig;
  Site& s = rig.Add("S", 0, 0, 20, 10);
  Site& other = rig.Add("Other", 30, 0, 20, 10);
  MemoryPropertyBag outside;
  // Pairs the name a failure is armed under with a call that must reach it. A name such as
  // "ReadProperty:Face" narrows the failure to one key, while the plain name is not tied to a key.
  struct Row {
    const char* name;
    std::function<void()> call;
  };
  const std::vector<Row> rows = {
      {"ScaleWidth", [&] { s.ScaleWidth(); }},
      {"ScaleHeight", [&] { s.ScaleHeight(); }},
      {"ScaleX", [&] { s.ScaleX(1, vbHimetric, vbPixels); }},
      {"ScaleY", [&] { s.ScaleY(1, vbHimetric, vbPixels); }},
      {"hDC", [&] { s.hDC(); }},
      {"hWnd", [&] { s.hWnd(); }},
      {"Enabled", [&] { s.Enabled(); }},
      {"SetEnabled", [&] { s.SetEnabled(kFalse); }},
      {"MousePointer", [&] { s.MousePointer(); }},
      {"SetMousePointer", [&] { s.SetMousePointer(99); }},
      {"MouseIcon", [&] { s.MouseIcon(); }},
      {"SetMouseIcon", [&] { s.SetMouseIcon(MakeEmptyPicture()); }},
      {"RightToLeft", [&] { s.RightToLeft(); }},
      {"SetRightToLeft", [&] { s.SetRightToLeft(kTrue); }},
      {"AccessKeys", [&] { s.AccessKeys(); }},
      {"SetAccessKeys", [&] { s.SetAccessKeys(u"x"); }},
      {"AutoRedraw", [&] { s.AutoRedraw(); }},
      {"SetAutoRedraw", [&] { s.SetAutoRedraw(kTrue); }},
      {"BackStyle", [&] { s.BackStyle(); }},
      {"SetBackStyle", [&] { s.SetBackStyle(0); }},
      {"MaskColor", [&] { s.MaskColor(); }},
      {"SetMaskColor", [&] { s.SetMaskColor(1); }},
      {"MaskPicture", [&] { s.MaskPicture(); }},
      {"SetMaskPicture", [&] { s.SetMaskPicture(MakeEmptyPicture()); }},
      {"Image", [&] { s.Image(); }},
      {"AmbientDisplayName", [&] { s.AmbientDisplayName(); }},
      {"AmbientFont", [&] { s.AmbientFont(); }},
      {"AmbientDisplayAsDefault", [&] { s.AmbientDisplayAsDefault(); }},
      {"PropertyChanged", [&] { s.PropertyChanged("Caption"); }},
      {"PropertyChanged:Caption", [&] { s.PropertyChanged("Caption"); }},
      {"GetCursorPos", [&] { s.GetCursorPos(); }},
      {"WindowFromPoint", [&] { s.WindowFromPoint({}); }},
      {"SendKeys", [&] { s.SendKeys(u"{Tab}"); }},
      {"timerOver.SetEnabled", [&] { s.timerOver().SetEnabled(true); }},
      {"timerOver.Enabled", [&] { s.timerOver().Enabled(); }},
      {"timerFading.SetEnabled", [&] { s.timerFading().SetEnabled(true); }},
      {"timerFading.Interval", [&] { s.timerFading().Interval(); }},
      {"ReadProperty", [&] { s.Load(); }},
      {"ReadProperty:Face", [&] { s.Load(outside); }},
      {"WriteProperty", [&] { s.Save(outside); }},
      {"WriteProperty:Face", [&] { s.Save(); }},
  };
  FormRig::Probe(s).face = 0x123456;  // so that a save writes the key
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Taken afresh for each row, because the second call of a setter row succeeds and changes the
    // site. A snapshot from before the loop would no longer match after SetBackStyle(0), for
    // example.
    const headless::HostProperties before = s.Props();
    testing::Failures(s).Fail(row.name, 1);
    EXPECT_THROW(row.call(), HostError);
    EXPECT_EQ(testing::Failures(s).Raised(row.name), 1);
    // A refused setter leaves the value as it was.
    EXPECT_EQ(s.Props().enabled, before.enabled);
    EXPECT_EQ(s.Props().backStyle, before.backStyle);
    EXPECT_EQ(s.Props().accessKeys, before.accessKeys);
    EXPECT_NO_THROW(row.call()) << "armed for one call only";
    // The other site never fails.
    testing::Failures(other).Clear();
    EXPECT_NO_THROW(other.AmbientFont());
    // The accepted second calls may have started a timer or disabled the site, so these are put
    // back before the next row.
    s.timerOver().SetEnabled(false);
    s.timerFading().SetEnabled(false);
    s.SetEnabled(kTrue);
  }
  // Two rows report "Caption", and each calls twice: once refused, once accepted. Two entries
  // therefore mean that a refused report leaves no trace in the form's changes.
  EXPECT_THAT(rig.form.Changes(s), ElementsAre("Caption", "Caption"));
}

TEST(Failures, PlanCountsSkipsAndKeys) {
  FailurePlan plan;
  // The arguments after the name are how many times to fail and how many matching checks to let
  // pass first. With 2 and 1, the four Caption checks below pass, throw, throw and pass; the Font
  // check uses up neither number.
  plan.Fail("ReadProperty:Caption", 2, 1);
  EXPECT_NO_THROW(plan.Check("ReadProperty", "Caption"));  // skipped
  EXPECT_NO_THROW(plan.Check("ReadProperty", "Font"));     // another key
  EXPECT_THROW(plan.Check("ReadProperty", "Caption"), HostError);
  EXPECT_THROW(plan.Check("ReadProperty", "Caption"), HostError);
  EXPECT_NO_THROW(plan.Check("ReadProperty", "Caption"));
  EXPECT_EQ(plan.Raised("ReadProperty:Caption"), 2);
  // Without a count the failure stays armed until it is cleared by name.
  plan.Fail("AmbientFont");  // always
  for (int i = 0; i < 3; ++i) EXPECT_THROW(plan.Check("AmbientFont"), HostError);
  plan.Clear("AmbientFont");
  EXPECT_NO_THROW(plan.Check("AmbientFont"));
}

TEST(Failures, FailingNotificationsLeaveTheFormInOrder) {
  FormRig rig;
  Site& a = rig.Add("A", 0, 0, 40, 20);
  Site& b = rig.Add("B", 50, 0, 40, 20);
  ProbeControl& pa = FormRig::Probe(a);
  // The hook runs inside the probe's notifications, so what it throws travels through the form to
  // the caller of Press or KeyDown.
  pa.hook = [&](const std::string& n) {
    if (n == "MouseDown") throw HostError("refused");
    if (n == "KeyDown") {
      a.SendKeys(u"{Tab}");
      throw HostError("refused");
    }
  };
  rig.form.MovePointer(10, 10);
  EXPECT_THROW(rig.form.Press(), HostError);
  // The press holds the mouse even though its handler threw, so the matching Release is still
  // needed to drop the capture and the held button.
  EXPECT_EQ(rig.form.Capture(), &a);
  EXPECT_NO_THROW(rig.form.Release());
  EXPECT_EQ(rig.form.Capture(), nullptr);
  EXPECT_EQ(rig.form.HeldButtons(), 0);

  // The keystroke queued before the failure is performed after the next notification returns.
  EXPECT_THROW(rig.form.KeyDown(40), HostError);
  // The exception left KeyDown before the queued "{Tab}" was performed, so A still has the focus.
  // The KeyUp below goes to A, returns normally, and only then does the focus move to B.
  EXPECT_EQ(rig.form.Focus(), &a);
  rig.form.KeyUp(40);
  EXPECT_EQ(rig.form.Focus(), &b);

  // An initialisation that the host's ambient properties refuse fails towards the caller.
  Site& c = rig.form.AddControl<ProbeControl>("C", 0, 40, 10, 10);
  // The site is added directly on the form because rig.Add would call InitNew at once, before this
  // hook and the failure are in place.
  FormRig::Probe(c).hook = [&](const std::string& n) {
    if (n == "InitProperties") c.AmbientFont();
  };
  testing::Failures(c).Fail("AmbientFont");
  EXPECT_THROW(c.InitNew(), HostError);
}

TEST(Failures, PlatformAllocationsCanFail) {
  FormRig rig;
  // Armed before the site exists, so its first drawing surface cannot be made. The calls below
  // report that through empty or false results instead of throwing.
  platform::FailCreations(gdi::ObjType::Bitmap);
  Site& s = rig.form.AddControl<ProbeControl>("S", 0, 0, 20, 10);
  EXPECT_FALSE(s.hDC());
  EXPECT_FALSE(s.Pixels());
  EXPECT_FALSE(s.WritePng("unused.png"));
  s.InitNew();
  s.Show();  // the probe's drawing fails by its results; nothing throws
  // Both points lie inside S, at (0, 0) and (5, 5) in a form 200 pixels wide. Equal colours show
  // that the failed drawing left no mark between them.
  EXPECT_EQ(rig.form.Compose()[0], rig.form.Compose()[5 * 200 + 5]);

  // Nothing disarms the bitmap failure before this, so it covers a limited number of creations.
  // The missing surface is replaced when the size changes.
  s.Resize(30, 10);  // a new surface, allocated normally
  ASSERT_TRUE(s.Pixels());
  s.SetAutoRedraw(kTrue);
  platform::FailCreations(gdi::ObjType::Bitmap);
  // Image reports a failed bitmap by throwing, unlike hDC and Pixels, which return something
  // empty.
  EXPECT_THROW(s.Image(), HostError);
  // Armed before the resize, so that the DC of the new surface is the one that fails.
  platform::FailCreations(gdi::ObjType::DC);
  s.Resize(40, 10);
  EXPECT_FALSE(s.hDC());
  // The setting belongs to the platform and not to this form, so it is reset here to keep an armed
  // failure from reaching a later test.
  platform::FailCreations(gdi::ObjType::Null);
}

}  // namespace
}  // namespace larkspur::host_test
