// The JSON property store: conversions of every kind of value, the failures that end a load,
// what is written, and where picture paths may lead.
#include "larkspur/formfile/json_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tests/formfile/temp_folder.h"

namespace larkspur::formfile {
namespace {

using namespace std::string_literals;

// The tests here drive a JSON property store from both sides, loading typed values out of JSON
// text and writing them back, and pin the exact errors a failed conversion raises. Most loads go
// through this helper, which parses the text into a store of its own, asks for one key and hands
// back the resulting variant. Nothing is caught here, so parse and conversion errors reach the
// calling test, which checks the key, reason and code they carry. The default does double duty: it
// is the result for an absent key, and for some keys its type steers the conversion.
Variant Read(const std::string& json, std::string_view key, const Variant& def,
             StoreOptions options = {}) {
  JsonPropertyStore store = JsonPropertyStore::Parse(json, std::move(options));
  return store.ReadProperty(key, def);
}

// ---------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------
struct ReadCase {
  const char* json;
  const char* key;
  // Passed as the default of the read. For a key outside the type library its type picks the
  // result type, which is why "Extra" appears twice with the same JSON.
  Variant def;
  // Both the alternative and the value count: int16_t(7) does not satisfy a row that expects
  // int32_t(7).
  Variant expected;
};

class StoreReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StoreReads, ConvertsToTheTypeTheControlAsksFor) {
  const ReadCase& c = GetParam();
  const Variant got = Read(c.json, c.key, c.def);
  // The index is compared on its own so that a right number in the wrong integer width is reported
  // as a type mismatch, not just as an unequal value.
  EXPECT_EQ(got.index(), c.expected.index()) << c.json;
  EXPECT_TRUE(got == c.expected) << c.json;
}

// One bit pattern behind several spellings: unsigned it is 2147483663, and as a signed 32-bit
// value it is 2147483663 - 4294967296 = -2147483633. The colour rows below must all arrive at
// these bits.
const Variant kFace = int32_t(0x8000000F);
INSTANTIATE_TEST_SUITE_P(
    Table, StoreReads,
    ::testing::Values(
        // Colours: unsigned 32-bit, the two hexadecimal spellings, and the same bits signed.
        ReadCase{R"({"BackColor": 2147483663})", "BackColor", int32_t(0), kFace},
        ReadCase{R"({"BackColor": "0x8000000F"})", "BackColor", int32_t(0), kFace},
        ReadCase{R"({"BackColor": "&H8000000F&"})", "BackColor", int32_t(0), kFace},
        ReadCase{R"({"BackColor": "&hff"})", "BackColor", int32_t(0), int32_t(0xFF)},
        ReadCase{R"({"BackColor": -2147483633})", "BackColor", int32_t(0), kFace},
        ReadCase{R"({"MaskColor": 16776960})", "MaskColor", int32_t(0), int32_t(0xFFFF00)},
        // Enumerations: numbers of any 32-bit value, or a member's display text.
        ReadCase{R"({"Appearance": "XP Standard"})", "Appearance", int32_t(0), int32_t(2)},
        ReadCase{R"({"Appearance": 10})", "Appearance", int32_t(0), int32_t(10)},
        ReadCase{R"({"Appearance": -1})", "Appearance", int32_t(0), int32_t(-1)},
        ReadCase{R"({"DropEvent": "On Focus or Mouse Over or click"})", "DropEvent", int32_t(3),
                 int32_t(6)},
        ReadCase{R"({"CaptionAlign": "Bottom Right"})", "CaptionAlign", int32_t(4), int32_t(8)},
        // A 32-bit key read with a 16-bit default keeps its 32-bit value.
        ReadCase{R"({"CaptionPosition": 70000})", "CaptionPosition", int16_t(0), int32_t(70000)},
        ReadCase{R"({"CaptionPosition": "Above Picture"})", "CaptionPosition", int16_t(0),
                 int32_t(4)},
        // 16-bit integers: as stored (no clamp), extremes, fractions rounded half to even.
        ReadCase{R"({"BorderWidth": 25})", "BorderWidth", int16_t(1), int16_t(25)},
        ReadCase{R"({"FadeStep": 0})", "FadeStep", int16_t(10), int16_t(0)},
        ReadCase{R"({"FadeCycle": -32768})", "FadeCycle", int16_t(0), int16_t(-32768)},
        ReadCase{R"({"DropDepth": 2.5})", "DropDepth", int16_t(1), int16_t(2)},
        ReadCase{R"({"DropDepth": 3.5})", "DropDepth", int16_t(1), int16_t(4)},
        // Booleans: JSON Booleans, or a number converted as dispatch converts it (not 0: true).
        ReadCase{R"({"Enabled": false})", "Enabled", VBool{kTrue}, VBool{kFalse}},
        ReadCase{R"({"ShowFocus": true})", "ShowFocus", VBool{kFalse}, VBool{kTrue}},
        ReadCase{R"({"ShowFocus": 1})", "ShowFocus", VBool{kFalse}, VBool{kTrue}},
        ReadCase{R"({"ShowFocus": 5})", "ShowFocus", VBool{kFalse}, VBool{kTrue}},
        ReadCase{R"({"ShowFocus": 0})", "ShowFocus", VBool{kTrue}, VBool{kFalse}},
        // ...and the texts True and False in any case, as a script's "set" gives them.
        ReadCase{R"({"ToggleMode": "True"})", "ToggleMode", VBool{kFalse}, VBool{kTrue}},
        ReadCase{R"({"ToggleMode": "TRUE"})", "ToggleMode", VBool{kFalse}, VBool{kTrue}},
        ReadCase{R"({"Enabled": "false"})", "Enabled", VBool{kTrue}, VBool{kFalse}},
        // Strings keep everything, a NUL character included.
        ReadCase{R"({"Caption": "&Open\u0000more"})", "Caption", String(), u"&Open\0more"s},
        ReadCase{R"({"Caption": "Größe ✓"})", "Caption", String(), String(u"Größe ✓")},
        // Absent keys give the default, whatever its type.
        ReadCase{R"({})", "BorderWidth", int16_t(1), int16_t(1)},
        ReadCase{R"({})", "Picture", NoObject{}, NoObject{}},
        ReadCase{R"({"Picture": null})", "Picture", NoObject{}, NoObject{}},
        ReadCase{R"({"Font": null})", "Font", MakeFont(u"Arial", 9), NoObject{}},
        // Keys outside the type library follow the type of their default.
        ReadCase{R"({"Extra": 7})", "Extra", int32_t(0), int32_t(7)},
        ReadCase{R"({"Extra": 7})", "Extra", int16_t(0), int16_t(7)}));

// Reads a partial and then a complete font object against the same default, to show that members
// are merged one by one: what the JSON gives wins, and what it omits is taken from the default
// font.
TEST(Store, ReadsFontsWithMissingMembersFromTheDefault) {
  const FontRef ambient = MakeFont(u"MS Sans Serif", 8.25);
  // The first JSON below has no charset, so finding 1 in the result proves that it came from this
  // default. MakeFont alone leaves 0, as the font written further down shows.
  ambient->Charset = 1;
  const Variant v =
      Read(R"({"Font": {"name": "DejaVu Sans", "size": 12, "italic": true}})", "Font", ambient);
  const FontRef* f = std::get_if<FontRef>(&v);
  // Covers both a variant that holds something else and a null font. It must be an ASSERT, since
  // the lines after it dereference f twice.
  ASSERT_TRUE(f && *f);
  EXPECT_NE(f->get(), ambient.get());  // a font of its own, not the ambient object
  EXPECT_EQ((*f)->Name, u"DejaVu Sans");
  EXPECT_EQ((*f)->Size, 12.0);
  EXPECT_TRUE((*f)->Italic);
  EXPECT_FALSE((*f)->Bold);
  EXPECT_EQ((*f)->Charset, 1);

  // With each member given, nothing may leak from the default: charset 238 replaces 1, and size
  // 9.75 replaces 8.25.
  const Variant full = Read(R"({"Font": {"name": "Arial", "size": 9.75, "bold": true,
      "italic": false, "underline": true, "strikethrough": true, "charset": 238}})",
                            "Font", ambient);
  Font expected;
  expected.Name = u"Arial";
  expected.Size = 9.75;
  expected.Bold = expected.Underline = expected.Strikethrough = true;
  expected.Charset = 238;
  // Compares the font objects by content. std::get throws if the variant holds no font, which also
  // fails the test.
  EXPECT_EQ(*std::get<FontRef>(full), expected);
}

