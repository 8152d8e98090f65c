// The lifecycle: new-instance values, the stops of InitProperties, paint, show, hide, ambient
// change, terminate and the two lifecycle methods.
#include <gtest/gtest.h>

#include "larkspur/button.h"
#include "platform/objects.h"
#include "tests/support/button_probe.h"
#include "tests/support/fake_host.h"

namespace larkspur {
namespace {

using namespace std::string_literals;

// Drives a Button through its lifecycle against a fake host and watches both sides: the host's
// counters, event log and pixels, and the button's own fields through the probe. The surface
// starts filled with kFill, so a pixel of another colour means that something was drawn. Several
// tests run InitProperties first and then reset the surface and counters, because initialising
// already repaints once. A name put into host.failing makes that host call throw, which shows how
// far a sequence got before it stopped.
constexpr COLORREF kFill = 0x123456;

// The desktop colour scheme is shared by the whole process, so TearDown puts it back even after a
// test that stopped at a failed assertion.
class Lifecycle : public ::testing::Test {
 protected:
  // The host already has this size; the call is here to fill the surface with the known colour.
  Lifecycle() { host.Resize(60, 24, kFill); }
  void TearDown() override { platform::ResetSystemColors(); }

  // Whether the host surface still holds only what it held before any repaint.
  bool Untouched() {
    // The top byte is masked off before comparing, as it is not part of the colour.
    const platform::Bitmap* s = host.Surface();
    for (uint32_t p : s->Pixels())
      if ((p & 0xFFFFFF) != kFill) return false;
    return true;
  }
  // Whether a repaint got as far as drawing: it asks for the host surface only then.
  bool Painted() { return host.surfaceRequests > 0 && !Untouched(); }
  // Only the surface and these two counters start again. The mask updates, reported changes and
  // events keep what earlier calls added, so a test that counts those must include what
  // InitProperties did.
  void FreshSurface() {
    host.Resize(60, 24, kFill);
    host.redraws = 0;
    host.surfaceRequests = 0;
  }

  // The order of these members matters: the button is built on the host and the probe on the
  // button, and destruction runs the other way.
  testing::FakeHost host{60, 24};
  Button button{host};
  ButtonProbe probe{button};
};

TEST_F(Lifecycle, NewInstanceTakesItsValues) {
  host.displayName = u"Command7";
  const FontRef ambient = host.ambientFont;
  button.InitProperties();

  // Widening to 64 bits lets one table hold every kind of number. An unsigned colour such as
  // 0x8000000F stays positive, while a Boolean property that is true reads as -1.
  struct Row {
    const char* name;
    int64_t actual, expected;
  } rows[] = {
      {"BackColor", button.get_BackColor(), 0x8000000F},
      {"ForeColor", button.get_ForeColor(), 0x80000014},
      {"Appearance", button.get_Appearance(), 0},
      {"BeTransparent", button.get_BeTransparent(), -1},
      {"BeTransparentColor", button.get_BeTransparentColor(), 0xFF00FF},
      {"MaskColor", button.get_MaskColor(), 0xFFFF00},
      {"BackOver", button.get_BackOver(), 0x8000000F},
      {"BorderColor", button.get_BorderColor(), 0x80000014},
      {"BorderColorDark", button.get_BorderColorDark(), 0x80000015},
      {"BorderColorMedium", button.get_BorderColorMedium(), 0x80000010},
      {"BorderColorLight", button.get_BorderColorLight(), 0x80000016},
      {"BorderDrawEvent", button.get_BorderDrawEvent(), 0},
      {"BorderWidth", button.get_BorderWidth(), 1},
      {"CaptionAlign", button.get_CaptionAlign(), 4},
      {"CaptionEffect", button.get_CaptionEffect(), 0},
      {"CaptionEffectEvent", button.get_CaptionEffectEvent(), 0},
      {"CaptionOffsetX", button.get_CaptionOffsetX(), 0},
      {"CaptionOffsetY", button.get_CaptionOffsetY(), 0},
      {"CaptionPosition", button.get_CaptionPosition(), 0},
      {"CornerRounded", button.get_CornerRounded(), 0},
      {"DropDepth", button.get_DropDepth(), 1},
      {"DropEvent", button.get_DropEvent(), 3},
      {"DropMode", button.get_DropMode(), 0},
      {"FadeColorEnd", button.get_FadeColorEnd(), 0xFFFFFF},
      {"FadeColorStart", button.get_FadeColorStart(), 0x80000012},
      {"FadeCycle", button.get_FadeCycle(), 0},
      {"FadeEvent", button.get_FadeEvent(), 0},
      {"FadeStep", button.get_FadeStep(), 10},
      {"ForeHighlight", button.get_ForeHighlight(), 0xC66938},
      {"ForeHighlightEvent", button.get_ForeHighlightEvent(), 6},
      {"ForeDisable", button.get_ForeDisable(), 0x80000011},
      {"ShowFocus", button.get_ShowFocus(), 0},
      {"PicturePosition", button.get_PicturePosition(), 3},
      {"PictureOffsetX", button.get_PictureOffsetX(), 0},
      {"PictureOffsetY", button.get_PictureOffsetY(), 0},
      {"ToggleMode", button.get_ToggleMode(), 0},
      {"ToggleValue", button.get_ToggleValue(), 0},
      {"AutoColor", button.get_AutoColor(), 0},
  };
  for (const Row& row : rows) EXPECT_EQ(row.actual, row.expected) << row.name;

  EXPECT_EQ(button.get_Caption(), u"Command7");
  EXPECT_EQ(button.get_Font(), ambient);  // the host's reference, not a copy
  // Five empty pictures: objects without an image, each its own.
  const PictureRef pictures[] = {button.get_Picture(), button.get_PictureDisabled(),
                                 button.get_PictureDown(), button.get_PictureFocus(),
                                 button.get_PictureOver()};
  for (const PictureRef& p : pictures) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Type(), PICTYPE_NONE);
  }
  EXPECT_NE(pictures[0], pictures[1]);

