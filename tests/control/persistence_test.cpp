// Persistence: the 49 keys in order with their types and defaults, loading without setters, the
// recomputations after loading, round trips, conversions and the failing key.
#include <gtest/gtest.h>

#include <algorithm>

#include "larkspur/button.h"
#include "larkspur/headless/property_bag.h"
#include "larkspur/testing/failures.h"
#include "larkspur/typelib.h"
#include "platform/objects.h"
#include "tests/control/properties.h"
#include "tests/support/button_probe.h"
#include "tests/support/fake_host.h"

namespace larkspur {
namespace {

using namespace std::string_literals;
using testing::FailingStore;
using testing::FailurePlan;
using headless::MemoryPropertyBag;

// A store that records every call, in order, on top of the in-memory store.
class RecordingBag : public PropertyBag {
 public:
  // For a read, value is what the inner store returned; for a write, it is what the button handed
  // over. The default is the one passed by the button in both cases.
  struct Call {
    std::string key;
    Variant value, def;
  };
  // The call is recorded after the inner read, because the returned value is part of the record. A
  // read that throws therefore leaves no entry.
  Variant ReadProperty(std::string_view key, const Variant& def) override {
    Variant v = inner.ReadProperty(key, def);
    reads.push_back({std::string(key), v, def});
    return v;
  }
  // Here the record comes first, so even a write that the inner store rejects would be listed.
  void WriteProperty(std::string_view key, const Variant& value, const Variant& def) override {
    writes.push_back({std::string(key), value, def});
    inner.WriteProperty(key, value, def);
  }
  MemoryPropertyBag inner;
  std::vector<Call> reads, writes;
};

// The persisted format, as the store sees it: key, the type of the value, the default.
enum class Type { I32, I16, Bool, Text, Font, Picture };
// One row for each persisted key. The type describes the value that is saved, and it can differ
// from the type of the default.
struct Key {
  const char* key;
  Type type;
  Variant def;  // Empty stands for "the ambient font of the moment"
};
// The order of the rows is part of the format: tests use positions in this table as indexes into
// the recorded calls, counting from 0. Colours with the top bit set become negative numbers here,
// for example 0x8000000F is held as -2147483633.
const Key kKeys[] = {
    {"BackColor", Type::I32, int32_t(0x8000000F)},
    {"ForeColor", Type::I32, int32_t(0x80000014)},
    {"Enabled", Type::Bool, VBool{kTrue}},
    {"Font", Type::Font, Empty{}},
    {"Appearance", Type::I32, int32_t(0)},
    {"MaskColor", Type::I32, int32_t(0xFFFF00)},
    {"MouseIcon", Type::Picture, NoObject{}},
    {"MousePointer", Type::I16, int16_t(0)},
    {"Picture", Type::Picture, NoObject{}},
    {"RightToLeft", Type::Bool, VBool{kFalse}},
    {"BackOver", Type::I32, int32_t(0x8000000F)},
    {"BorderColor", Type::I32, int32_t(0x80000014)},
    {"BorderColorDark", Type::I32, int32_t(0x80000015)},
    {"BorderColorMedium", Type::I32, int32_t(0x80000010)},
    {"BorderColorLight", Type::I32, int32_t(0x80000016)},
    {"BorderDrawEvent", Type::I32, int32_t(0)},
    {"BorderWidth", Type::I16, int16_t(1)},
    {"CaptionAlign", Type::I32, int32_t(4)},
    {"CaptionEffect", Type::I32, int32_t(0)},
    {"CaptionEffectEvent", Type::I32, int32_t(0)},
    {"CaptionOffsetX", Type::I16, int16_t(0)},
    {"CaptionOffsetY", Type::I16, int16_t(0)},
    {"CaptionPosition", Type::I32, int16_t(0)},  // a 32-bit value with a 16-bit default
    {"CornerRounded", Type::I16, int16_t(0)},
    {"DropDepth", Type::I16, int16_t(1)},
    {"DropEvent", Type::I32, int32_t(3)},
    {"DropMode", Type::I32, int32_t(0)},
    {"FadeColorEnd", Type::I32, int32_t(0xFFFFFF)},
    {"FadeColorStart", Type::I32, int32_t(0x80000012)},
    {"FadeCycle", Type::I16, int16_t(0)},
    {"FadeEvent", Type::I32, int32_t(0)},
    {"FadeStep", Type::I16, int16_t(10)},
    {"ForeHighlight", Type::I32, int32_t(0xC66938)},
    {"ForeHighlightEvent", Type::I32, int32_t(6)},
    {"ForeDisable", Type::I32, int32_t(0x80000011)},
    {"ShowFocus", Type::Bool, VBool{kFalse}},
    {"PictureDisabled", Type::Picture, NoObject{}},
    {"PictureDown", Type::Picture, NoObject{}},
    {"PictureFocus", Type::Picture, NoObject{}},
    {"PictureOver", Type::Picture, NoObject{}},
    {"PicturePosition", Type::I32, int32_t(3)},
    {"PictureOffsetX", Type::I16, int16_t(0)},
    {"PictureOffsetY", Type::I16, int16_t(0)},
    {"ToggleMode", Type::Bool, VBool{kFalse}},
    {"ToggleValue", Type::Bool, VBool{kFalse}},
    {"AutoColor", Type::Bool, VBool{kFalse}},
    {"Caption", Type::Text, String()},
    {"BeTransparent", Type::Bool, VBool{kTrue}},
    {"BeTransparentColor", Type::I32, int32_t(0xFF00FF)},
};

// An unknown key gives the size of the table, which compares as later than every real key.
size_t KeyIndex(std::string_view key) {
  for (size_t i = 0; i < std::size(kKeys); ++i)
    if (kKeys[i].key == key) return i;
  return std::size(kKeys);
}

// This looks at the alternative that is held and converts nothing, so a 16-bit number does not
// pass as a 32-bit one. Fonts and pictures may also be NoObject, since such a property can be
// without an object.
bool HasType(const Variant& v, Type type) {
  switch (type) {
    case Type::I32:
      return std::holds_alternative<int32_t>(v);
    case Type::I16:
      return std::holds_alternative<int16_t>(v);
    case Type::Bool:
      return std::holds_alternative<VBool>(v);
    case Type::Text:
      return std::holds_alternative<String>(v);
    case Type::Font:
      return std::holds_alternative<FontRef>(v) || std::holds_alternative<NoObject>(v);
    case Type::Picture:
      return std::holds_alternative<PictureRef>(v) || std::holds_alternative<NoObject>(v);
  }
  return false;
}

// Checks a recorded list of calls against kKeys, position by position. It serves saving and
// loading alike, as both must use the same keys, order and defaults.
void ExpectTheFormat(const std::vector<RecordingBag::Call>& calls, const FontRef& ambient,
                     bool checkValueTypes) {
  // A wrong count returns from this helper at once, before the loop could index past the end of
  // the table.
  ASSERT_EQ(calls.size(), std::size(kKeys));
  for (size_t i = 0; i < calls.size(); ++i) {
    const Key& k = kKeys[i];
    EXPECT_EQ(calls[i].key, k.key) << i;
    const Variant def = std::holds_alternative<Empty>(k.def) ? Variant(ambient) : k.def;
    // Comparing variants compares the held type as well as the value, so a 32-bit zero would not
    // match the 16-bit default of CaptionPosition.
    EXPECT_TRUE(calls[i].def == def) << k.key;
    // Loading leaves this check out because an empty store hands back the default itself, and for
    // CaptionPosition that is a 16-bit value where the table names 32 bits.
    EXPECT_TRUE(!checkValueTypes || HasType(calls[i].value, k.type)) << k.key;
  }
}

class Persistence : public ::testing::Test {
 protected:
  void TearDown() override { platform::ResetSystemColors(); }
  testing::FakeHost host{120, 32};
  Button button{host};
  ButtonProbe probe{button};
};

TEST_F(Persistence, SavingWritesThe49KeysInOrderWithTheirTypesAndDefaults) {
  button.InitProperties();
  RecordingBag bag;
  button.WriteProperties(bag);
  ExpectTheFormat(bag.writes, host.ambientFont, true);
  // Empty pictures are objects and are written as such.
  EXPECT_EQ(std::get<PictureRef>(bag.writes[8].value), button.get_Picture());
}

TEST_F(Persistence, LoadingReadsThe49KeysInOrderWithTheSameDefaults) {
  RecordingBag bag;
  // With nothing stored, each read falls back to its default, so the list of reads is complete and
  // no conversion can end it early.
  button.ReadProperties(bag);
  ExpectTheFormat(bag.reads, host.ambientFont, false);
}

TEST_F(Persistence, SavingTakesTheHostHeldValuesFromTheHost) {
  button.InitProperties();
  // These are set on the host behind the button's back, so the saved values are right only if
  // saving asks the host at that moment.
  host.enabled = kFalse;
  host.mousePointer = 4;
  host.rightToLeft = kTrue;
  host.mouseIcon = MakeEmptyPicture();
  RecordingBag bag;
  button.WriteProperties(bag);
  // The positions follow kKeys: 2 is Enabled, 6 is MouseIcon, 7 is MousePointer and 9 is
  // RightToLeft.
  EXPECT_TRUE(bag.writes[2].value == Variant(VBool{kFalse}));
  EXPECT_TRUE(bag.writes[6].value == Variant(host.mouseIcon));
  EXPECT_TRUE(bag.writes[7].value == Variant(int16_t(4)));
  EXPECT_TRUE(bag.writes[9].value == Variant(VBool{kTrue}));
  for (const auto& call : bag.writes) EXPECT_NE(call.key, "hwnd");
}

TEST_F(Persistence, AnEmptyStoreLoadsTheDefaults) {
  // The host starts with values other than the defaults, so the checks below show that loading
  // really writes the defaults to it.
  host.enabled = kFalse;
  host.mousePointer = 9;
  host.rightToLeft = kTrue;
  host.mouseIcon = MakeEmptyPicture();
  host.accessKeys = u"q";
  MemoryPropertyBag empty;
  button.ReadProperties(empty);

  // A second button, initialised as a new instance, supplies the expected scalar values, so they
  // need not be listed again here.
  testing::FakeHost freshHost(120, 32);
  Button fresh(freshHost);
  fresh.InitProperties();
  // Every scalar property as a new instance has it; the host-held ones take the table's
  // defaults (the fake host starts with the same values).
  EXPECT_EQ(control_test::Snapshot(button), control_test::Snapshot(fresh));
  // The caption is one place where the two ways of starting differ: a new instance takes the
  // display name, while an empty store gives empty text.
  EXPECT_EQ(button.get_Caption(), u"");
  EXPECT_EQ(button.get_BeTransparent(), kTrue);
  EXPECT_EQ(button.get_Font(), host.ambientFont);
  EXPECT_EQ(host.mouseIcon, nullptr);
  // No object for the pictures, unlike a new instance's empty pictures.
  for (const PictureRef& p :
       {button.get_Picture(), button.get_PictureDisabled(), button.get_PictureDown(),
        button.get_PictureFocus(), button.get_PictureOver()})
    EXPECT_EQ(p, nullptr);
  // The three recomputations ran.
  EXPECT_EQ(host.accessKeys, u"");
  EXPECT_EQ(probe.RgbTransparent(), 0xFF00FFu);
  EXPECT_EQ(host.backStyle, 0);
  // Loading 49 keys leads to a single repaint, at the end.
  EXPECT_EQ(host.redraws, 1);
}

TEST_F(Persistence, LoadingReportsExactlyOneChange) {
  MemoryPropertyBag store;
  store.Set("Caption", String(u"&Go"));
  store.Set("BorderWidth", int16_t(3));
  store.Set("Appearance", int32_t(2));
  store.Set("BackColor", int32_t(0x102030));
  button.ReadProperties(store);
  // MouseIcon is the one key that goes through a setter which reports a change, and it does so
  // even though the store has no icon. The other values go to storage or to the host without a
  // report.
  EXPECT_EQ(host.changes, std::vector<std::string>{"MouseIcon"});
}

TEST_F(Persistence, LoadingUsesNoSetterClampOrPreset) {
  MemoryPropertyBag store;
  store.Set("BorderWidth", int16_t(25));
  store.Set("FadeStep", int16_t(0));
  store.Set("CornerRounded", int16_t(-3));
  store.Set("Appearance", int32_t(4));
  store.Set("BackColor", int32_t(0x123456));
  store.Set("ForeHighlightEvent", int32_t(5));
  button.ReadProperties(store);
  // The stored numbers arrive unchanged, including a zero step and a negative corner. Code that
  // uses these fields must therefore cope with whatever a store holds.
  EXPECT_EQ(button.get_BorderWidth(), 25);
  EXPECT_EQ(button.get_FadeStep(), 0);
  EXPECT_EQ(button.get_CornerRounded(), -3);
  EXPECT_EQ(button.get_Appearance(), 4);
  // No Mac preset: the stored and default values stay as they are.
  EXPECT_EQ(button.get_BackColor(), 0x123456u);
  // This key is not in the store, so it gets its own default and not a value derived from the
  // stored BackColor or Appearance.
  EXPECT_EQ(button.get_BackOver(), 0x8000000Fu);
  EXPECT_EQ(button.get_ForeHighlightEvent(), 5);
  EXPECT_EQ(button.get_CaptionEffect(), 0);
}

TEST_F(Persistence, ALoadedCaptionKeepsItsNulAndItsAccessKeyComesFromTheWholeText) {
  MemoryPropertyBag store;
  // The s suffix makes a string with its full length. Without it the text would be built from a
  // pointer and end at the NUL, and the marker behind it would be lost.
  store.Set("Caption", String(u"A\0&B"s));
  button.ReadProperties(store);
  EXPECT_EQ(button.get_Caption(), u"A\0&B"s);
  EXPECT_EQ(host.accessKeys, u"B");
}

// Every property set through its setter to a value other than its default, system colours and
// the host-held ones included; saved, then loaded into a new button on another host.
TEST_F(Persistence, SaveThenLoadReproducesEveryProperty) {
  button.InitProperties();
  // Set first, so that whatever this setter does to other properties is overridden by the explicit
  // values that follow.
  button.put_Appearance(7);
  button.put_BackColor(0x80000005);  // system colours stay system colours
  button.put_ForeColor(0x80000012);
  button.put_Caption(u"Save && &Exit");
  button.put_Enabled(kFalse);
  button.putref_Font(MakeFont(u"Serif", 12.5, true));
  button.put_BeTransparent(kFalse);
  button.put_BeTransparentColor(0x80000001);
  button.put_MaskColor(0x010203);
  const PictureRef icon = MakeEmptyPicture();
  button.putref_MouseIcon(icon);
  button.put_MousePointer(99);
  // Five separate objects, so a picture saved or loaded under the wrong key fails the identity
  // checks at the end.
  const PictureRef pictures[5] = {MakeEmptyPicture(), MakeEmptyPicture(), MakeEmptyPicture(),
                                  MakeEmptyPicture(), MakeEmptyPicture()};
  button.putref_Picture(pictures[0]);
  button.put_RightToLeft(kTrue);
  button.put_BackOver(0x0000FE);
  button.put_BorderColor(0x111111);
  button.put_BorderColorDark(0x222222);
  button.put_BorderColorMedium(0x333333);
  button.put_BorderColorLight(0x80000016 + 1);
  button.put_BorderDrawEvent(-5);
  button.put_BorderWidth(7);
  button.put_CaptionAlign(8);
  button.put_CaptionEffect(3);
  button.put_CaptionEffectEvent(6);
  button.put_CaptionOffsetX(-12);
  // This and the -32768 of PictureOffsetY are the two ends of the 16-bit range.
  button.put_CaptionOffsetY(32767);
  button.put_CaptionPosition(70000);  // any 32-bit value
  button.put_CornerRounded(33);
  button.put_DropDepth(-2);
  button.put_DropEvent(INT32_MIN);
  button.put_DropMode(2);
  button.put_FadeColorEnd(0xABCDEF);
  button.put_FadeColorStart(0x80000018);
  button.put_FadeCycle(-1);
  button.put_FadeEvent(5);
  button.put_FadeStep(2);
  button.put_ForeHighlight(0x80000002);
  button.put_ForeHighlightEvent(4);
  button.put_ForeDisable(0xFFFFFFFF);  // not even a valid colour: kept as given
  button.put_ShowFocus(kTrue);
  button.putref_PictureDisabled(pictures[1]);
  button.putref_PictureDown(pictures[2]);
  button.putref_PictureFocus(pictures[3]);
  button.putref_PictureOver(pictures[4]);
  button.put_PicturePosition(0);
  button.put_PictureOffsetX(-32768);
  button.put_PictureOffsetY(5);
  button.put_ToggleMode(kTrue);
  button.put_ToggleValue(kTrue);
  button.put_AutoColor(kTrue);

  MemoryPropertyBag store;
  button.WriteProperties(store);

  // The second host has another size and its own state, so nothing can carry over except through
  // the store.
  testing::FakeHost other(80, 20);
  Button loaded(other);
  loaded.ReadProperties(store);
  EXPECT_EQ(control_test::Snapshot(loaded), control_test::Snapshot(button));
  EXPECT_EQ(loaded.get_Caption(), u"Save && &Exit");
  // Fonts are compared by content, whereas the pictures below are compared as references: the
  // in-memory store hands back the very objects it was given.
  EXPECT_EQ(*loaded.get_Font(), *button.get_Font());
  EXPECT_EQ(loaded.get_MouseIcon(), icon);
  EXPECT_EQ(loaded.get_Picture(), pictures[0]);
  EXPECT_EQ(loaded.get_PictureDisabled(), pictures[1]);
  EXPECT_EQ(loaded.get_PictureDown(), pictures[2]);
  EXPECT_EQ(loaded.get_PictureFocus(), pictures[3]);
  EXPECT_EQ(loaded.get_PictureOver(), pictures[4]);
  // The access key has no key of its own in the store; it is worked out again from the loaded
  // caption. The doubled marker counts as a literal character, so the key is E.
  EXPECT_EQ(other.accessKeys, u"E");
}

TEST_F(Persistence, ANewInstanceRoundTripsItsEmptyPictures) {
  button.InitProperties();
  MemoryPropertyBag store;
  button.WriteProperties(store);
  testing::FakeHost other(120, 32);
  Button loaded(other);
  loaded.ReadProperties(store);
  EXPECT_EQ(control_test::Snapshot(loaded), control_test::Snapshot(button));
  // The caption was saved from the first button. Loading does not ask the second host for its
  // display name.
  EXPECT_EQ(loaded.get_Caption(), u"Command1");
  EXPECT_EQ(loaded.get_Picture(), button.get_Picture());  // this store keeps empty pictures
  // The font equal to the ambient one was left out, so the loading host's ambient font comes.
  EXPECT_EQ(loaded.get_Font(), other.ambientFont);
}

TEST_F(Persistence, ASystemColourStaysOneAndItsCacheFollowsTheDesktopAtLoading) {
  button.InitProperties();
  button.put_FadeColorStart(0x80000012);
  MemoryPropertyBag store;
  // The store otherwise leaves out values equal to their defaults, and 0x80000012 is the default
  // of FadeColorStart. Keeping it makes this a test of a stored system colour and not of the
  // fallback.
  store.keepDefaults = true;
  button.WriteProperties(store);
  // Colour 18 is 0x12, the number in the saved value. It changes between saving and loading, so
  // the cache is right only if the number was stored and then looked up at loading time.
  platform::SetSystemColor(18, RGB(1, 2, 3));
  testing::FakeHost other(120, 32);
  Button loaded(other);
  ButtonProbe p{loaded};
  loaded.ReadProperties(store);
  EXPECT_EQ(loaded.get_FadeColorStart(), 0x80000012u);
  EXPECT_EQ(p.RgbFadeStart(), RGB(1, 2, 3));
}

// What a stored value becomes, by the type of its destination.
TEST_F(Persistence, StoredValuesConvertToTheirDestinationType) {
  // The expected number is what the getter returns after loading. Rounding to even turns 2.5 into
  // 2 and 3.5 into 4, and a Boolean stored as 1 comes back as -1. The double 2147483663 is too
  // large for a signed 32-bit number but is accepted for a colour, giving 0x8000000F.
  struct Row {
    const char* key;
    Variant stored;
    const char* property;
    int64_t expected;
  } rows[] = {
      {"BorderWidth", 2.5, "BorderWidth", 2},  // halves to even
      {"FadeStep", 3.5f, "FadeStep", 4},
      {"BorderWidth", int32_t(-32768), "BorderWidth", -32768},
      {"CaptionAlign", int16_t(-2), "CaptionAlign", -2},
      {"BackColor", 2147483663.0, "BackColor", 0x8000000F},  // the unsigned spelling
      {"BackColor", int32_t(0x8000000F), "BackColor", 0x8000000F},
      {"ShowFocus", int32_t(5), "ShowFocus", -1},  // any non-zero number is true
      {"ShowFocus", VBool{1}, "ShowFocus", -1},
      {"ToggleMode", 0.0, "ToggleMode", 0},
      {"Appearance", VBool{kTrue}, "Appearance", -1},
      {"DropDepth", Empty{}, "DropDepth", 0},
  };
  // A new host and button for each row, so that a value loaded by one row cannot satisfy another.
  for (const Row& row : rows) {
    testing::FakeHost h(40, 20);
    Button b(h);
    MemoryPropertyBag store;
    store.Set(row.key, row.stored);
    ASSERT_NO_THROW(b.ReadProperties(store)) << row.key;
    for (const auto& p : control_test::ScalarProperties())
      if (std::string(p.name) == row.property) {
        EXPECT_EQ(p.get(b), row.expected) << row.key;
      }
  }
  MemoryPropertyBag store;
  // A number stored where text is expected becomes its decimal digits.
  store.Set("Caption", int32_t(42));
  button.ReadProperties(store);
  EXPECT_EQ(button.get_Caption(), u"42");
}

// A value that does not convert ends loading at its key: the earlier keys are loaded, the later
// ones keep what they had, and nothing is recomputed.
TEST_F(Persistence, AnUnconvertibleValueEndsLoadingAtItsKey) {
  // Overflow means a number that does not fit: 70000 is above 32767, and 5e9 is above even the
  // unsigned 32-bit limit of 4294967295. NaN is reported the same way. A mismatch means the wrong
  // kind of value, and text counts as one for a number even when it holds digits, as "12" does.
  struct Row {
    const char* key;
    Variant stored;
    HRESULT code;
  } rows[] = {
      {"BorderWidth", int32_t(70000), DISP_E_OVERFLOW},
      {"BorderWidth", String(u"12"), DISP_E_TYPEMISMATCH},
      {"BackColor", String(u"red"), DISP_E_TYPEMISMATCH},
      {"BackColor", 5e9, DISP_E_OVERFLOW},
      {"CaptionPosition", std::numeric_limits<double>::quiet_NaN(), DISP_E_OVERFLOW},
      {"ShowFocus", String(u"yes"), DISP_E_TYPEMISMATCH},
      {"Caption", MakeFont(u"Serif", 9), DISP_E_TYPEMISMATCH},
      {"Font", int32_t(3), DISP_E_TYPEMISMATCH},
      {"Picture", MakeFont(u"Serif", 9), DISP_E_TYPEMISMATCH},
      {"MouseIcon", String(u"arrow.cur"), DISP_E_TYPEMISMATCH},
  };
  for (const Row& row : rows) {
    testing::FakeHost h(40, 20);
    Button b(h);
    ButtonProbe p{b};
    // A key that matches none of the captions in play, so that a recomputation of the access key
    // would be seen.
    h.accessKeys = u"k";
    MemoryPropertyBag store;
    // BackOver is the eleventh key and serves as a marker: whether it was loaded tells on which
    // side of it the failure fell.
    store.Set("BackOver", int32_t(0x0000FF));
    store.Set(row.key, row.stored);
    try {
      b.ReadProperties(store);
      // Reached only when loading did not throw. It records the failure and lets the remaining
      // rows run.
      ADD_FAILURE() << row.key << " loaded";
    } catch (const HostError& e) {
      EXPECT_EQ(e.code, row.code) << row.key;
      // The message must name the key, since the error code alone does not say which stored value
      // was at fault.
      EXPECT_NE(std::string(e.what()).find(row.key), std::string::npos) << e.what();
    }
    EXPECT_EQ(h.redraws, 0) << row.key;
    EXPECT_EQ(h.accessKeys, u"k") << row.key;
    // Zero is the value before any colour update, so the cache was not rebuilt from the
    // half-loaded properties.
    EXPECT_EQ(p.RgbBack(), 0u) << row.key;
    // BackOver loads only when the failing key comes after it.
    const bool after = KeyIndex(row.key) > KeyIndex("BackOver");
    // For example, BorderWidth comes after BackOver, so the stored 0x0000FF is there, while a
    // failure at Font leaves the initial 0.
    EXPECT_EQ(p.BackOver(), after ? 0x0000FFu : 0u) << row.key;
    EXPECT_EQ(p.BeTransparentColor(), 0u) << row.key;  // the last key never loaded
  }
}

TEST_F(Persistence, AFailingStoreEndsLoadingAtThatKey) {
  FailurePlan failures;
  // The plan names an operation and a key, so the reads before FadeCycle, the thirtieth key, go
  // through to the real store.
  failures.Fail("ReadProperty:FadeCycle");
  MemoryPropertyBag values;
  FailingStore store(values, failures);
  EXPECT_THROW(button.ReadProperties(store), HostError);
  EXPECT_EQ(probe.FadeColorStart(), 0x80000012u);  // key 29: loaded
  EXPECT_EQ(probe.FadeStep(), 0);                  // key 32: never reached
  // The default for this key is true; it is still false because loading ended before reaching it.
  EXPECT_EQ(probe.BeTransparent(), kFalse);
  EXPECT_EQ(host.redraws, 0);
}

TEST_F(Persistence, HostFailuresWhileLoading) {
  // A host that refuses Enabled ends loading there; a refused MouseIcon is the setter's to
  // ignore, and loading goes on.
  host.failing = {"SetEnabled"};
  MemoryPropertyBag store;
  store.Set("MaskColor", int32_t(0x0000FF));
  EXPECT_THROW(button.ReadProperties(store), HostError);
  // ForeColor is the second key and Enabled the third, so the colour is loaded and the font, which
  // is fourth, is not.
  EXPECT_EQ(probe.ForeColor(), 0x80000014u);
  EXPECT_EQ(probe.Font(), nullptr);

  // The assignment replaces the whole set, so Enabled is accepted again and the same button can be
  // loaded a second time.
  host.failing = {"SetMouseIcon"};
  EXPECT_NO_THROW(button.ReadProperties(store));
  EXPECT_EQ(probe.MaskColor(), 0x0000FFu);
  // There is one report in total: the first load stopped before MouseIcon, and the second reported
  // it although the host had refused the icon.
  EXPECT_EQ(host.changes, std::vector<std::string>{"MouseIcon"});

  // The ambient font is the default passed along with the Font key, so loading cannot get past
  // that key without it.
  host.failing = {"AmbientFont"};
  EXPECT_THROW(button.ReadProperties(store), HostError);
}

TEST_F(Persistence, AFailingKeyEndsSavingThere) {
  button.InitProperties();
  FailurePlan failures;
  failures.Fail("WriteProperty:CornerRounded");
  MemoryPropertyBag values;
  // With defaults kept, each successful write leaves an entry, and the size of the store tells how
  // many keys were written.
  values.keepDefaults = true;
  FailingStore store(values, failures);
  EXPECT_THROW(button.WriteProperties(store), HostError);
  // CornerRounded is the twenty-fourth key, so 23 come before it. The fatal form also protects the
  // access to the last entry below.
  ASSERT_EQ(values.Size(), 23u);
  EXPECT_EQ(values.Entries().back().first, "CaptionPosition");

  // A host query that fails is the same: the keys before it are in the store.
  host.failing = {"AmbientFont"};
  MemoryPropertyBag second;
  second.keepDefaults = true;
  EXPECT_THROW(button.WriteProperties(second), HostError);
  // The three entries are BackColor, ForeColor and Enabled; the ambient font is needed for the
  // fourth key, both as its default and to decide nothing before it.
  EXPECT_EQ(second.Size(), 3u);
  host.failing = {"MouseIcon"};
  MemoryPropertyBag third;
  third.keepDefaults = true;
  EXPECT_THROW(button.WriteProperties(third), HostError);
  // MouseIcon is the seventh key and its value is fetched from the host only when its turn comes,
  // so the six before it are already stored.
  EXPECT_EQ(third.Size(), 6u);
}


// The type library's typed defaults are the ones WriteProperties writes for a new instance, key
// by key, so neither list can change without the other.
TEST(PersistedDefaults, TheTypeLibraryHoldsWhatWritePropertiesWrites) {
  testing::FakeHost host(120, 32);
  Button button(host);
  button.InitProperties();
  RecordingBag bag;
  button.WriteProperties(bag);

  using Kind = typelib::PersistedValue::Kind;
  size_t persisted = 0;
  for (const typelib::Member& m : typelib::Interface()) {
    // Members that are not saved have no counterpart in the recorded writes, so they are left out
    // of the count as well.
    if (m.persisted.kind == Kind::NotPersisted) continue;
    ++persisted;
    SCOPED_TRACE(std::string(m.name));
    const auto call = std::find_if(bag.writes.begin(), bag.writes.end(),
                                   [&](const RecordingBag::Call& c) { return c.key == m.name; });
    // This must end the test, because the next line would otherwise dereference the end of the
    // list.
    ASSERT_NE(call, bag.writes.end()) << "not written";
    const Variant& def = call->def;
    switch (m.persisted.kind) {
      case Kind::Number:
        // A numeric default may be 16 or 32 bits wide while the type library keeps one plain
        // number, so the width is settled before comparing.
        if (const auto* v16 = std::get_if<int16_t>(&def)) {
          EXPECT_EQ(*v16, m.persisted.number);
        } else {
          ASSERT_TRUE(std::holds_alternative<int32_t>(def));
          // Colours travel as the signed 32-bit reading of their bits.
          EXPECT_EQ(int64_t(m.type == typelib::ValueType::Color
                                ? int64_t(uint32_t(std::get<int32_t>(def)))
                                : int64_t(std::get<int32_t>(def))),
                    m.persisted.number);
        }
        break;
      case Kind::Boolean:
        ASSERT_TRUE(std::holds_alternative<VBool>(def));
        // The stored value is compared as a number, so a default of true must appear in the type
        // library as -1.
        EXPECT_EQ(std::get<VBool>(def).value, m.persisted.number);
        break;
      case Kind::EmptyText:
        EXPECT_TRUE(def == Variant(String()));
        break;
      case Kind::Nothing:
        EXPECT_TRUE(IsNoObject(def));
        break;
      case Kind::AmbientFont:
        ASSERT_TRUE(std::holds_alternative<FontRef>(def));
        // This compares references: the default must be the host's own font object.
        EXPECT_EQ(std::get<FontRef>(def), host.ambientFont);
        break;
      case Kind::NotPersisted:
        break;
    }
    // A member without a typed default would have no display text either, and the other way.
    EXPECT_FALSE(m.persistedDefault.empty());
  }
  // The loop proves that each persisted member is written. Equal counts add the other direction,
  // because a key unknown to the type library would make the list of writes longer.
  EXPECT_EQ(persisted, bag.writes.size()) << "a key is written that the type library does not persist";
}

}  // namespace
}  // namespace larkspur