// ---------------------------------------------------------------------------------------------
// A value given as text reads as the same value in a form file
// ---------------------------------------------------------------------------------------------
TEST(ValueFromText, ReadsEveryKindAsTheFormFileSpellsIt) {
  struct Row {
    const char* key;
    // The bare text with no JSON quoting, so 42 and "42" cannot be told apart here. The key
    // decides: for Caption it is a string, for BackColor the text 255 is a number.
    const char* text;
    // Serves as the current value for ValueFromText and as the default for the file read, so both
    // conversions start from the same type.
    Variant current;
    const char* json;  // the form file's spelling of the same value
  } rows[] = {
      {"Caption", "42", String(), R"("42")"},  // a string property takes the text as it is
      {"Caption", "Say \"hi\"", String(), R"("Say \"hi\"")"},
      {"BackColor", "0x000000FF", int32_t(0), R"("0x000000FF")"},
      {"BackColor", "&H8000000F&", int32_t(0), R"("&H8000000F&")"},
      {"BackColor", "255", int32_t(0), "255"},
      {"Appearance", "XP Standard", int32_t(0), R"("XP Standard")"},
      {"Appearance", "7", int32_t(0), "7"},
      {"BorderWidth", "2.5", int16_t(1), "2.5"},
      {"ToggleMode", "true", VBool{kFalse}, "true"},
      {"ToggleMode", "True", VBool{kFalse}, R"("True")"},
      {"ToggleMode", "FALSE", VBool{kTrue}, R"("FALSE")"},
      {"Font", R"({"name": "Arial", "size": 12})", MakeFont(u"Sans", 9), R"({"name": "Arial", "size": 12})"},
      {"Picture", "null", NoObject{}, "null"},
  };
  for (const Row& row : rows) {
    const Variant fromText = ValueFromText(row.key, row.text, row.current);
    // The json column already carries its own quotes where it needs them, so it is spliced in as
    // it stands, giving for example {"BorderWidth": 2.5}.
    const Variant fromFile =
        Read(std::string("{\"") + row.key + "\": " + row.json + "}", row.key, row.current);
    // The two conversions build separate font objects, so the fonts themselves are compared and
    // not the references to them.
    if (const auto* font = std::get_if<FontRef>(&fromText)) {
      ASSERT_TRUE(std::holds_alternative<FontRef>(fromFile)) << row.key;
      EXPECT_EQ(**font, *std::get<FontRef>(fromFile)) << row.text;
    } else {
      EXPECT_TRUE(fromText == fromFile) << row.key << " " << row.text;
    }
  }
}