  // Written straight into storage: nothing is reported.
  EXPECT_TRUE(host.changes.empty());
}

TEST_F(Lifecycle, NewInstanceLeavesTheHostHeldPropertiesAndTheCaptionAlone) {
  host.enabled = kFalse;
  host.mousePointer = 11;
  host.rightToLeft = kTrue;
  // A distinct object lets the check below tell by identity that the host's icon was not replaced.
  const PictureRef icon = MakeEmptyPicture();
  host.mouseIcon = icon;
  host.accessKeys = u"z";
  // The text holds both a marker and a NUL, so either kind of processing would show: a cut would
  // leave "&Go", and a scan would replace the key "z" with "G".
  host.displayName = u"&Go\0on"s;
  button.InitProperties();
  EXPECT_EQ(host.enabled, kFalse);
  EXPECT_EQ(host.mousePointer, 11);
  EXPECT_EQ(host.rightToLeft, kTrue);
  EXPECT_EQ(host.mouseIcon, icon);
  // Neither cut at the NUL nor scanned for an access key.
  EXPECT_EQ(button.get_Caption(), u"&Go\0on"s);
  EXPECT_EQ(host.accessKeys, u"z");
}

TEST_F(Lifecycle, NewInstanceIsTransparentAndPaintedOnceBeforeAnyPaint) {
  // Colour 15 is the one the default BackColor 0x8000000F refers to, so fixing it here fixes the
  // value the cache must hold below.
  platform::SetSystemColor(15, RGB(212, 208, 200));
  button.InitProperties();
  EXPECT_EQ(host.redraws, 1);
  EXPECT_TRUE(Painted());
  EXPECT_EQ(host.autoRedraw, kTrue);
  EXPECT_EQ(host.backStyle, 0);
  EXPECT_EQ(host.maskColor, 0xFF00FFu);
  EXPECT_EQ(host.maskUpdates, 1);
  // The colour cache is ready for that first repaint.
  EXPECT_EQ(probe.RgbBack(), RGB(212, 208, 200));
  EXPECT_EQ(probe.RgbTransparent(), 0xFF00FFu);
  EXPECT_EQ(probe.ButtonWidth(), 60);
}

// The two colours are set before the font is asked for, so they already have their defaults. The
// fields that follow keep the zero, null or false they were constructed with, which leaves a
// half-initialised button after the exception.
TEST_F(Lifecycle, FailingAmbientFontStopsAfterTheFirstStep) {
  host.failing.insert("AmbientFont");
  EXPECT_THROW(button.InitProperties(), HostError);
  EXPECT_EQ(probe.BackColor(), 0x8000000Fu);
  EXPECT_EQ(probe.ForeColor(), 0x80000014u);
  EXPECT_EQ(probe.Font(), nullptr);
  EXPECT_EQ(probe.MaskColor(), 0u);
  EXPECT_EQ(probe.Picture(), nullptr);
  EXPECT_EQ(probe.FadeStep(), 0);
  EXPECT_EQ(probe.BeTransparent(), kFalse);
  // Neither UpdateColors nor ApplyTransparency ran.
  EXPECT_EQ(probe.RgbBack(), 0u);
  EXPECT_EQ(host.redraws, 0);
  EXPECT_EQ(host.autoRedraw, kFalse);
}

TEST_F(Lifecycle, FailingAmbientDisplayNameStopsBeforeTheCaption) {
  host.failing.insert("AmbientDisplayName");
  // Set by hand so that a later step which clears the flag would be noticed.
  probe.IsPressed() = kTrue;
  EXPECT_THROW(button.InitProperties(), HostError);
  // The font, the pictures and the fade values come before the display name in the sequence, and
  // the transparency values after it.
  EXPECT_EQ(probe.Font(), host.ambientFont);
  EXPECT_NE(probe.PictureOver(), nullptr);
  EXPECT_EQ(probe.PicturePosition(), 3);
  EXPECT_EQ(probe.FadeStep(), 10);
  EXPECT_EQ(probe.Caption(), u"");
  EXPECT_EQ(probe.BeTransparentColor(), 0u);
  EXPECT_EQ(probe.BeTransparent(), kFalse);
  EXPECT_EQ(probe.IsPressed(), kTrue);  // step 13 never ran
  EXPECT_EQ(probe.RgbBack(), 0u);
  EXPECT_EQ(host.redraws, 0);
  EXPECT_EQ(host.backStyle, 1);
}

