// The property accessors: what each setter stores, reports and repaints, the Appearance presets,
// the host-held properties and the failure rules.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "larkspur/button.h"
#include "larkspur/headless/property_bag.h"
#include "platform/objects.h"
#include "tests/control/properties.h"
#include "tests/support/button_probe.h"
#include "tests/support/fake_host.h"

namespace larkspur {
namespace {

using namespace std::string_literals;
using Reports = std::vector<std::string>;
using Prepare = std::function<void(ButtonProbe&, testing::FakeHost&)>;

// A new instance on a 120-pixel surface, painted once, with quiet logs.
class Accessors : public ::testing::Test {
 protected:
  Accessors() {
    // Besides setting the defaults this measures the surface, and that width is what later bounds
    // CornerRounded to 120.
    button.InitProperties();
    Quiet();
  }
  // The system colour scheme is shared by the whole process, so a test that replaces an entry must
  // not pass it on to the next one. TearDown also runs after a failed assertion.
  void TearDown() override { platform::ResetSystemColors(); }
  // Forgets the reports and repaints so far, so that a test counts only what its own calls cause.
  // Values held by the host, such as enabled or mouseIcon, stay as they are.
  void Quiet() {
    host.changes.clear();
    host.redraws = 0;
  }

  // The order of these members matters: the button refers to the host and the probe to the button,
  // so each has to be built after, and destroyed before, the one it refers to.
  testing::FakeHost host{120, 32};
  Button button{host};
  ButtonProbe probe{button};
};

// One setter call: the value in, what the getter then reads, what is reported, how many
// repaints follow (ApplyTransparency repaints on its own when the button is transparent).
struct SetterRow {
  const char* name;
  std::function<void(Button&)> set;
  std::function<int64_t(Button&)> get;
  // Wide enough for unsigned colours and negative numbers alike: 0x80000012 stays positive, while
  // a true Boolean reads as -1.
  int64_t stored;
  Reports reports;
  int redraws;
  // Optional. Runs after InitProperties and before the logs are cleared, so whatever it causes is
  // not counted against the setter.
  Prepare prepare;
};

// The setter and getter are template arguments, so the lambdas call them without capturing them,
// and only the input value is stored in the row. T is named explicitly because a literal such as
// 12 would otherwise be deduced as int, whatever the setter takes.
template <auto Put, auto Get, typename T>
SetterRow Row(const char* name, T in, int64_t stored, Reports reports, int redraws,
              Prepare prepare = nullptr) {
  return {name,
          [in](Button& b) { (b.*Put)(in); },
          [](Button& b) { return int64_t((b.*Get)()); },
          stored,
          std::move(reports),
          redraws,
          std::move(prepare)};
}

// Expands to the first three template arguments of Row: setter, getter and value type. The cast
// picks one overload, which the Boolean properties need because they have a bool setter beside the
// 16-bit one.
#define SETTER(Name, Type) \
  static_cast<void (Button::*)(Type)>(&Button::put_##Name), &Button::get_##Name, Type

// These preparations write the state directly instead of calling the setters under test. Enabled
// is changed in the host because the button keeps no copy of it.
const Prepare kOpaque = [](ButtonProbe& p, testing::FakeHost&) { p.BeTransparent() = kFalse; };
const Prepare kDisabled = [](ButtonProbe&, testing::FakeHost& h) { h.enabled = kFalse; };
// Event 0 means the effect is always in force, so changing one of its details shows at once and
// has to repaint. With the default event the same change waits for the next time the effect is
// drawn.
const Prepare kDropAlways = [](ButtonProbe& p, testing::FakeHost&) { p.DropEvent() = 0; };
const Prepare kHighlightAlways = [](ButtonProbe& p, testing::FakeHost&) {
  p.ForeHighlightEvent() = 0;
};
const Prepare kToggleMode = [](ButtonProbe& p, testing::FakeHost&) { p.ToggleMode() = kTrue; };

TEST_F(Accessors, EverySetterStoresReportsAndRepaintsAsItsRowSays) {
  // Three properties are limited: BorderWidth to 0 to 10, CornerRounded to 0 up to the painted
  // width of 120, and FadeStep to at least 1. Others keep odd values, such as 77 for
  // BorderDrawEvent. For the event properties the new value decides about the repaint: DropEvent
  // set to 0 repaints once, while going from 0 to 4 does not repaint.
  const SetterRow rows[] = {
      Row<SETTER(BackColor, OLE_COLOR)>("BackColor", 0x123456, 0x123456, {"BackColor", "BackOver"},
                                        1),
      Row<SETTER(ForeColor, OLE_COLOR)>("ForeColor", 0x80000012, 0x80000012, {"ForeColor"}, 1),
      Row<SETTER(Enabled, Bool16)>("Enabled", kFalse, 0, {"Enabled"}, 1),
      Row<SETTER(Appearance, int32_t)>("Appearance 12", 12, 12, {"Appearance"}, 2),
      Row<SETTER(Appearance, int32_t)>("Appearance -1 opaque", -1, -1, {"Appearance"}, 1, kOpaque),
      Row<SETTER(BeTransparent, Bool16)>("BeTransparent off", kFalse, 0, {"BeTransparent"}, 0),
      Row<SETTER(BeTransparent, Bool16)>("BeTransparent on", kTrue, -1, {"BeTransparent"}, 1,
                                         kOpaque),
      Row<SETTER(BeTransparentColor, OLE_COLOR)>("BeTransparentColor", 0x00FF00, 0x00FF00,
                                                 {"BeTransparentColor"}, 1),
      Row<SETTER(BeTransparentColor, OLE_COLOR)>("BeTransparentColor opaque", 0x00FF00, 0x00FF00,
                                                 {"BeTransparentColor"}, 0, kOpaque),
      Row<SETTER(MaskColor, OLE_COLOR)>("MaskColor", 0x010203, 0x010203, {"MaskColor"}, 1),
      Row<SETTER(MousePointer, int16_t)>("MousePointer", 5, 5, {"MousePointer"}, 0),
      Row<SETTER(RightToLeft, Bool16)>("RightToLeft", kTrue, -1, {"RightToLeft"}, 1),
      Row<SETTER(BackOver, OLE_COLOR)>("BackOver", 0x0A0B0C, 0x0A0B0C, {"BackOver"}, 0),
      Row<SETTER(BorderColor, OLE_COLOR)>("BorderColor", 0x1, 0x1, {"BorderColor"}, 1),
      Row<SETTER(BorderColorDark, OLE_COLOR)>("BorderColorDark", 0x2, 0x2, {"BorderColorDark"}, 1),
      Row<SETTER(BorderColorMedium, OLE_COLOR)>("BorderColorMedium", 0x3, 0x3,
                                                {"BorderColorMedium"}, 1),
      Row<SETTER(BorderColorLight, OLE_COLOR)>("BorderColorLight", 0x4, 0x4, {"BorderColorLight"},
                                               1),
      Row<SETTER(BorderDrawEvent, int32_t)>("BorderDrawEvent", 77, 77, {"BorderDrawEvent"}, 1),
      Row<SETTER(BorderWidth, int16_t)>("BorderWidth -3", -3, 0, {"BorderWidth"}, 1),
      Row<SETTER(BorderWidth, int16_t)>("BorderWidth 11", 11, 10, {"BorderWidth"}, 1),
      Row<SETTER(BorderWidth, int16_t)>("BorderWidth 10", 10, 10, {"BorderWidth"}, 1),
      Row<SETTER(BorderWidth, int16_t)>("BorderWidth 0", 0, 0, {"BorderWidth"}, 1),
      Row<SETTER(CaptionAlign, int32_t)>("CaptionAlign", 8, 8, {"CaptionAlign"}, 1),
      Row<SETTER(CaptionEffect, int32_t)>("CaptionEffect", -9, -9, {"CaptionEffect"}, 1),
      Row<SETTER(CaptionEffectEvent, int32_t)>("CaptionEffectEvent", 5, 5, {"CaptionEffectEvent"},
                                               1),
      Row<SETTER(CaptionOffsetX, int16_t)>("CaptionOffsetX", -4, -4, {"CaptionOffsetX"}, 1),
      Row<SETTER(CaptionOffsetY, int16_t)>("CaptionOffsetY", 7, 7, {"CaptionOffsetY"}, 1),
      Row<SETTER(CaptionPosition, int32_t)>("CaptionPosition", 4, 4, {"CaptionPosition"}, 1),
      Row<SETTER(CornerRounded, int16_t)>("CornerRounded 500", 500, 120, {"CornerRounded"}, 1),
      Row<SETTER(CornerRounded, int16_t)>("CornerRounded -1", -1, 0, {"CornerRounded"}, 1),
      Row<SETTER(CornerRounded, int16_t)>("CornerRounded 15", 15, 15, {"CornerRounded"}, 1),
      Row<SETTER(DropDepth, int16_t)>("DropDepth on click", 3, 3, {"DropDepth"}, 0),
      Row<SETTER(DropDepth, int16_t)>("DropDepth always", 3, 3, {"DropDepth"}, 1, kDropAlways),
      Row<SETTER(DropEvent, int32_t)>("DropEvent 0", 0, 0, {"DropEvent"}, 1),
      Row<SETTER(DropEvent, int32_t)>("DropEvent 4 from 0", 4, 4, {"DropEvent"}, 0, kDropAlways),
      Row<SETTER(DropMode, int32_t)>("DropMode on click", 2, 2, {"DropMode"}, 0),
      Row<SETTER(DropMode, int32_t)>("DropMode always", 2, 2, {"DropMode"}, 1, kDropAlways),
      Row<SETTER(FadeColorEnd, OLE_COLOR)>("FadeColorEnd", 0x5, 0x5, {"FadeColorEnd"}, 0),
      Row<SETTER(FadeColorStart, OLE_COLOR)>("FadeColorStart", 0x6, 0x6, {"FadeColorStart"}, 0),
      Row<SETTER(FadeCycle, int16_t)>("FadeCycle", -1, -1, {"FadeCycle"}, 0),
      Row<SETTER(FadeEvent, int32_t)>("FadeEvent", 3, 3, {"FadeEvent"}, 0),
      Row<SETTER(FadeStep, int16_t)>("FadeStep 0", 0, 1, {"FadeStep"}, 0),
      Row<SETTER(FadeStep, int16_t)>("FadeStep -5", -5, 1, {"FadeStep"}, 0),
      Row<SETTER(FadeStep, int16_t)>("FadeStep 1", 1, 1, {"FadeStep"}, 0),
      Row<SETTER(FadeStep, int16_t)>("FadeStep 300", 300, 300, {"FadeStep"}, 0),
      Row<SETTER(ForeHighlight, OLE_COLOR)>("ForeHighlight", 0x7, 0x7, {"ForeHighlight"}, 0),
      Row<SETTER(ForeHighlight, OLE_COLOR)>("ForeHighlight always", 0x7, 0x7, {"ForeHighlight"}, 1,
                                            kHighlightAlways),
      Row<SETTER(ForeHighlightEvent, int32_t)>("ForeHighlightEvent 0", 0, 0, {"ForeHighlightEvent"},
                                               1),
      Row<SETTER(ForeHighlightEvent, int32_t)>("ForeHighlightEvent 1 from 0", 1, 1,
                                               {"ForeHighlightEvent"}, 0, kHighlightAlways),
      Row<SETTER(ForeDisable, OLE_COLOR)>("ForeDisable enabled", 0x8, 0x8, {"ForeDisable"}, 0),
      Row<SETTER(ForeDisable, OLE_COLOR)>("ForeDisable disabled", 0x8, 0x8, {"ForeDisable"}, 1,
                                          kDisabled),
      Row<SETTER(ShowFocus, Bool16)>("ShowFocus", kTrue, -1, {"ShowFocus"}, 1),
      Row<SETTER(PicturePosition, int32_t)>("PicturePosition", 9, 9, {"PicturePosition"}, 1),
      Row<SETTER(PictureOffsetX, int16_t)>("PictureOffsetX", -2, -2, {"PictureOffsetX"}, 1),
      Row<SETTER(PictureOffsetY, int16_t)>("PictureOffsetY", 2, 2, {"PictureOffsetY"}, 1),
      Row<SETTER(ToggleMode, Bool16)>("ToggleMode", kTrue, -1, {"ToggleMode"}, 0),
      Row<SETTER(ToggleValue, Bool16)>("ToggleValue", kTrue, -1, {"ToggleValue"}, 0),
      Row<SETTER(ToggleValue, Bool16)>("ToggleValue in toggle mode", kTrue, -1, {"ToggleValue"}, 1,
                                       kToggleMode),
      Row<SETTER(AutoColor, Bool16)>("AutoColor", kTrue, -1, {"AutoColor"}, 1),
  };
  for (const SetterRow& row : rows) {
    // Each row gets its own host and button, so a value stored by one row cannot change the
    // repaint count of another. The fixture's own pair is not used here.
    testing::FakeHost h(120, 32);
    Button b(h);
    ButtonProbe p{b};
    b.InitProperties();
    if (row.prepare) row.prepare(p, h);
    h.changes.clear();
    h.redraws = 0;
    row.set(b);
    EXPECT_EQ(row.get(b), row.stored) << row.name;
    EXPECT_EQ(h.changes, row.reports) << row.name;
    EXPECT_EQ(h.redraws, row.redraws) << row.name;
  }
}

#undef SETTER

TEST_F(Accessors, BackColorAlsoSetsBackOver) {
  // One assignment has to reach the stored hover colour and its translated copy as well, otherwise
  // the button would keep its old colour under the pointer.
  button.put_BackColor(0x00C0FF);
  EXPECT_EQ(button.get_BackOver(), 0x00C0FFu);
  EXPECT_EQ(probe.RgbBackOver(), 0x00C0FFu);
}

// Every colour setter refreshes the cache at once, with or without a repaint.
TEST_F(Accessors, ColourSettersRecomputeTheCache) {
  // Pairs a setter with the cached colour it has to refresh. The cache is reached through a plain
  // function pointer, which a lambda without captures converts to.
  struct Row {
    const char* name;
    void (Button::*put)(OLE_COLOR);
    COLORREF& (*cache)(ButtonProbe&);
  } rows[] = {
      {"BackColor", &Button::put_BackColor,
       [](ButtonProbe& p) -> COLORREF& { return p.RgbBack(); }},
      {"MaskColor", &Button::put_MaskColor,
       [](ButtonProbe& p) -> COLORREF& { return p.RgbMask(); }},
      {"BackOver", &Button::put_BackOver,
       [](ButtonProbe& p) -> COLORREF& { return p.RgbBackOver(); }},
      {"BorderColor", &Button::put_BorderColor,
       [](ButtonProbe& p) -> COLORREF& { return p.RgbBorder(); }},
      {"BorderColorDark", &Button::put_BorderColorDark,
       [](ButtonProbe& p) -> COLORREF& { return p.RgbBorderDark(); }},
      {"BorderColorMedium", &Button::put_BorderColorMedium,
       [](ButtonProbe& p) -> COLORREF& { return p.RgbBorderMedium(); }},
      {"BorderColorLight", &Button::put_BorderColorLight,
       [](ButtonProbe& p) -> COLORREF& { return p.RgbBorderLight(); }},
      {"FadeColorEnd", &Button::put_FadeColorEnd,
       [](ButtonProbe& p) -> COLORREF& { return p.RgbFadeEnd(); }},
      {"FadeColorStart", &Button::put_FadeColorStart,
       [](ButtonProbe& p) -> COLORREF& { return p.RgbFadeStart(); }},
      {"ForeHighlight", &Button::put_ForeHighlight,
       [](ButtonProbe& p) -> COLORREF& { return p.RgbForeHighlight(); }},
      {"ForeDisable", &Button::put_ForeDisable,
       [](ButtonProbe& p) -> COLORREF& { return p.RgbForeDisable(); }},
      {"BeTransparentColor", &Button::put_BeTransparentColor,
       [](ButtonProbe& p) -> COLORREF& { return p.RgbTransparent(); }},
  };
  // 0x80000003 refers to entry 3 of the scheme, so a cache holding RGB(9, 8, 7) proves that the
  // value was translated and not just copied. The border rows also need AutoColor to be off, as it
  // is in a new button, because otherwise their cache would be derived from the back colour.
  platform::SetSystemColor(3, RGB(9, 8, 7));
  for (const Row& row : rows) {
    (button.*row.put)(0x80000003);
    EXPECT_EQ(row.cache(probe), RGB(9, 8, 7)) << row.name;
    EXPECT_EQ(probe.ForeColor(), 0x80000014u) << row.name;  // never translated
  }
}

TEST_F(Accessors, AutoColorAndItsBorderSettersDeriveTheSameColours) {
  // Black makes the derived colour easy to follow: the border is the back colour with 63 added to
  // each channel, and 0 + 63 is 0x3F, which gives 0x3F3F3F.
  button.put_BackColor(0x000000);
  button.put_AutoColor(kTrue);
  EXPECT_EQ(probe.RgbBorder(), 0x3F3F3Fu);
  button.put_BorderColor(0x123456);  // kept, but the cache still derives
  EXPECT_EQ(button.get_BorderColor(), 0x123456u);
  EXPECT_EQ(probe.RgbBorder(), 0x3F3F3Fu);
  // Turning AutoColor off recomputes the cache from the stored border colour, so the value
  // assigned while it was on takes effect now.
  button.put_AutoColor(kFalse);
  EXPECT_EQ(probe.RgbBorder(), 0x123456u);
}

TEST_F(Accessors, CaptionIsCutAtNulAndItsAccessKeyRegistered) {
  // The s suffix keeps the characters behind the NUL in the string, where a plain literal would
  // end at it. The ampersand lies in the part cut off, so no access key may be registered for it.
  button.put_Caption(u"OK\0&more"s);
  EXPECT_EQ(button.get_Caption(), u"OK");
  EXPECT_EQ(host.accessKeys, u"");
  EXPECT_EQ(host.changes, Reports{"Caption"});
  EXPECT_EQ(host.redraws, 1);

  button.put_Caption(u"&Open");
  EXPECT_EQ(host.accessKeys, u"O");
  // A caption without a marked letter has to clear the key of the previous caption, or the old
  // letter would go on triggering the button.
  button.put_Caption(u"Plain");
  EXPECT_EQ(host.accessKeys, u"");
  // A doubled ampersand stands for the character itself and marks nothing, so the key comes from
  // the single one in front of Exit.
  button.put_Caption(u"Save && &Exit");
  EXPECT_EQ(host.accessKeys, u"E");
  button.put_Caption(u"\0lead"s);
  EXPECT_EQ(button.get_Caption(), u"");
}

TEST_F(Accessors, ByReferenceSettersStoreTheObjectItself) {
  // PictureDisabled has two rows because it repaints only while the button is disabled. The
  // pictures for the down, focus and over states do not repaint in the state tested here.
  struct Row {
    const char* name;
    void (Button::*put)(PictureRef);
    std::function<PictureRef(Button&)> get;
    bool disabled;
    int redraws;
  } rows[] = {
      {"Picture", &Button::putref_Picture, &Button::get_Picture, false, 1},
      {"PictureDisabled", &Button::putref_PictureDisabled, &Button::get_PictureDisabled, false, 0},
      {"PictureDisabled", &Button::putref_PictureDisabled, &Button::get_PictureDisabled, true, 1},
      {"PictureDown", &Button::putref_PictureDown, &Button::get_PictureDown, false, 0},
      {"PictureFocus", &Button::putref_PictureFocus, &Button::get_PictureFocus, false, 0},
      {"PictureOver", &Button::putref_PictureOver, &Button::get_PictureOver, false, 0},
      {"MouseIcon", &Button::putref_MouseIcon, &Button::get_MouseIcon, false, 0},
  };
  for (const Row& row : rows) {
    // The host is set for each row, so a disabled row does not affect the ones after it.
    host.enabled = ToBool16(!row.disabled);
    Quiet();
    // Clearing a picture with a null reference has to behave like assigning one, so each row makes
    // two calls and expects two reports and twice its repaint count.
    for (PictureRef value : {MakeEmptyPicture(), PictureRef{}}) {  // an object, then none
      (button.*row.put)(value);
      EXPECT_EQ(row.get(button), value) << row.name;
    }
    EXPECT_EQ(host.changes, Reports(2, row.name)) << row.name;
    EXPECT_EQ(host.redraws, 2 * row.redraws) << row.name;
  }
  EXPECT_EQ(host.mouseIcon, nullptr);  // MouseIcon lives in the host

  // The getter has to return the very object that was passed in. An equal copy would fail the
  // comparison, since it compares references.
  const FontRef font = MakeFont(u"Serif", 12, true);
  Quiet();
  button.putref_Font(font);
  EXPECT_EQ(button.get_Font(), font);
  EXPECT_EQ(host.changes, Reports{"Font"});
  EXPECT_EQ(host.redraws, 1);
}

TEST_F(Accessors, HostHeldPropertiesLiveInTheHost) {
  host.hwnd = gdi::HWND{0x1234};
  EXPECT_EQ(button.get_hwnd(), 0x1234);
  // The first half writes through the button and looks in the host. The second half changes the
  // host behind the button's back and reads through the button, which would expose a stale copy
  // kept by the button.
  button.put_Enabled(kFalse);
  button.put_MousePointer(99);
  button.put_RightToLeft(kTrue);
  EXPECT_EQ(host.enabled, kFalse);
  EXPECT_EQ(host.mousePointer, 99);
  EXPECT_EQ(host.rightToLeft, kTrue);
  host.enabled = kTrue;
  host.mousePointer = 3;
  host.rightToLeft = kFalse;
  EXPECT_EQ(button.get_Enabled(), kTrue);
  EXPECT_EQ(button.get_MousePointer(), 3);
  EXPECT_EQ(button.get_RightToLeft(), kFalse);
}

TEST_F(Accessors, MouseIconAndMousePointerIgnoreARefusalAndStillReport) {
  const PictureRef before = MakeEmptyPicture();
  host.mouseIcon = before;
  host.mousePointer = 2;
  // Names the host calls that are to fail from here on. Each assignment replaces the whole list,
  // so earlier failures end when a new list is set.
  host.failing = {"SetMouseIcon", "SetMousePointer"};
  EXPECT_NO_THROW(button.putref_MouseIcon(MakeEmptyPicture()));
  EXPECT_NO_THROW(button.put_MousePointer(99));
  EXPECT_EQ(host.mouseIcon, before);
  EXPECT_EQ(host.mousePointer, 2);
  // The report is made although the host refused the value, so a report for these two properties
  // does not prove that anything changed.
  EXPECT_EQ(host.changes, (Reports{"MouseIcon", "MousePointer"}));

  host.failing = {"PropertyChanged"};  // a refused report is a refusal like any other
  EXPECT_NO_THROW(button.put_MousePointer(7));
  // The host took the new pointer before the report failed, and the value is not rolled back.
  EXPECT_EQ(host.mousePointer, 7);
}

TEST_F(Accessors, FailuresEndTheOtherAccessorsAndReachTheCaller) {
  // The accessors tested here work in a fixed order: store, report, recompute the colours,
  // repaint. A failure stops the steps that follow it and undoes none of those before it.
  host.failing = {"PropertyChanged"};
  EXPECT_THROW(button.put_BorderWidth(50), HostError);
  // 50 is limited to 10 before it is stored, so even a setter that throws leaves a value within
  // the range.
  EXPECT_EQ(button.get_BorderWidth(), 10);  // stored before the report
  EXPECT_EQ(host.redraws, 0);

  EXPECT_THROW(button.put_BackColor(0x010101), HostError);
  // Both stored colours are already new here while the cache is still old, and the two stay out of
  // step until something recomputes the colours.
  EXPECT_EQ(button.get_BackColor(), 0x010101u);
  EXPECT_EQ(button.get_BackOver(), 0x010101u);
  EXPECT_NE(probe.RgbBack(), 0x010101u);  // UpdateColors never ran

  // Enabled belongs to the host, so asking the host is the first step. A refusal there has to
  // prevent the report, unlike with the two mouse properties, which report anyway.
  host.failing = {"SetEnabled"};
  EXPECT_THROW(button.put_Enabled(kFalse), HostError);
  EXPECT_TRUE(host.changes.empty());

  // The condition read after the report: stored, reported, recomputed, then the failure.
  host.failing = {"Enabled"};
  EXPECT_THROW(button.put_ForeDisable(0x0000FF), HostError);
  EXPECT_EQ(host.changes, Reports{"ForeDisable"});
  EXPECT_EQ(probe.RgbForeDisable(), 0x0000FFu);
  EXPECT_EQ(host.redraws, 0);

  // Getters that ask the host pass its failure on, including those for MousePointer and MouseIcon,
  // whose setters swallow a refusal.
  struct Row {
    const char* failing;
    std::function<void(Button&)> call;
  } rows[] = {
      {"Enabled", [](Button& b) { b.get_Enabled(); }},
      {"MousePointer", [](Button& b) { b.get_MousePointer(); }},
      {"MouseIcon", [](Button& b) { b.get_MouseIcon(); }},
      {"RightToLeft", [](Button& b) { b.get_RightToLeft(); }},
      {"hWnd", [](Button& b) { b.get_hwnd(); }},
      {"SetRightToLeft", [](Button& b) { b.put_RightToLeft(kTrue); }},
  };
  for (const Row& row : rows) {
    host.failing = {row.failing};
    EXPECT_THROW(row.call(button), HostError) << row.failing;
  }
}

TEST(CornerRounded, BeforeTheFirstRepaintAnyValueBecomesZero) {
  testing::FakeHost host(120, 32);
  Button button(host);
  ButtonProbe probe{button};
  // Setting the flag directly allows the setter calls without InitProperties, which would measure
  // the surface. The known width is therefore still 0, and limiting 15 to the range 0 to 0 gives
  // 0.
  probe.Initialised() = true;
  button.put_CornerRounded(15);
  EXPECT_EQ(button.get_CornerRounded(), 0);
  // The setter's own repaint measured the surface, so the next value is bounded by it.
  button.put_CornerRounded(500);
  EXPECT_EQ(button.get_CornerRounded(), 120);
  // The bound is the last repaint's width, not the surface's current one.
  host.Resize(50, 32);
  button.put_Caption(u"x");  // a repaint at the new width
  button.put_CornerRounded(500);
  EXPECT_EQ(button.get_CornerRounded(), 50);
  probe.IsHidden() = kTrue;  // hidden repaints still measure
  host.Resize(30, 32);
  // Painting while hidden still has to take the new width of 30, otherwise a corner set before the
  // button is shown again would be limited by an outdated size.
  button.OnPaint();
  button.put_CornerRounded(500);
  EXPECT_EQ(button.get_CornerRounded(), 30);
}

// ---------------------------------------------------------------------------------------------
// Appearance presets
// ---------------------------------------------------------------------------------------------
struct Preset {
  // An empty field means that the preset leaves that property alone. The 64-bit type holds colours
  // with the top bit set as well as the -1 of a true Boolean.
  std::optional<int64_t> backColor, backOver, borderColor, borderColorMedium, borderDrawEvent,
      cornerRounded, beTransparent, beTransparentColor, autoColor, captionEffect,
      foreHighlightEvent, showFocus;
};
constexpr std::nullopt_t kSame = std::nullopt;

TEST_F(Accessors, AppearancePresetsAssignTheirRowStraightIntoStorage) {
  // Values follow the order of the fields in Preset. Styles 2 and 5 share this row and styles 6 to
  // 9 share the next one, so a change to either is checked for all the styles that use it.
  const Preset xp = {0xFFFFFF, 0xFFFFFF, 0x743C00, kSame, 0, kSame, -1, 0xFE00FE, 0, 0, 1, -1};
  const Preset office = {0xF8CFB6, 0xCCF4FF, 0x800000, kSame, 0, kSame, 0, 0xFE00FE, 0, 0, 1, 0};
  // The position in the array is the Appearance value itself, so the order of the rows must not
  // change.
  const Preset presets[10] = {
      {0x8000000F, 0xCFA8AF, kSame, 0x7F0000, 0, 0, 0, kSame, -1, 0, 1, 0},
      {0x8000000F, 0xCFA8AF, 0x743C00, 0x7F0000, 0, 0, 0, 0xFE00FE, -1, 0, 1, 0},
      xp,
      {0x8000000F, 0xCFA8AF, kSame, 0x7F0000, 6, 0, 0, kSame, 0, 0, 1, 0},
      {0xE0E0E0, 0xE0E0E0, kSame, kSame, 0, 6, -1, 0xFE00FE, -1, 2, 1, 0},
      xp,
      office,
      office,
      office,
      office,
  };
  // What a button holds before the assignment: none of it is any preset's value.
  const Preset before = {0x111111, 0x222222, 0x333333, 0x444444, 5, 3, 7, 0x555555, 7, 3, 4, 7};
  for (int32_t style = 0; style < 10; ++style) {
    testing::FakeHost h(120, 32);
    Button b(h);
    ButtonProbe p{b};
    b.InitProperties();
    // This has to come before the direct writes: the setter also overwrites BackOver, which would
    // lose the 0x222222 assigned next.
    b.put_BackColor(0x111111);
    p.BackOver() = 0x222222;
    p.BorderColor() = 0x333333;
    p.BorderColorMedium() = 0x444444;
    p.BorderDrawEvent() = 5;
    p.CornerRounded() = 3;
    // 7 is neither the -1 nor the 0 a preset stores, so a Boolean that the preset failed to assign
    // cannot pass by chance. The same goes for AutoColor and ShowFocus.
    p.BeTransparent() = 7;
    p.BeTransparentColor() = 0x555555;
    p.AutoColor() = 7;
    p.CaptionEffect() = 3;
    p.ForeHighlightEvent() = 4;
    p.ShowFocus() = 7;
    // No preset covers this colour. It is given a value of its own to show that the assignment
    // leaves it alone.
    p.BorderColorDark() = 0x666666;
    h.changes.clear();

    b.put_Appearance(style);
    const Preset& want = presets[style];
    // Compares with the preset's value if it has one and with the earlier value otherwise. For
    // style 0 the border colour is empty in the table, so 0x333333 is expected to survive. The old
    // value is dereferenced unchecked, so before has to fill in each field.
    auto expect = [&](const char* name, int64_t actual, std::optional<int64_t> value,
                      std::optional<int64_t> old) {
      EXPECT_EQ(actual, value ? *value : *old) << "style " << style << " " << name;
    };
    expect("BackColor", b.get_BackColor(), want.backColor, before.backColor);
    expect("BackOver", b.get_BackOver(), want.backOver, before.backOver);
    expect("BorderColor", b.get_BorderColor(), want.borderColor, before.borderColor);
    expect("BorderColorMedium", b.get_BorderColorMedium(), want.borderColorMedium,
           before.borderColorMedium);
    expect("BorderDrawEvent", b.get_BorderDrawEvent(), want.borderDrawEvent,
           before.borderDrawEvent);
    expect("CornerRounded", b.get_CornerRounded(), want.cornerRounded, before.cornerRounded);
    expect("BeTransparent", b.get_BeTransparent(), want.beTransparent, before.beTransparent);
    expect("BeTransparentColor", b.get_BeTransparentColor(), want.beTransparentColor,
           before.beTransparentColor);
    expect("AutoColor", b.get_AutoColor(), want.autoColor, before.autoColor);
    expect("CaptionEffect", b.get_CaptionEffect(), want.captionEffect, before.captionEffect);
    expect("ForeHighlightEvent", b.get_ForeHighlightEvent(), want.foreHighlightEvent,
           before.foreHighlightEvent);
    expect("ShowFocus", b.get_ShowFocus(), want.showFocus, before.showFocus);
    EXPECT_EQ(b.get_BorderColorDark(), 0x666666u) << style;
    EXPECT_EQ(b.get_Appearance(), style);

    // A preset changes many properties but reports only Appearance, because it writes them to
    // storage without going through their setters. A host that follows reports does not hear of
    // the others.
    EXPECT_EQ(h.changes, Reports{"Appearance"}) << style;
    // UpdateColors ran: the cache follows the preset's back colour.
    COLORREF back = 0;
    // Presets 0, 1 and 3 use a system colour, so the expected value goes through the same
    // translation as the cache. A plain comparison with 0x8000000F would fail.
    OleTranslateColor(b.get_BackColor(), gdi::HPALETTE{}, &back);
    EXPECT_EQ(p.RgbBack(), back) << style;
    // The border cache has two sources, and the preset's AutoColor picks one: the back colour
    // shifted by 63 per channel, or the stored border colour. This fails if the colours are
    // recomputed before the preset is stored.
    EXPECT_EQ(p.RgbBorder(), IsTrue(b.get_AutoColor()) ? OffsetColor(back, 63, 63, 63)
                                                       : COLORREF(b.get_BorderColor()))
        << style;
    // The transparency settings follow the preset.
    EXPECT_EQ(h.backStyle, IsTrue(b.get_BeTransparent()) ? 0 : 1) << style;
  }
}

TEST_F(Accessors, AppearanceOutsideThePresetsChangesNothingElse) {
  // One snapshot serves all the values in the loop, since no pass may change anything but
  // Appearance.
  const std::vector<std::string> before = control_test::Snapshot(button);
  // 10 is the first value above the presets and -1 the first below them. The extreme negative
  // value would expose an index taken without a lower bound.
  for (int32_t value : {10, 12, -1, INT32_MIN}) {
    // 7 is neither of the two styles the button sets, so finding 0 afterwards proves that the
    // transparency was applied again and not just left in place.
    host.backStyle = 7;
    Quiet();
    button.put_Appearance(value);
    std::vector<std::string> after = control_test::Snapshot(button);
    EXPECT_EQ(button.get_Appearance(), value);
    // Index 3 is the place of Appearance in the list Snapshot returns. If the order there changes,
    // both erase calls have to follow.
    after.erase(after.begin() + 3);  // Appearance itself
    std::vector<std::string> expected = before;
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(after, expected) << value;
    EXPECT_EQ(host.changes, Reports{"Appearance"}) << value;
    EXPECT_EQ(host.backStyle, 0) << value;  // re-applied
    EXPECT_EQ(host.redraws, 2) << value;    // ApplyTransparency's repaint, then its own
  }
}

TEST(AppearancePreset, MacCornerIsStoredWithoutTheWidthClamp) {
  testing::FakeHost host(120, 32);
  Button button(host);
  ButtonProbe{button}.Initialised() = true;
  button.put_Appearance(4);  // never painted before: ButtonWidth was 0
  // The Appearance preset stores 6 directly. Through put_CornerRounded the same value would become
  // 0 here, because the width is still unknown.
  EXPECT_EQ(button.get_CornerRounded(), 6);
}


// ---------------------------------------------------------------------------------------------
// Boolean overloads: bool stores -1 or 0, the 16-bit setter stores its value as given
// ---------------------------------------------------------------------------------------------
// Each call must pick one overload: a literal int goes to the 16-bit setter, a bool to its own.
template <typename T>
concept BooleanSetters = requires(T& b, Bool16 v16, short s) {
  b.put_ToggleMode(true);
  b.put_ToggleMode(-1);
  b.put_ToggleMode(0);
  b.put_ToggleMode(v16);
  b.put_ToggleMode(Bool16{1});
  b.put_ToggleMode(s);
  b.put_ToggleMode(kTrue);
};
// Checked while compiling: one ambiguous call makes the concept false and stops the build. An int
// converts equally well to bool and to a 16-bit integer, so a plain pair of overloads would not
// accept the literals -1 and 0.
static_assert(BooleanSetters<Button>);

TEST_F(Accessors, BooleanSettersTakeBoolAsMinusOneAndSixteenBitValuesAsGiven) {
  struct Row {
    const char* name;
    std::function<void(Button&, bool)> putBool;
    std::function<void(Button&, int16_t)> put16;
    std::function<Bool16(Button&)> get;
  };
// The parameter types of the two lambdas select the overload, bool for the first and 16-bit for
// the second. The property name is also turned into text for the failure messages.
#define BOOLEAN_ROW(Name)                                                  \
  Row {                                                                    \
    #Name, [](Button& b, bool v) { b.put_##Name(v); },                     \
        [](Button& b, int16_t v) { b.put_##Name(v); },                     \
        [](Button& b) { return Bool16(b.get_##Name()); }                   \
  }
  const Row rows[] = {BOOLEAN_ROW(Enabled),  BOOLEAN_ROW(BeTransparent), BOOLEAN_ROW(RightToLeft),
                      BOOLEAN_ROW(ShowFocus), BOOLEAN_ROW(ToggleMode),   BOOLEAN_ROW(ToggleValue),
                      BOOLEAN_ROW(AutoColor)};
#undef BOOLEAN_ROW
  for (const Row& row : rows) {
    // Starting with true makes the later false a real change. The 16-bit half then stores 1 first,
    // so that kTrue is also seen to replace a different value.
    row.putBool(button, true);
    EXPECT_EQ(row.get(button), kTrue) << row.name;
    row.putBool(button, false);
    EXPECT_EQ(row.get(button), kFalse) << row.name;
    row.put16(button, 1);  // kept: "is true" tests read it as false
    EXPECT_EQ(row.get(button), 1) << row.name;
    row.put16(button, kTrue);
    EXPECT_EQ(row.get(button), kTrue) << row.name;
  }
}

TEST_F(Accessors, ToggleModeFromBoolMakesTheButtonToggle) {
  button.put_ToggleMode(true);
  // OnClick looks at the button pressed last, which normally comes from an earlier mouse event. No
  // such event is sent here, so the probe supplies it.
  probe.LastMouseButton() = 1;  // a click of the primary button
  button.OnClick();
  // A bool stored as 1 would fail here, because the test for true accepts -1 and the button would
  // not toggle.
  EXPECT_EQ(button.get_ToggleValue(), kTrue);
  button.OnClick();
  EXPECT_EQ(button.get_ToggleValue(), kFalse);
}

// ---------------------------------------------------------------------------------------------
// Setters before InitProperties or ReadProperties
// ---------------------------------------------------------------------------------------------
TEST(NotInitialised, SettersThrowAndChangeNothingUntilInitOrLoad) {
  // Built without the fixture, whose constructor already calls InitProperties.
  testing::FakeHost host(120, 32);
  Button button(host);
  EXPECT_FALSE(button.IsInitialised());
  // A try block instead of EXPECT_THROW, because the test also looks inside the exception: it has
  // to name the property and tell the caller which calls were left out.
  try {
    button.put_Caption(u"Early");
    FAIL() << "no error";
  } catch (const NotInitialisedError& e) {
    EXPECT_EQ(e.property, "Caption");
    EXPECT_NE(std::string(e.what()).find("InitNew or Load"), std::string::npos) << e.what();
  }
  EXPECT_THROW(button.put_ToggleMode(true), NotInitialisedError);
  EXPECT_THROW(button.putref_Picture(MakeEmptyPicture()), NotInitialisedError);
  EXPECT_THROW(button.put_Enabled(kFalse), NotInitialisedError);
  EXPECT_THROW(button.ClearStatePictures(), NotInitialisedError);
  // Getters work before initialisation and return empty values. Only the calls that change
  // something are refused.
  EXPECT_EQ(button.get_Caption(), u"");
  EXPECT_EQ(button.get_Picture(), nullptr);
  // The check comes before the host is asked, so a property held by the host is protected as well.
  EXPECT_EQ(host.enabled, kTrue);
  EXPECT_TRUE(host.changes.empty());
  EXPECT_EQ(host.redraws, 0);

  button.InitProperties();
  EXPECT_TRUE(button.IsInitialised());
  button.put_Caption(u"Late");
  EXPECT_EQ(button.get_Caption(), u"Late");

  // Loading is the other way to initialise a button. An empty bag is enough, since missing entries
  // do not stop ReadProperties from finishing.
  Button loaded(host);
  headless::MemoryPropertyBag empty;
  loaded.ReadProperties(empty);
  EXPECT_NO_THROW(loaded.put_ToggleMode(true));
}

// ---------------------------------------------------------------------------------------------
// ClearStatePictures
// ---------------------------------------------------------------------------------------------
TEST_F(Accessors, ANewButtonHoldsEmptyStatePicturesUntilClearStatePictures) {
  for (const PictureRef& slot : {button.get_PictureOver(), button.get_PictureDown(),
                                 button.get_PictureFocus(), button.get_PictureDisabled()}) {
    // A new button holds picture objects of type none in these slots, not null references. Code
    // that only tests for null would take such a slot for a real picture.
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->Type(), PICTYPE_NONE);
  }
  Quiet();
  button.ClearStatePictures();
  EXPECT_EQ(button.get_PictureOver(), nullptr);
  EXPECT_EQ(button.get_PictureDown(), nullptr);
  EXPECT_EQ(button.get_PictureFocus(), nullptr);
  EXPECT_EQ(button.get_PictureDisabled(), nullptr);
  // Clearing reports each of the four slots in this fixed order but repaints once for all of them.
  EXPECT_EQ(host.changes, (Reports{"PictureOver", "PictureDown", "PictureFocus", "PictureDisabled"}));
  EXPECT_EQ(host.redraws, 1);
}

}  // namespace
}  // namespace larkspur