// The fractions matter most: 0.25 and -0.5 would both become 0 if they were first rounded to an
// integer, yet they must read as true. Minus zero and 0.0 still count as zero.
TEST(ValueFromText, ANumberForABooleanIsTrueWhenNonZeroInTheTextAndInTheFile) {
  const std::pair<const char*, Bool16> rows[] = {
      {"1", kTrue}, {"-1", kTrue}, {"2", kTrue}, {"32767", kTrue}, {"0.25", kTrue},
      {"-0.5", kTrue}, {"0", kFalse}, {"-0", kFalse}, {"0.0", kFalse}};
  for (const auto& [text, expected] : rows) {
    EXPECT_TRUE(ValueFromText("ToggleMode", text, VBool{kFalse}) == Variant(VBool{expected}))
        << text;
    // The text goes in without quotes, so the parser sees a number. In quotes it would take the
    // path for the texts True and False instead.
    EXPECT_TRUE(Read(std::string(R"({"ToggleMode": )") + text + "}", "ToggleMode",
                     VBool{kFalse}) == Variant(VBool{expected}))
        << text;
  }
}

// The current value is an int32_t for every row, whatever the key. 70000 would fit that type, yet
// BorderWidth must refuse it, so the limit has to come from the key and not from the value passed
// in.
TEST(ValueFromText, RefusesWhatTheFormFileRefuses) {
  for (const auto& [key, text] : std::vector<std::pair<const char*, const char*>>{
           {"ToggleMode", "yes"}, {"ToggleMode", "70000"}, {"BackColor", "red"},
           {"BorderWidth", "70000"},
           {"Appearance", "XP Standad"}, {"BorderWidth", "&HFF"}}) {
    EXPECT_THROW(ValueFromText(key, text, Variant(int32_t(0))), PropertyValueError)
        << key << " " << text;
  }
  // Font text is parsed as JSON, so broken syntax has to surface as a FormFileError. The current
  // font is a null reference here, which must not matter.
  EXPECT_THROW(ValueFromText("Font", "{not json", FontRef()), FormFileError);
}