TEST_F(Lifecycle, HideStopsPaintingAndShowPaintsAtOnce) {
  button.InitProperties();
  FreshSurface();
  button.OnHide();
  EXPECT_EQ(host.redraws, 0);  // no repaint of its own
  // Three separate routes to a repaint, and each must stop at the hidden state before it asks the
  // host for a surface.
  button.OnPaint();
  button.Refresh();
  button.OnResize();
  EXPECT_EQ(host.surfaceRequests, 0);
  EXPECT_TRUE(Untouched());
  EXPECT_EQ(host.maskUpdates, 1);  // the mask is not refreshed while hidden either
  button.OnShow();
  EXPECT_EQ(probe.IsHidden(), kFalse);
  EXPECT_TRUE(Painted());
  // The first update came from InitProperties and the second from this show; the three calls made
  // while hidden added none.
  EXPECT_EQ(host.maskUpdates, 2);
}

TEST_F(Lifecycle, EveryRepaintNotificationRepaints) {
  button.InitProperties();
  // Lambdas without captures convert to plain function pointers, so each row can carry its own
  // call.
  struct Row {
    const char* name;
    void (*notify)(Button&);
  } rows[] = {
      {"paint", [](Button& b) { b.OnPaint(); }},
      {"resize", [](Button& b) { b.OnResize(); }},
      {"ambient", [](Button& b) { b.OnAmbientChanged("BackColor"); }},
      {"Refresh", [](Button& b) { b.Refresh(); }},
      {"show", [](Button& b) { b.OnShow(); }},
  };
  for (const Row& row : rows) {
    // Starting afresh for each row keeps the drawing of one notification from passing as the
    // result of the next.
    FreshSurface();
    row.notify(button);
    EXPECT_EQ(host.redraws, 1) << row.name;
    EXPECT_TRUE(Painted()) << row.name;
  }
}

TEST_F(Lifecycle, ResizeRepaintsAtTheNewSize) {
  button.InitProperties();
  // This changes the host alone; the button learns of the new size in OnResize.
  host.Resize(90, 30, kFill);
  button.OnResize();
  EXPECT_EQ(probe.ButtonWidth(), 90);
  EXPECT_EQ(probe.ButtonHeight(), 30);
  // This pixel lies outside the old 60 by 24 area, so it changes only if the repaint covers the
  // new size.
  EXPECT_NE(host.Pixel(89, 29), kFill);
}

TEST_F(Lifecycle, AmbientChangeReReadsNothing) {
  host.displayName = u"Command1";
  button.InitProperties();
  const FontRef original = probe.Font();
  host.displayName = u"Renamed";
  // Both ambient values change before the notifications are sent, so reading either of them again
  // would be visible.
  host.ambientFont = MakeFont(u"Other", 20);
  button.OnAmbientChanged("Font");
  button.OnAmbientChanged("DisplayName");
  EXPECT_EQ(probe.Font(), original);
  EXPECT_EQ(probe.Caption(), u"Command1");
}

TEST_F(Lifecycle, TerminateStopsTheFadeTimerThenTheHoverTimer) {
  button.InitProperties();
  host.fading.enabled = true;
  host.over.enabled = true;
  // The log is emptied so that the comparison below sees just what OnTerminate does, including the
  // order of the two timers.
  host.events.clear();
  button.OnTerminate();
  EXPECT_FALSE(host.fading.enabled);
  EXPECT_FALSE(host.over.enabled);
  EXPECT_EQ(host.events, (std::vector<std::string>{"timerFading.off", "timerOver.off"}));
}

TEST_F(Lifecycle, TerminateFailureReachesTheHostAndLeavesTheHoverTimer) {
  host.fading.enabled = true;
  host.over.enabled = true;
  host.failing.insert("timerFading.SetEnabled");
  // The fade timer is switched off first, so its failure leaves the function before the hover
  // timer is touched. A caller that catches the error must expect that timer to be still running.
  EXPECT_THROW(button.OnTerminate(), HostError);
  EXPECT_TRUE(host.over.enabled);
}

TEST_F(Lifecycle, ShowAboutBoxReturnsAnEmptyVariantAndDoesNothing) {
  button.InitProperties();
  FreshSurface();
  // The result is the Empty alternative itself, which differs from a null object or a zero.
  EXPECT_TRUE(std::holds_alternative<Empty>(button.ShowAboutBox()));
  EXPECT_EQ(host.redraws, 0);
  EXPECT_TRUE(Untouched());
  EXPECT_TRUE(host.changes.empty());
}

}  // namespace
}  // namespace larkspur
