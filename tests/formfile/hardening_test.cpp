// Hostile and unlucky input to form files: every bound for every kind of JSON number, nesting,
// numbers beyond a double, paths with NUL, fonts that cannot be drawn, the pixel budget, and
// saves that load again to the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "larkspur/dispatch.h"
#include "larkspur/formfile.h"
#include "larkspur/formfile/json_store.h"
#include "larkspur/headless/form.h"
#include "larkspur/headless/property_bag.h"
#include "larkspur/typelib.h"
#include "platform/picture_io.h"
#include "platform/png.h"
#include "tests/formfile/temp_folder.h"

namespace larkspur::formfile {
namespace {

using nlohmann::json;

// Returns a w x h picture as PNG bytes. The seed's multiplier is odd, so two seeds that differ in
// their low 24 bits give a different first pixel, and small seeds such as 0, 1 and 2 give distinct
// pictures of equal size.
std::string Png(int w, int h, uint32_t seed) {
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  for (size_t i = 0; i < px.size(); ++i)
    px[i] = (seed * 2654435761u + uint32_t(i) * 40503u) & 0xFFFFFF;
  std::string out;
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this function
  // returns a string.
  EXPECT_TRUE(platform::EncodePng(w, h, px.data(), out));
  return out;
}

// A form of one control "OK"; `set` puts a value in place.
std::string FormWith(const std::function<void(json&)>& set) {
  json doc = {{"form", {{"width", 100}, {"height", 40}}},
              {"controls",
               {{{"type", "Larkspur.Button"},
                 {"name", "OK"},
                 {"width", 80},
                 {"height", 24},
                 {"properties", json::object()}}}}};
  set(doc);
  return doc.dump(1);
}

// The message of loading `text`, or "" when it loads.
std::string LoadMessage(const std::string& text, const LoadOptions& options = {},
                        const std::filesystem::path& folder = ".") {
  // Only FormFileError is turned into text. An exception of another type passes through and fails
  // the calling test, so a parser error that leaks out unwrapped is noticed.
  try {
    ParseForm(text, folder, "f.json", options);
    return "";
  } catch (const FormFileError& e) {
    return e.what();
  }
}

// ---------------------------------------------------------------------------------------------
// Bounds: every key with a range, with its bounds and the values next to them written as
// unsigned, signed and floating JSON numbers.
// ---------------------------------------------------------------------------------------------
struct Bounded {
  // Used twice: to label a failure, and as the text that a refusal must contain. It has to be
  // spelled as the loader spells the key.
  const char* name;
  std::function<void(json&, json)> place;
  // Both ends are inclusive. They are 64 bits wide so that lo - 1 and hi + 1 can be formed even
  // for INT32_MIN and UINT32_MAX.
  int64_t lo, hi;
  bool fractions;  // a number with a fraction is taken (rounded)
};

// Each key is tried at its two bounds and one step outside them, first as an integer and then with
// a fraction, and after that with values far outside. The value goes through text each time, so
// the parser itself chooses the number type.
TEST(FormFileBounds, HoldForEveryKindOfNumber) {
  const auto control = [](const char* key) {
    return [key](json& d, json v) { d["controls"][0][key] = std::move(v); };
  };
  // With no member the value becomes the property itself; with one, it goes into an object under
  // the property, as in "Font": {"charset": 255}.
  const auto property = [](std::string key, std::string member = "") {
    return [key, member](json& d, json v) {
      json& p = d["controls"][0]["properties"];
      if (member.empty())
        p[key] = std::move(v);
      else
        p[key][member] = std::move(v);
    };
  };
  // BackColor runs from INT32_MIN to UINT32_MAX, so the same 32 bits may be written as a signed or
  // as an unsigned number. Positions and sizes refuse fractions, while properties round them.
  const std::vector<Bounded> keys = {
      {"form.width", [](json& d, json v) { d["form"]["width"] = std::move(v); }, 1, 16384, false},
      {"form.height", [](json& d, json v) { d["form"]["height"] = std::move(v); }, 1, 16384, false},
      {"left", control("left"), -32767, 32767, false},
      {"top", control("top"), -32767, 32767, false},
      {"width", control("width"), 1, 16384, false},
      {"height", control("height"), 1, 16384, false},
      {"BorderWidth", property("BorderWidth"), INT16_MIN, INT16_MAX, true},
      {"Appearance", property("Appearance"), INT32_MIN, INT32_MAX, true},
      {"BackColor", property("BackColor"), INT32_MIN, UINT32_MAX, true},
      {"Enabled", property("Enabled"), INT16_MIN, INT16_MAX, true},
      {"Font.charset", property("Font", "charset"), 0, 255, true},
      {"form.font.charset", [](json& d, json v) { d["form"]["font"]["charset"] = std::move(v); }, 0,
       255, true},
  };
  for (const Bounded& k : keys) {
    // For a charset of 0 to 255 this gives -1, 0, 255 and 256, of which the middle two must load.
    for (const int64_t n : {k.lo - 1, k.lo, k.hi, k.hi + 1}) {
      const bool inRange = n >= k.lo && n <= k.hi;
      // The same number as the parser's unsigned or signed integer, and as a float.
      const std::vector<std::pair<json, bool>> spellings = {
          {n >= 0 ? json(uint64_t(n)) : json(n), inRange},
          {json(double(n) + (n >= 0 ? 0.25 : -0.25)), inRange && k.fractions},
      };
      // The quarter points away from zero and rounds back to n: 255.25 becomes 255 and is taken as
      // a charset, 256.25 becomes 256 and is refused. A form width of 1.25 is refused although 1
      // is in range, since that key takes no fractions.
      for (const auto& spelling : spellings) {
        const json& value = spelling.first;
        const bool ok = spelling.second;
        const std::string text = FormWith([&](json& d) { k.place(d, value); });
        const std::string message = LoadMessage(text);
        EXPECT_EQ(message.empty(), ok) << k.name << " = " << value.dump() << ": " << message;
        if (!ok) {
          EXPECT_NE(message.find(k.name), std::string::npos) << message;
        }
      }
    }
    // Far beyond every bound, as each kind of number.
    for (const char* far : {"18446744073709551615", "-9223372036854775808", "1e300", "-1e300"}) {
      // 18446744073709551615 is the telling case: cut to a signed 64-bit integer it would be -1,
      // which is within range for "left" or BorderWidth. The bound has to be checked before the
      // number is narrowed.
      const std::string message =
          LoadMessage(FormWith([&](json& d) { k.place(d, json::parse(far)); }));
      EXPECT_NE(message.find(k.name), std::string::npos) << k.name << " = " << far << message;
    }
  }
  // A width of 0 gets the documented range, like every other width out of range.
  EXPECT_EQ(LoadMessage(FormWith([](json& d) { d["form"]["width"] = 0; })),
            "f.json, line 13: key \"form.width\": 0 is out of range (1 to 16384)");
}

// ---------------------------------------------------------------------------------------------
// Messages for what the parser must never see, and for values too long to quote
// ---------------------------------------------------------------------------------------------
struct Refused {
  // Also becomes the name of the test case, so it may hold only letters, digits and underscores,
  // and must be unique in the table.
  const char* name;
  std::string text;
  // The whole message, compared for equality. A change of wording, line number or shortening in
  // the loader must be repeated here.
  std::string message;
};

class Refuses : public ::testing::TestWithParam<Refused> {};

TEST_P(Refuses, WithTheProjectsOwnMessage) {
  EXPECT_EQ(LoadMessage(GetParam().text), GetParam().message);
}

// An array nested `levels` deep with nothing inside: Deep(2) is "[[]]".
std::string Deep(size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

// Long enough that a message quoting it in full would be useless. The expected texts show names,
// keys and values cut short and ended with three dots.
const std::string kLong(100000, 'x');

// Inputs that a json value cannot hold, such as 1e400 or an integer of 401 digits, are written out
// as text; the others are built with FormWith. The last argument names each case after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, Refuses,
    ::testing::Values(
        Refused{"NumberBeyondADouble",
                "{\"form\": {\"width\": 10, \"height\": 10}, \"controls\": [\n"
                "{\"type\": \"Larkspur.Button\", \"name\": \"OK\", \"width\": 8, \"height\": 8,\n"
                " \"properties\": {\"BorderWidth\": 1e400}}]}",
                "f.json, line 3: control \"OK\", key \"BorderWidth\": 1e400 is beyond the range "
                "of a number"},
        Refused{"IntegerBeyondADouble",
                "{\"form\": {\"width\": 10, \"height\": 1" + std::string(400, '0') + "}}",
                "f.json, line 1: key \"form.height\": 1000000000000000000000000000000000000... "
                "is beyond the range of a number"},
        Refused{"NumberInAControlWithoutName",
                "{\"form\": {\"width\": 10, \"height\": 10}, \"controls\": [\n"
                "{\"properties\": {\"Font\": {\"size\": -1e999}}}]}",
                "f.json, line 2: control \"controls[0]\", key \"Font.size\": -1e999 is beyond "
                "the range of a number"},
        Refused{"DeepNesting",
                "{\"form\": {\"width\": 10, \"height\": 10}, \"controls\": [\n"
                "{\"name\": \"OK\", \"properties\": {\"Caption\": " +
                    Deep(200000) + "}}]}",
                "f.json, line 2: control \"controls[0]\", key \"Caption[0][0][0][0][0][0][0][0]"
                "[0][0]...\": nested deeper than 32 levels"},
        Refused{"LongValue",
                FormWith([](json& d) { d["controls"][0]["properties"]["BorderWidth"] = kLong; }),
                "f.json, line 7: control \"OK\", key \"BorderWidth\": "
                "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... is not a 16-bit integer"},
        Refused{"LongKeyAndName", FormWith([](json& d) {
                  // The control's name and the property's key are both too long, to show that each
                  // is shortened by itself and the end of the message survives.
                  d["controls"][0]["name"] = kLong;
                  d["controls"][0]["properties"][kLong] = 1;
                }),
                "f.json, line 7: control \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\", key "
                "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\": unknown property"},
        Refused{"LongNestedValue", FormWith([](json& d) {
                  // An object holding an array of two long strings. The message quotes the start
                  // of the whole value as compact JSON, not just one string out of it.
                  d["controls"][0]["properties"]["Caption"] = {{"a", {kLong, kLong}}};
                }),
                "f.json, line 7: control \"OK\", key \"Caption\": "
                "{\"a\":[\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... is not a string"},
        Refused{"NulInPicturePath", FormWith([](json& d) {
                  // The length 11 counts the NUL: 6 for "ok.png", 1 for the NUL, 4 for ".txt".
                  // Without it the string would end at "ok.png" and the case would test an
                  // ordinary path.
                  d["controls"][0]["properties"]["Picture"] = std::string("ok.png\0.txt", 11);
                }),
                "f.json, line 7: control \"OK\", key \"Picture\": the picture path "
                "\"ok.png\\u0000.txt\" contains a NUL character"},
        Refused{"BadCodeUnit", FormWith([](json& d) {
                  d["controls"][0]["properties"]["Caption"] = {{"utf16", {65, 65536}}};
                }),
                "f.json, line 8: control \"OK\", key \"Caption.utf16\": 65536 does not fit a "
                "UTF-16 code unit (0 to 65535)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormFilePaths, FailuresAreTheProjectsOwnAndANulIsRefused) {
  testing::TempFolder dir;
  headless::Form form(50, 20);
  form.AddControl<Button>("A", 0, 0, 40, 20).InitNew();
  // The form itself can be saved, so only the path can fail. Joining "" to the folder adds a
  // trailing slash, which makes the path name a folder. The file name with a NUL needs its length,
  // 7, to keep what follows the NUL.
  const std::vector<std::pair<std::filesystem::path, std::string>> cases = {
      {"", "form: cannot be saved: no file name was given"},
      {dir / "no" / "such" / "f.json",
       (dir / "no" / "such" / "f.json").string() + ": cannot be saved: cannot create a file in " +
           (dir / "no" / "such").string() + ": No such file or directory"},
      {dir.path() / "",
       dir.path().string() + "/: cannot be saved: the path names a folder, not a file"},
      {std::string("f\0.json", 7),
       "f\\0.json: cannot be saved: the file name contains a NUL "
       "character"},
  };
  for (const auto& [path, message] : cases) {
    try {
      SaveForm(form, path);
      ADD_FAILURE() << "saved to " << path;
    } catch (const FormFileError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  // A name cut at its NUL would have created "f" in the working directory.
  EXPECT_FALSE(std::filesystem::exists("f"));

  // Nor is the part before a NUL read.
  const auto file = dir.Write("f.json", R"({"form": {"width": 9, "height": 9}})");
  // The file "f.json" exists and is a valid form, so a loader that stopped at the NUL would
  // succeed here instead of failing for a missing file.
  try {
    LoadForm(file.string() + std::string("\0.txt", 5));
    ADD_FAILURE() << "loaded";
  } catch (const FormFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              file.string() + "\\0.txt: cannot be read: the file name contains a NUL character");
  }
}

// A form that no load would take back is not saved: names and places are checked as a load
// checks them.
TEST(FormFileSave, RefusesControlsALoadWouldRefuse) {
  struct Case {
    const char* why;
    std::string name;
    int left, width;
    // The key that the FormFileError must carry, naming the value at fault.
    std::string key;
  };
  // "A" collides with the good control added first. 40000 is above the largest position, 32767,
  // and a width of 0 is below the smallest, 1.
  const std::vector<Case> cases = {
      {"same name", "A", 0, 40, "name"},        {"no name", "", 0, 40, "name"},
      {"not UTF-8", "\xff\xfe", 0, 40, "name"}, {"far left", "Far", 40000, 40, "left"},
      {"no width", "Thin", 0, 0, "width"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    headless::Form form(50, 20);
    form.AddControl<Button>("A", 0, 0, 40, 20).InitNew();
    // Outside the try block: adding such a control must succeed, because the refusal is expected
    // from the save.
    form.AddControl<Button>(c.name, c.left, 0, c.width, 20).InitNew();
    try {
      FormToJson(form, ".");
      ADD_FAILURE() << "saved";
    } catch (const FormFileError& e) {
      EXPECT_EQ(e.key, c.key) << e.what();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Fonts that cannot be drawn or saved are refused wherever they come in
// ---------------------------------------------------------------------------------------------
TEST(BadFonts, AreRefusedWhereverTheyComeIn) {
  struct Case {
    const char* name;
    double size;
    // Wider than the 0 to 255 a charset may have, so that 256 and -1 can be stored in the font and
    // reach the checks.
    int16_t charset;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // 32767.5 is just past 32767, a size that RandomFont uses and that has to survive a save and a
  // load.
  const Case cases[] = {{"NaN", std::nan(""), 0}, {"+inf", inf, 0},      {"-inf", -inf, 0},
                        {"zero", 0.0, 0},         {"negative", -1.0, 0}, {"huge", 32767.5, 0},
                        {"charset 256", 9, 256},  {"charset -1", 9, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Making the font and setting its charset raise no error. The checks sit where a font is
    // handed to a button, a form or a save.
    auto bad = MakeFont(u"DejaVu Sans", c.size);
    bad->Charset = c.charset;
    headless::Form form(100, 40);
    headless::Site& site = form.AddControl<Button>("OK", 0, 0, 80, 24);
    site.InitNew();
    Button& b = site.As<Button>();
    // Kept to show below that two refused assignments, one direct and one by name, leave the
    // button with the font it had.
    const FontRef before = b.get_Font();

    try {
      b.putref_Font(bad);
      ADD_FAILURE() << "putref_Font took it";
    } catch (const HostError& e) {
      EXPECT_EQ(e.code, CTL_E_INVALIDPROPERTYVALUE);
    }
    dispatch::ExcepInfo excep;
    // The same refusal through the dispatch layer comes back as a return code, with the host's
    // error code in the ExcepInfo, and not as a C++ exception.
    EXPECT_EQ(dispatch::PutProperty(b, "Font", Variant(FontRef(bad)), &excep), DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, CTL_E_INVALIDPROPERTYVALUE);
    EXPECT_EQ(b.get_Font(), before);
    EXPECT_THROW(form.SetFont(bad), HostError);
    EXPECT_NE(form.Font(), bad);
    // The stored-properties route: the bag accepts the bad font, and the control must refuse it
    // while loading.
    headless::MemoryPropertyBag store;
    store.Set("Font", Variant(FontRef(bad)));
    headless::Site& loaded = form.AddControl<Button>("Loaded", 0, 0, 80, 24);
    try {
      loaded.Load(store);
      ADD_FAILURE() << "ReadProperties took it";
    } catch (const HostError& e) {
      EXPECT_EQ(e.code, CTL_E_INVALIDPROPERTYVALUE);
    }
    // The control whose load failed is taken off again, so that the save below can only complain
    // about "OK".
    form.RemoveSite(loaded);

    // Changed through its reference afterwards, it is refused by the save, which would
    // otherwise write what no load takes. (A new button shares the form's font: it gets one
    // of its own first.)
    b.putref_Font(MakeFont(u"DejaVu Sans", 9));
    // The button holds this same font object, so the change reaches it without passing the check
    // in putref_Font.
    b.get_Font()->Size = c.size;
    b.get_Font()->Charset = c.charset;
    try {
      FormToJson(form, ".");
      ADD_FAILURE() << "saved";
    } catch (const FormFileError& e) {
      EXPECT_EQ(e.control, "OK");
      EXPECT_EQ(e.key, "Font");
    }
  }
  // In a file: the form's font and a button's.
  EXPECT_NE(LoadMessage(FormWith([](json& d) {
              d["form"]["font"] = {{"size", 40000}};
            })).find("key \"form.font.size\": 40000 is not a font size"),
            std::string::npos);
  EXPECT_NE(LoadMessage(FormWith([](json& d) {
              d["controls"][0]["properties"]["Font"] = {{"charset", 300}};
            })).find("key \"Font.charset\": 300 does not fit"),
            std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// One pixel budget per form; the same embedded data is decoded once
// ---------------------------------------------------------------------------------------------
TEST(PixelBudget, CountsEachDistinctPictureOnceForTheWholeForm) {
  testing::TempFolder dir;
  for (int i = 0; i < 3; ++i) dir.Write("p" + std::to_string(i) + ".png", Png(10, 10, uint32_t(i)));
  const json embedded = {{"base64", EncodeBase64(Png(10, 10, 7))}};
  // Builds a form of four buttons, each with the same pictures: `files` slots by path, then
  // `embeds` slots with the same base64 data. The two counts together must not exceed the five
  // slots.
  const auto form = [&](int files, int embeds, int extra) {
    json doc = {{"form", {{"width", 100}, {"height", 40}}}, {"controls", json::array()}};
    const char* slots[] = {"Picture", "PictureDown", "PictureOver", "PictureFocus",
                           "PictureDisabled"};
    for (int c = 0; c < 4; ++c) {
      json props = json::object();
      // Every control uses the same files and the same embedded data again.
      for (int i = 0; i < files; ++i) props[slots[i]] = "p" + std::to_string(i) + ".png";
      for (int i = 0; i < embeds; ++i) props[slots[files + i]] = embedded;
      // Only the last button gets the extra picture, so the message must name B3.
      if (extra && c == 3) props["MouseIcon"] = {{"base64", EncodeBase64(Png(10, 10, 99))}};
      doc["controls"].push_back({{"type", "Larkspur.Button"},
                                 {"name", "B" + std::to_string(c)},
                                 {"width", 20},
                                 {"height", 20},
                                 {"properties", props}});
    }
    return doc.dump(1);
  };
  LoadOptions options;
  // Three files and one embedded picture, 100 pixels each, use the budget exactly. Counted per
  // use, four buttons with five slots would need 2000.
  options.pixelBudget = 400;  // four distinct 10 x 10 pictures
  FormDocument doc = ParseForm(form(3, 2, 0), dir.path(), "f.json", options);
  // Different slots of different buttons, both filled from the embedded data: they must share one
  // picture object, not two equal ones.
  EXPECT_EQ(doc.button("B0").get_PictureFocus(), doc.button("B3").get_PictureDisabled());
  EXPECT_EQ(doc.button("B0").get_Picture(), doc.button("B3").get_Picture());

  // The extra picture has its own seed, so it is a fifth distinct one and brings the total to 500
  // pixels.
  const std::string message = LoadMessage(form(3, 2, 1), options, dir.path());
  EXPECT_NE(message.find("control \"B3\", key \"MouseIcon\": the form's pictures hold more than "
                         "400 pixels in all"),
            std::string::npos)
      << message;
  EXPECT_EQ(kMaxFormPixels, int64_t(64) << 20);
}

// ---------------------------------------------------------------------------------------------
// Save -> load -> save gives the same bytes, for random values of every kind
// ---------------------------------------------------------------------------------------------
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  // Both ends are included, and lo must not be greater than hi.
  int64_t Int(int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(engine_);
  }
  // Int gives 0 to 99, so 30 is true for the 30 values 0 to 29, 0 is never true and 100 always is.
  bool Chance(int percent) { return Int(0, 99) < percent; }
  // The vector must not be empty, as the range would then be 0 to -1. The result refers into the
  // vector, so when a temporary is passed it has to be copied within the same statement.
  template <typename T>
  const T& Pick(const std::vector<T>& v) {
    return v[size_t(Int(0, int64_t(v.size()) - 1))];
  }

 private:
  std::mt19937 engine_;
};

// A text with what is hard to carry: NUL, characters beyond 16 bits, and lone surrogates.
String RandomText(Random& r) {
  // 0xD83D followed by 0xDE00 is a valid surrogate pair; drawn in another order or alone, they are
  // lone surrogates like 0xD800 and 0xDFFF.
  const std::vector<char16_t> units = {u'a',   u'&',   u'\0',  u'"',   u'\\',  u'\n', 0x00E9,
                                       0xD83D, 0xDE00, 0xD800, 0xDFFF, 0xFFFF, u' '};
  String s;
  // Zero to twelve units, so the empty text occurs too.
  for (int64_t n = r.Int(0, 12); n > 0; --n) s += r.Pick(units);
  return s;
}

// Makes only fonts that a save accepts: a size or charset out of range here would make FormToJson
// throw. The sizes include a very small one, the largest, and one with many digits.
FontRef RandomFont(Random& r) {
  auto f = MakeFont(r.Chance(50) ? u"DejaVu Sans" : u"MS Sans Serif",
                    r.Pick(std::vector<double>{8.25, 9, 0.001, 32767, 12.3456789}));
  f->Bold = r.Chance(50);
  f->Italic = r.Chance(50);
  f->Underline = r.Chance(30);
  f->Strikethrough = r.Chance(30);
  f->Charset = int16_t(r.Int(0, 255));
  return f;
}

TEST(SaveLoadSave, GivesTheSameBytesForRandomValues) {
  testing::TempFolder dir;
  dir.Write("icons/a.png", Png(6, 5, 1));
  dir.Write("icons/b.png", Png(3, 3, 2));
  const std::string embedded = Png(4, 4, 3);
  // The fixed seed makes a failing iteration repeat in the same build. Another standard library
  // may draw other values, as the distribution's algorithm is not fixed by the standard.
  Random r(20261224);
  for (int iteration = 0; iteration < 300; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    headless::Form form(int(r.Int(1, 400)), int(r.Int(1, 300)));
    if (r.Chance(20)) form.SetFont(r.Chance(30) ? nullptr : RandomFont(r));
    // Counts down, so three controls are added as B3, B2, B1, and a form may also have none.
    for (int c = int(r.Int(0, 3)); c > 0; --c) {
      headless::Site& site =
          form.AddControl<Button>("B" + std::to_string(c), int(r.Int(-50, 50)), int(r.Int(-50, 50)),
                                  int(r.Int(1, 200)), int(r.Int(1, 100)));
      site.InitNew();
      Button& b = site.As<Button>();
      // Every property through the dispatch layer, as a program would set it; then the raw
      // values only a program can give (Booleans other than -1 and 0, a font removed).
      for (const typelib::Member& m : typelib::Interface()) {
        // A member with an empty persisted default is left out. The others are set only 40 times
        // in 100, so that saves mix set and untouched properties.
        if (m.persistedDefault.empty() || !r.Chance(40)) continue;
        Variant v;
        switch (m.type) {
          case typelib::ValueType::Color:
            // The cast to uint32_t and then int32_t keeps the bit pattern: 0xFFFFFFFF arrives as
            // -1.
            v = int32_t(uint32_t(r.Pick(std::vector<int64_t>{0, 255, 0x8000000F, 0x80000012,
                                                             0xFFFFFFFF, r.Int(0, 0xFFFFFF)})));
            break;
          case typelib::ValueType::Enumeration:
          case typelib::ValueType::Long:
            v = int32_t(r.Pick(std::vector<int64_t>{0, 1, 5, 9, -1, 70000, INT32_MIN}));
            break;
          case typelib::ValueType::Integer:
            v = int16_t(r.Int(INT16_MIN, INT16_MAX));
            break;
          case typelib::ValueType::Boolean:
            v = VBool{int16_t(r.Pick(std::vector<int64_t>{0, -1, 1, 5, -32768}))};
            break;
          case typelib::ValueType::String:
            v = RandomText(r);
            break;
          case typelib::ValueType::Font:
            if (r.Chance(30))
              v = NoObject{};
            else
              v = RandomFont(r);
            break;
          case typelib::ValueType::Picture: {
            // 0 removes the picture, 1 sets an empty one, 2 decodes embedded data, and 3 and 4
            // load the two files, so that saves meet pictures with and without a file behind them.
            const int kind = int(r.Int(0, 4));
            std::string error;
            v = kind == 0   ? Variant(NoObject{})
                : kind == 1 ? Variant(MakeEmptyPicture())
                : kind == 2
                    ? Variant(platform::LoadPictureFromMemory(embedded, &error))
                    : Variant(platform::LoadPictureFile(
                          (dir / (kind == 3 ? "icons/a.png" : "icons/b.png")).string(), &error));
            break;
          }
          default:
            // Goes on to the next member, skipping the PutProperty call below; a `break` would set
            // an empty value.
            continue;
        }
        // The result is not looked at: a value from the lists above may be refused, and what
        // counts is the state the button ends up in.
        dispatch::PutProperty(b, m.name, v);
      }
      if (r.Chance(20)) b.put_ToggleMode(int16_t(r.Int(INT16_MIN, INT16_MAX)));
      if (r.Chance(20)) b.put_BeTransparent(int16_t(r.Int(INT16_MIN, INT16_MAX)));
      if (r.Chance(15)) b.putref_Font(nullptr);
    }
    // The form's own members: default and cancel buttons, a tab order of its own.
    if (const std::vector<headless::Site*> sites = form.Sites(); !sites.empty()) {
      if (r.Chance(30)) form.SetDefault(r.Pick(sites));
      if (r.Chance(30)) form.SetCancel(r.Pick(sites));
      // With at most three controls, an index up to 5 also tries positions past the end.
      if (r.Chance(30)) form.SetTabIndex(*r.Pick(sites), int(r.Int(0, 5)));
    }
    // Saving and loading are given the same folder, as picture paths in a form are looked up
    // relative to it.
    const std::string first = FormToJson(form, dir.path());
    FormDocument loaded = ParseForm(first, dir.path(), "first.json");
    const std::string second = FormToJson(*loaded.form, dir.path());
    // Fatal, because once the bytes differ the comparisons below and the remaining iterations
    // would add only noise.
    ASSERT_EQ(second, first);
    // Equal bytes could still hide a loss on the first save: what a load gives back is what
    // the program had.
    EXPECT_EQ(loaded.form->Font() == nullptr, form.Font() == nullptr);
    for (headless::Site* site : form.Sites()) {
      const Button& had = site->As<Button>();
      // Looked up by name, so the comparison does not depend on the order in which the load
      // creates the controls.
      const Button& got = loaded.button(site->Name());
      EXPECT_EQ(got.get_Caption(), had.get_Caption());
      EXPECT_EQ(got.get_Font() == nullptr, had.get_Font() == nullptr);
      // A mismatch above does not stop the test, so both fonts are checked before they are
      // dereferenced. They are compared by value, since the loaded form has font objects of its
      // own.
      if (got.get_Font() && had.get_Font()) {
        EXPECT_EQ(*got.get_Font(), *had.get_Font());
      }
    }
    FormDocument again = ParseForm(second, dir.path(), "second.json");
    ASSERT_EQ(FormToJson(*again.form, dir.path()), second);
  }
}

}  // namespace
}  // namespace larkspur::formfile