// ---------------------------------------------------------------------------------------------
// Values that cannot be converted
// ---------------------------------------------------------------------------------------------
struct BadCase {
  const char* json;
  const char* key;
  Variant def;
  const char* failingKey;  // as the error names it
  const char* message;     // a part of the reason
};

class StoreRefuses : public ::testing::TestWithParam<BadCase> {};

// Each row must fail with a PropertyValueError. An exception of another type is not caught here
// and fails the test through the framework.
TEST_P(StoreRefuses, ThrowsAHostErrorNamingTheKey) {
  const BadCase& c = GetParam();
  try {
    // The result is dropped because the call is expected to throw. Reaching the FAIL below means
    // that a bad value was accepted.
    Read(c.json, c.key, c.def);
    FAIL() << "no error for " << c.json;
  } catch (const PropertyValueError& e) {
    EXPECT_EQ(e.key, c.failingKey);
    // Looks for a part of the reason, so a row can give just the words that matter to it, such as
    // "does not fit" for 1e300.
    EXPECT_NE(e.reason.find(c.message), std::string::npos) << e.reason;
    // The code is an HRESULT, where failures have the top bit set and are therefore negative as
    // signed numbers.
    EXPECT_LT(e.code, 0);
  }
}

// Several rows sit one step past a limit: -32769 for 16 bits, 2147483648 for an enumeration,
// 4294967296 for a colour and 256 for a charset. Note that a colour may use the unsigned range
// above 2147483647 while an enumeration may not. Errors inside a font name the member with a
// dotted key, such as Font.size.
INSTANTIATE_TEST_SUITE_P(
    Table, StoreRefuses,
    ::testing::Values(
        BadCase{R"({"BorderWidth": "12"})", "BorderWidth", int16_t(1), "BorderWidth",
                "\"12\" is not a 16-bit integer"},
        BadCase{R"({"BorderWidth": 70000})", "BorderWidth", int16_t(1), "BorderWidth",
                "70000 does not fit a 16-bit integer (-32768 to 32767)"},
        BadCase{R"({"PictureOffsetX": -32769})", "PictureOffsetX", int16_t(0), "PictureOffsetX",
                "does not fit a 16-bit integer"},
        BadCase{R"({"DropDepth": 1e300})", "DropDepth", int16_t(1), "DropDepth", "does not fit"},
        BadCase{R"({"Appearance": "XP Standad"})", "Appearance", int32_t(0), "Appearance",
                "\"XP Standad\" is not a member of ecAppearance (\"3d\", \"flat\""},
        BadCase{R"({"Appearance": 2147483648})", "Appearance", int32_t(0), "Appearance",
                "does not fit a 32-bit integer"},
        BadCase{R"({"Appearance": true})", "Appearance", int32_t(0), "Appearance",
                "true is not a 32-bit integer or a member's name"},
        BadCase{R"({"BackColor": "red"})", "BackColor", int32_t(0), "BackColor",
                "\"red\" is not a colour"},
        BadCase{R"({"BackColor": "0x1234567890"})", "BackColor", int32_t(0), "BackColor",
                "is not a colour"},
        BadCase{R"({"BackColor": 4294967296})", "BackColor", int32_t(0), "BackColor",
                "does not fit a 32-bit colour"},
        BadCase{R"({"Enabled": "yes"})", "Enabled", VBool{kTrue}, "Enabled",
                "\"yes\" is not true or false"},
        BadCase{R"({"Caption": 12})", "Caption", String(), "Caption", "12 is not a string"},
        BadCase{R"({"Font": "Arial"})", "Font", FontRef(), "Font", "is not a font object"},
        BadCase{R"({"Font": {"size": -1}})", "Font", FontRef(), "Font.size", "is not a font size"},
        BadCase{R"({"Font": {"colour": 1}})", "Font", FontRef(), "Font.colour",
                "a font has no member \"colour\""},
        BadCase{R"({"Font": {"bold": 1}})", "Font", FontRef(), "Font.bold",
                "1 is not true or false"},
        BadCase{R"({"Font": {"charset": 256}})", "Font", FontRef(), "Font.charset",
                "does not fit a character set"},
        BadCase{R"({"Picture": 12})", "Picture", NoObject{}, "Picture", "12 is not a picture"},
        BadCase{R"({"Picture": {"base64": "!!!"}})", "Picture", NoObject{}, "Picture",
                "not valid base64"},
        BadCase{R"({"Picture": "missing.png"})", "Picture", NoObject{}, "Picture",
                "picture file \"missing.png\" not found"}));

// A stand-in for the control: reads its keys in order and stops at the first failure, as
// ReadProperties does.
struct StandIn : Control {
  void InitProperties() override {}
  // Each field is assigned only after its read has returned, so a throw leaves that field and
  // those after it as they were. std::get also insists on the exact alternative, and would throw
  // if the store returned another type.
  void ReadProperties(PropertyBag& store) override {
    a = std::get<int16_t>(store.ReadProperty("BorderWidth", int16_t(1)));
    b = std::get<int32_t>(store.ReadProperty("Appearance", int32_t(0)));
    c = std::get<String>(store.ReadProperty("Caption", String()));
  }
  // The defaults must match those in ReadProperties. A value equal to its default is left out when
  // written, and a later read fills it in from the default given there.
  void WriteProperties(PropertyBag& store) override {
    store.WriteProperty("BorderWidth", a, int16_t(1));
    store.WriteProperty("Appearance", b, int32_t(0));
    store.WriteProperty("Caption", c, String());
  }
  void OnPaint() override {}
  void OnResize() override {}
  void OnShow() override {}
  void OnHide() override {}
  void OnAmbientChanged(std::string_view) override {}
  void OnTerminate() override {}
  void OnMouseDown(int16_t&, int16_t&, float&, float&) override {}
  void OnMouseMove(int16_t&, int16_t&, float&, float&) override {}
  void OnMouseUp(int16_t&, int16_t&, float&, float&) override {}
  void OnClick() override {}
  void OnDblClick() override {}
  void OnKeyDown(int16_t&, int16_t&) override {}
  void OnKeyPress(int16_t&) override {}
  void OnKeyUp(int16_t&, int16_t&) override {}
  void OnAccessKeyPress(int16_t&) override {}
  void OnGotFocus() override {}
  void OnLostFocus() override {}
  void OnTimer(TimerId) override {}
  int16_t a = 0;
  int32_t b = 0;
  // Differs from the default that ReadProperties passes for Caption, so even a read that found no
  // key would change it and be noticed.
  String c = u"untouched";
};

// BorderWidth is read first and keeps its 5, "Nope" then throws, and the valid Caption behind it
// is never reached. A failed load therefore leaves a control partly filled, with no rollback.
TEST(Store, AFailingKeyEndsTheLoadThere) {
  StandIn control;
  JsonPropertyStore store = JsonPropertyStore::Parse(
      R"({"BorderWidth": 5, "Appearance": "Nope", "Caption": "never read"})");
  EXPECT_THROW(control.ReadProperties(store), HostError);
  EXPECT_EQ(control.a, 5);
  EXPECT_EQ(control.b, 0);
  EXPECT_EQ(control.c, u"untouched");
}

// ---------------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------------
TEST(Store, WritesOnlyWhatDiffersFromTheDefaults) {
  JsonPropertyStore store;
  store.WriteProperty("BackColor", int32_t(0x8000000F), int32_t(0x8000000F));
  // 0x80000012 is negative as an int32_t but is written unsigned, as 2147483666. Appearance, being
  // an enumeration, keeps its sign when written.
  store.WriteProperty("ForeColor", int32_t(0x80000012), int32_t(0x80000014));
  store.WriteProperty("Appearance", int32_t(2), int32_t(0));
  // The value and the default differ in width but are both 0. They count as equal, so no key is
  // written.
  store.WriteProperty("CaptionPosition", int32_t(0), int16_t(0));
  store.WriteProperty("BorderWidth", int16_t(25), int16_t(1));
  store.WriteProperty("Enabled", VBool{kFalse}, VBool{kTrue});
  store.WriteProperty("ShowFocus", VBool{kFalse}, VBool{kFalse});
  // A Boolean of 1 is neither kTrue nor kFalse. It differs from the default and is written as
  // plain true.
  store.WriteProperty("ToggleValue", VBool{1}, VBool{kFalse});
  // A null picture reference and NoObject both mean no picture, so nothing is written. The empty
  // picture on the next line is an object, differs from NoObject and does get its key.
  store.WriteProperty("MouseIcon", PictureRef(), NoObject{});
  store.WriteProperty("Picture", MakeEmptyPicture(), NoObject{});
  store.WriteProperty("Caption", String(u"a\0b", 3), String());
  // Two separate font objects with equal members count as equal, so the comparison with the
  // default goes by content and not by identity.
  store.WriteProperty("Font", MakeFont(u"MS Sans Serif", 8.25), MakeFont(u"MS Sans Serif", 8.25));
  // The expected text is compact and lists the keys in the order they were written, not sorted by
  // name. Reordering the calls above changes this string.
  EXPECT_EQ(store.Dump(-1),
            R"({"ForeColor":2147483666,"Appearance":2,"BorderWidth":25,"Enabled":false,)"
            R"("ToggleValue":true,"Picture":"","Caption":"a\u0000b"})");

  // A value set back to its default disappears again.
  store.WriteProperty("BorderWidth", int16_t(1), int16_t(1));
  EXPECT_FALSE(store.Has("BorderWidth"));

  // Name, size and bold differ from the default, yet the whole font is written. A font is kept or
  // left out as a unit, never member by member.
  store.WriteProperty("Font", MakeFont(u"Arial", 10, true), MakeFont(u"MS Sans Serif", 8.25));
  EXPECT_NE(store.Dump(-1).find(R"("Font":{"name":"Arial","size":10.0,"bold":true,)"
                                R"("italic":false,"underline":false,"strikethrough":false,)"
                                R"("charset":0})"),
            std::string::npos)
      << store.Dump(-1);
}

TEST(Store, WrittenValuesReadBackUnchanged) {
  // A Boolean other than -1 or 0 is written as what a load makes of it, true; a caption with
  // a lone surrogate, which UTF-8 cannot hold, as its code units.
  const String lone = String(u"a") + char16_t(0xD800) + u"b" + char16_t(0xDFFF);
  // Key, value written, value expected back. The last two differ only for the Booleans 5 and -2,
  // which come back as kTrue. The length 5 in the caption counts UTF-16 units: x, NUL, y and the
  // two surrogates of the emoji.
  const std::vector<std::tuple<std::string, Variant, Variant>> values = {
      {"BackColor", int32_t(0x80000012), int32_t(0x80000012)},
      {"ForeHighlight", int32_t(0xC66938), int32_t(0xC66938)},
      {"Appearance", int32_t(-7), int32_t(-7)},
      {"CaptionPosition", int32_t(70000), int32_t(70000)},
      {"FadeCycle", int16_t(-1), int16_t(-1)},
      {"ToggleMode", VBool{kTrue}, VBool{kTrue}},
      {"ToggleValue", VBool{5}, VBool{kTrue}},
      {"AutoColor", VBool{-2}, VBool{kTrue}},
      {"Caption", String(u"x\0y\U0001F600", 5), String(u"x\0y\U0001F600", 5)},
      {"Caption", lone, lone},
  };
  for (const auto& [k, v, back] : values) {
    JsonPropertyStore out;
    // Empty equals none of these values, so the key is written for each row and the read below
    // cannot pass merely by returning its default.
    out.WriteProperty(k, v, Empty{});
    JsonPropertyStore in = JsonPropertyStore::Parse(out.Dump());
    // CaptionPosition is read with a 16-bit default on purpose: 70000 must come back as a 32-bit
    // value rather than be narrowed to the default's type.
    const Variant def = k == "CaptionPosition" ? Variant(int16_t(0)) : v;
    EXPECT_TRUE(in.ReadProperty(k, def) == back) << k << " " << out.Dump();
  }
}

// ---------------------------------------------------------------------------------------------
// Picture paths
// ---------------------------------------------------------------------------------------------
TEST(Store, RefusesPicturePathsOutsideTheFormsFolder) {
  testing::TempFolder dir;
  const auto forms = dir / "forms";
  std::filesystem::create_directories(forms / "icons");
  dir.Write("outside.png", "not an image");
  // The link's own path lies inside the forms folder and has no ".." in it; only its target is
  // outside. Refusing it takes a check of the resolved path, as the text alone looks harmless.
  std::filesystem::create_symlink(dir / "outside.png", forms / "icons" / "link.png");

  const std::string absolute = (dir / "outside.png").string();
  // The second path goes down into icons and then up twice, which ends beside the forms folder.
  // Counting only a leading ".." would miss it.
  const char* refused[] = {"../outside.png", "icons/../../outside.png", "icons/link.png"};
  StoreOptions strict{forms, false, nullptr};
  for (const std::string& text :
       {absolute, std::string(refused[0]), std::string(refused[1]), std::string(refused[2])}) {
    // The absolute path comes from the system's temporary folder, so it is dumped as a JSON string
    // to have its quotes and escapes right.
    const std::string json = nlohmann::json(text).dump();
    try {
      Read(R"({"Picture": )" + json + "}", "Picture", NoObject{}, strict);
      FAIL() << "accepted " << text;
    } catch (const PropertyValueError& e) {
      EXPECT_EQ(e.key, "Picture");
      // The reason must mention the setting that would permit the path, so that the refusal is
      // told apart from a missing or unreadable file.
      EXPECT_NE(e.reason.find("allow outside pictures"), std::string::npos) << e.reason;
    }
  }
  // Allowed explicitly, the same paths reach the file (which here is no image).
  StoreOptions lenient{forms, true, nullptr};
  // Getting "cannot be read" here instead of the refusal shows that the paths now lead to
  // outside.png, whose content is then rejected as no image.
  for (const char* text : refused) {
    try {
      Read(R"({"Picture": ")" + std::string(text) + R"("})", "Picture", NoObject{}, lenient);
      FAIL() << "read a file that is no image";
    } catch (const PropertyValueError& e) {
      EXPECT_NE(e.reason.find("cannot be read"), std::string::npos) << text << ": " << e.reason;
    }
  }
  // A path that stays inside after "..", and a missing file, are not refused for their place.
  try {
    // The path comes back to the forms folder itself, so even the strict options let it through to
    // the search for the file, which then fails.
    Read(R"({"Picture": "icons/../gone.png"})", "Picture", NoObject{}, strict);
    FAIL() << "read a missing file";
  } catch (const PropertyValueError& e) {
    EXPECT_NE(e.reason.find("not found"), std::string::npos) << e.reason;
  }
}

// A picture path that names no regular file says what it names, as a form file does; "not
// found" is kept for a path with nothing there. Nothing at such a path is opened, so a FIFO
// nobody writes to costs no wait.
TEST(Store, APicturePathThatNamesNoFileSaysWhatItNames) {
  namespace fs = std::filesystem;
  testing::TempFolder dir;
  const fs::path forms = dir / "forms";
  fs::create_directories(forms / "icons");
  // An ASSERT, because the FIFO rows below mean nothing without it. The message carries the
  // system's reason, read from errno.
  ASSERT_EQ(::mkfifo((forms / "pipe.png").c_str(), 0600), 0) << std::strerror(errno);
  // A relative link target is resolved from the folder that holds the link, so this reaches the
  // FIFO in forms. The error must still name the path as given, to-pipe.png.
  fs::create_symlink("pipe.png", forms / "to-pipe.png");
  fs::create_symlink("/dev/zero", forms / "zero.png");
  const fs::path locked = dir.Write("forms/locked.png", "\x89PNG\r\n");
  // With no permission bits left, an ordinary user's attempt to open the file fails with
  // "Permission denied", the text its row expects.
  fs::permissions(locked, fs::perms::none);

  struct Row {
    std::string path;
    std::string reason;
    // A FIFO, a device and a folder share the code of a missing file, and only the reason tells
    // them apart. The unreadable file alone has a code of its own.
    HRESULT code;
  };
  const std::string kFifo = "cannot be read: it is a FIFO, not a regular file";
  const std::string kDevice = "cannot be read: it is a character device, not a regular file";
  const std::vector<Row> rows{
      {"pipe.png", "picture file \"pipe.png\" " + kFifo, kFileNotFound},
      {"to-pipe.png", "picture file \"to-pipe.png\" " + kFifo, kFileNotFound},
      {"/dev/null", "picture file \"/dev/null\" " + kDevice, kFileNotFound},
      {"zero.png", "picture file \"zero.png\" " + kDevice, kFileNotFound},
      {"icons", "picture file \"icons\" cannot be read: it is a folder", kFileNotFound},
      {"gone.png", "picture file \"gone.png\" not found", kFileNotFound},
      {"icons/gone/x.png", "picture file \"icons/gone/x.png\" not found", kFileNotFound},
      {"locked.png", "picture file \"locked.png\" cannot be read: Permission denied",
       kAccessDenied},
  };
  // The device paths lead out of the form's folder, which these options allow.
  const StoreOptions options{forms, true, nullptr};
  for (const Row& row : rows) {
    // Adds the path to any failure reported in this pass of the loop, since the checks are shared
    // by all the rows.
    SCOPED_TRACE(row.path);
    // Permission bits do not stop root, so the file may be readable after all and the expected
    // error would not come. The process is asked directly, and only this row is left out.
    if (row.path == "locked.png" && ::access(locked.c_str(), R_OK) == 0) {
      std::cout << "[ SKIPPED  ] the row of an unreadable file: this process may read every "
                   "file (running as root)\n";
      continue;
    }
    try {
      Read(R"({"Picture": )" + nlohmann::json(row.path).dump() + "}", "Picture", NoObject{},
           options);
      FAIL() << "read " << row.path;
    } catch (const PropertyValueError& e) {
      EXPECT_EQ(e.key, "Picture");
      // Compares the whole reason, unlike the tests above that look for a part of it, so any
      // change of wording has to be made in this table too.
      EXPECT_EQ(e.reason, row.reason);
      EXPECT_EQ(e.code, row.code);
    }
  }
}

TEST(Base64, RoundTripsEveryTailLengthAndRefusesJunk) {
  // Lengths 0 to 4 cover an empty input and each padding: one byte over a group of three gives
  // "==", two bytes give "=". The s suffix keeps the zero byte in the last string, which otherwise
  // would end after \xff.
  for (const std::string& s : {""s, "f"s, "fo"s, "foo"s, "foob"s, "\xff\x00\x80"s}) {
    std::string back;
    ASSERT_TRUE(DecodeBase64(EncodeBase64(s), back)) << s;
    EXPECT_EQ(back, s);
  }
  // "foo" fills one group as Zm9v. The b left over, 01100010, splits into 011000 (Y) and 10 padded
  // with zeros to 100000 (g), followed by two pad characters.
  EXPECT_EQ(EncodeBase64("foob"), "Zm9vYg==");
  std::string out;
  // A line break inside the text is skipped, so wrapped base64 still decodes.
  EXPECT_TRUE(DecodeBase64("Zm9v\nYg==", out));
  EXPECT_EQ(out, "foob");
  // In order: a pad character short, unused bits that are not zero (h is 100001 where g is
  // 100000), data after padding, a character outside the alphabet, six bits that make no byte, and
  // one pad character too many.
  for (const char* bad : {"Zm9vYg=", "Zm9vYh==", "Zg=a", "Zm9*", "Z", "Zm9vY==="})
    EXPECT_FALSE(DecodeBase64(bad, out)) << bad;
}

}  // namespace
}  // namespace larkspur::formfile

#include "formfile/json_detail.h"

namespace larkspur::formfile {
namespace {

TEST(LineOfPath, FindsKeysPastTrickyStrings) {
  // The strings hold brackets, braces and an escaped quote that a plain count of brackets would
  // trip over. The text spans five lines, and the key "a" occurs on the first and again on the
  // last.
  const std::string text =
      "{\"a\": \"x}\\\"{[\",\n"
      " \"b\": [1, {\"c\": \"]\"},\n"
      "   {\"d\": 2}],\n"
      " \"e\": {\"f\":\n"
      "   3}, \"a\": 4}";
  // Makes sure the sample is valid JSON, so that a wrong line below points at LineOfPath and not
  // at a slip in the text.
  ASSERT_TRUE(nlohmann::json::accept(text));
  using P = std::vector<detail::PathStep>;
  const std::pair<P, int> cases[] = {
      {{{"a"}}, 5},  // a repeated key: the last one, as the parser keeps
      {{{"b"}}, 2},        {{{"b"}, {"", 1}}, 2}, {{{"b"}, {"", 2}, {"d"}}, 3},
      {{{"e"}, {"f"}}, 4}, {{{"b"}, {"", 7}}, 2},  // no such element: the deepest step found
      {{{"z"}}, 0},
  };
  for (const auto& [path, line] : cases)
    EXPECT_EQ(detail::LineOfPath(text, path), line) << path.front().key;
}

}  // namespace
}  // namespace larkspur::formfile
