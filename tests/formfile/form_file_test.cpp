// Form files end to end: loading onto the headless form, saving, round trips of every property,
// pictures, the messages of bad input, atomic saving and the states brought about by input.
#include "larkspur/formfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "larkspur/formfile/json_store.h"
#include "larkspur/testing/failures.h"
#include "platform/objects.h"
#include "platform/png.h"
#include "tests/formfile/temp_folder.h"
#include "tests/support/button_probe.h"

namespace larkspur::formfile {
namespace {

using nlohmann::json;

// A small PNG whose pixels spell out their position, so a mix-up shows.
std::string TestPng(int w, int h, uint32_t seed) {
  // The cast widens the product before the multiplication, so the element count is worked out in
  // size_t rather than int.
  std::vector<uint32_t> px(size_t(w) * h);
  // The sum wraps modulo 2^32 and the mask keeps the low 24 bits, so the top byte stays 0. Because
  // 40503 is odd, two positions of one picture cannot share a value. With seed 1, pixel 0 is
  // 0x3779B1 and pixel 1 is 0x3817E8.
  for (int i = 0; i < w * h; ++i)
    px[size_t(i)] = (seed * 2654435761u + uint32_t(i) * 40503u) & 0xFFFFFF;
  std::string out;
  // A failed encoding is recorded against the running test but does not end it, and the caller
  // still gets whatever is in the string.
  EXPECT_TRUE(platform::EncodePng(w, h, px.data(), out));
  return out;
}

// Gives the pixels of a bitmap picture, and an empty vector for a null reference, a picture of
// another type or a handle that does not resolve. Two empty results compare equal, so a comparison
// of pictures means something only where one side is also known to have pixels.
std::vector<uint32_t> PicturePixels(const PictureRef& p) {
  if (!p || p->Type() != PICTYPE_BITMAP) return {};
  platform::Bitmap* b = platform::Resolve(gdi::HBITMAP{p->Handle()});
  return b ? b->ForReading().Pixels() : std::vector<uint32_t>{};
}

// Every persisted key with a value that differs from its default, spelled as a save writes it.
json EveryProperty() {
  return json::parse(R"({
    "BackColor": 255,
    "ForeColor": 2147483666,
    "Enabled": false,
    "Font": {"name": "DejaVu Sans", "size": 9.75, "bold": true, "italic": true,
             "underline": true, "strikethrough": true, "charset": 238},
    "Appearance": 7,
    "MaskColor": 12632256,
    "MouseIcon": "icons/pointer.png",
    "MousePointer": 99,
    "Picture": "icons/ok.png",
    "RightToLeft": true,
    "BackOver": 2147483661,
    "BorderColor": 1,
    "BorderColorDark": 2,
    "BorderColorMedium": 3,
    "BorderColorLight": 4,
    "BorderDrawEvent": 5,
    "BorderWidth": 25,
    "CaptionAlign": 8,
    "CaptionEffect": 3,
    "CaptionEffectEvent": 2,
    "CaptionOffsetX": -3,
    "CaptionOffsetY": 4,
    "CaptionPosition": 70000,
    "CornerRounded": 300,
    "DropDepth": -2,
    "DropEvent": 6,
    "DropMode": 2,
    "FadeColorEnd": 65280,
    "FadeColorStart": 2147483656,
    "FadeCycle": -1,
    "FadeEvent": 5,
    "FadeStep": 0,
    "ForeHighlight": 16711680,
    "ForeHighlightEvent": 1,
    "ForeDisable": 2147483648,
    "ShowFocus": true,
    "PictureDisabled": "icons/ok.png",
    "PictureDown": "icons/down.png",
    "PictureFocus": "",
    "PictureOver": {"base64": "BASE64"},
    "PicturePosition": 1,
    "PictureOffsetX": 32767,
    "PictureOffsetY": -32768,
    "ToggleMode": true,
    "ToggleValue": true,
    "AutoColor": true,
    "Caption": "&Open\u0000hidden",
    "BeTransparent": false,
    "BeTransparentColor": 0
  })");
}

// Shared ground for the tests that need pictures on disk. GoogleTest builds a new fixture object
// for each test, so files written by one test do not show up in the folder of another.
class FormFiles : public ::testing::Test {
 protected:
  // Each picture has its own seed, so one loaded under the wrong key shows in its pixels even
  // where the sizes agree, as with ok.png and down.png.
  void SetUp() override {
    // This one is kept in memory only and is not written to the folder, which leaves embedding as
    // base64 as the way it gets into a form.
    overPng = TestPng(5, 4, 3);
    dir.Write("icons/ok.png", TestPng(16, 15, 1));
    dir.Write("icons/down.png", TestPng(16, 15, 2));
    dir.Write("icons/pointer.png", TestPng(8, 8, 4));
  }
  // Builds a whole form with two buttons, the given properties going to "OK" while "Cancel" gets
  // none. The form's font, colour and default button are spelled out too, so that a save can be
  // compared with the complete document.
  json Document(json properties) {
    // A brace list becomes a JSON object when every element is a pair that starts with a string,
    // and an array otherwise. The two controls therefore form an array of objects. An empty brace
    // pair would give null, which is why the second control names json::object() for its
    // properties.
    json doc = {{"form",
                 {{"width", 240},
                  {"height", 80},
                  {"font",
                   {{"name", "DejaVu Sans"},
                    {"size", 10.0},
                    {"bold", false},
                    {"italic", false},
                    {"underline", false},
                    {"strikethrough", false},
                    {"charset", 0}}},
                  {"backColor", 2147483653u},
                  {"default", "OK"}}},
                {"controls",
                 {{{"type", "Larkspur.Button"},
                   {"name", "OK"},
                   {"left", 10},
                   {"top", 12},
                   {"width", 100},
                   {"height", 28},
                   {"properties", std::move(properties)}},
                  {{"type", "Larkspur.Button"},
                   {"name", "Cancel"},
                   {"left", 120},
                   {"top", 12},
                   {"width", 100},
                   {"height", 28},
                   {"properties", json::object()}}}}};
    return doc;
  }
  // Returns the path of the written file, ready for a load. A second document in the same test
  // needs a name of its own if the first file is still to be read.
  std::filesystem::path WriteForm(const json& doc, const char* name = "form.json") {
    return dir.Write(name, doc.dump(2));
  }
  // Picture paths in the forms, such as "icons/ok.png", are relative to the form file, so the
  // forms are written to the top of this folder.
  testing::TempFolder dir;
  std::string overPng;
};

// ---------------------------------------------------------------------------------------------
// Round trips
// ---------------------------------------------------------------------------------------------
TEST_F(FormFiles, EveryPropertyRoundTripsUnchanged) {
  json props = EveryProperty();
  // The embedded picture is made at run time, so its base64 text has to be set before the document
  // is built from these properties.
  props["PictureOver"]["base64"] = EncodeBase64(overPng);
  const json input = Document(props);
  // The same object is what gets written and what the save is compared with further down, so it
  // must stay unchanged in between.
  const auto file = WriteForm(input);

  FormDocument doc = LoadForm(file);
  Button& ok = doc.button("OK");
  // The probe reads the caption as the control holds it, which lets the part after the NUL be
  // checked.
  ButtonProbe probe{ok};
  // Loaded as stored: no clamps, system colours untranslated, the caption not cut, host-held
  // values in the host.
  EXPECT_EQ(ok.get_ForeColor(), 0x80000012u);
  // Together with the next two lines this picks values that a clamp would change: a wide border, a
  // step of 0 and a position of 70000, which would not fit 16 bits.
  EXPECT_EQ(ok.get_BorderWidth(), 25);
  EXPECT_EQ(ok.get_FadeStep(), 0);
  EXPECT_EQ(ok.get_CaptionPosition(), 70000);
  // The length is given because a plain literal would end at the NUL. It is 5 characters for
  // "&Open", 1 for the NUL and 6 for "hidden", 12 in all.
  EXPECT_EQ(probe.Caption(), String(u"&Open\0hidden", 12));
  // Enabled and MousePointer are looked up on the site rather than on the button, since the host
  // keeps them for the control.
  EXPECT_EQ(doc.Find("OK")->Props().enabled, kFalse);
  EXPECT_EQ(doc.Find("OK")->Props().mousePointer, 99);
  EXPECT_EQ(ok.get_Font()->Name, u"DejaVu Sans");
  // An empty string in the file loads as a picture object of type none, not as a null reference,
  // so the call through the pointer is valid here.
  EXPECT_EQ(ok.get_PictureFocus()->Type(), PICTYPE_NONE);
  // The embedded picture is 5 by 4, hence 20 pixels. This also makes the pixel comparison at the
  // end of the test a real one, since one side is known not to be empty.
  EXPECT_EQ(PicturePixels(ok.get_PictureOver()).size(), 20u);
  EXPECT_EQ(ok.get_Picture()->PixelWidth(), 16);
  // One file used twice is decoded once.
  EXPECT_EQ(ok.get_Picture(), ok.get_PictureDisabled());
  // The file holds the default button by name, while the form holds the site itself, so the two
  // pointers must be the same.
  EXPECT_EQ(doc.form->Default(), doc.Find("OK"));
  EXPECT_EQ(doc.form->BackColor(), 0x80000005u);

  // Saving writes back exactly what was loaded, and a second round gives the same text.
  const auto saved = dir / "saved.json";
  // The new file goes into the folder of the original, so the relative picture paths stay as they
  // were and can be compared as text.
  SaveForm(doc, saved);
  // Compared as parsed JSON, where the order of keys and the layout do not count. A key dropped or
  // added by the save makes the two differ.
  EXPECT_EQ(json::parse(testing::TempFolder::Read(saved)), input);
  // The second round starts from the file just saved, not from the form in memory, so what the
  // save wrote is itself read back.
  FormDocument again = LoadForm(saved);
  const auto savedAgain = dir / "again.json";
  SaveForm(again, savedAgain);
  // Here the raw text is compared, so key order, spacing and number format must be stable from one
  // save to the next.
  EXPECT_EQ(testing::TempFolder::Read(savedAgain), testing::TempFolder::Read(saved));
  // The two forms decoded the picture separately, so the contents are compared and not the
  // references.
  EXPECT_EQ(PicturePixels(again.button("OK").get_PictureOver()),
            PicturePixels(ok.get_PictureOver()));
}

TEST_F(FormFiles, ANewButtonSavesOnlyWhatDiffersFromTheDefaults) {
  // This form is built in code and has no file behind it, so what the save writes can come only
  // from the form and its control.
  headless::Form form(200, 60);
  headless::Site& site = form.AddControl<Button>("Command1", 5, 6, 80, 24);
  // Starts the control as a new instance rather than loading it. The caption and the empty
  // pictures expected below depend on this call; a control that is only added has an empty
  // caption.
  site.InitNew();
  const auto file = dir / "new.json";
  SaveForm(form, file);
  const json saved = json::parse(testing::TempFolder::Read(file));
  // A new instance differs from the stored defaults in its caption and its five empty pictures
  // (its font is the ambient font, which is the default of the key).
  EXPECT_EQ(saved["controls"][0]["properties"],
            json::parse(R"({"Picture": "", "PictureDisabled": "", "PictureDown": "",
                            "PictureFocus": "", "PictureOver": "", "Caption": "Command1"})"));
  // Font, colour, default and cancel button were not set on this form, so the save leaves their
  // keys out and writes only the required size.
  EXPECT_EQ(saved["form"], json::parse(R"({"width": 200, "height": 60})"));

  // Loading it back keeps the empty pictures apart from no object.
  FormDocument doc = LoadForm(file);
  // The key was saved as "", which gives an object of type none.
  EXPECT_EQ(doc.button("Command1").get_Picture()->Type(), PICTYPE_NONE);
  // This key was absent from the file, which gives no object at all. A save that treated the two
  // cases alike would fail one of these checks.
  EXPECT_EQ(doc.button("Command1").get_MouseIcon(), nullptr);
  EXPECT_EQ(doc.button("Command1").get_Caption(), u"Command1");
}

TEST_F(FormFiles, PicturesKeepTheirPathsOrAreEmbedded) {
  // The other four picture keys are left out, so the pictures put on the button below are the only
  // ones besides this one.
  const auto file = WriteForm(Document(json::parse(R"({"Picture": "icons/ok.png"})")));
  FormDocument doc = LoadForm(file);
  Button& ok = doc.button("OK");
  // A picture made in memory has no file: it is embedded.
  std::vector<uint32_t> px = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x123456, 0x654321};
  // These pixels have a zero top byte, which matters when they are compared after the round trip.
  // The reference is set on the control directly, so no path is known for it.
  ok.putref_PictureDown(Picture::FromBitmap(platform::CreateBitmap32(3, 2, px.data()), 3, 2));
  // Icons keep their AND mask, with or without alpha.
  const std::vector<uint8_t> mask = {1, 0, 0, 1, 0, 1};
  // The top bytes 00, FF, 80 and 40 cover clear, solid and partly clear pixels. Some of them meet
  // a set mask bit and others an unset one, so colour and mask must both survive on their own.
  std::vector<uint32_t> alpha = {0x00000000, 0xFF102030, 0x80405060, 0xFF000000, 0x40FFFFFF, 0};
  ok.putref_PictureFocus(
      Picture::FromIcon(platform::CreateIcon32(3, 2, px.data(), mask.data(), false), 3, 2));
  ok.putref_PictureOver(
      Picture::FromIcon(platform::CreateIcon32(3, 2, alpha.data(), mask.data(), true), 3, 2));

  // Saved into a folder below, the path is rewritten to name the same file from there.
  std::filesystem::create_directories(dir / "icons" / "more");
  // The picture lies in the folder the form is now saved to, so "icons/ok.png" shrinks to
  // "ok.png".
  SaveForm(doc, dir / "icons" / "below.json");
  EXPECT_EQ(json::parse(testing::TempFolder::Read(
                dir / "icons" / "below.json"))["controls"][0]["properties"]["Picture"],
            "ok.png");

  // Saved into another folder, from which the file could be named only through "..", which a
  // load refuses: the picture is embedded instead, unless outside paths are asked for.
  std::filesystem::create_directories(dir / "out");
  // From here the same file would be "../icons/ok.png", which is out of the form's folder.
  SaveForm(doc, dir / "out" / "form.json");
  const json saved = json::parse(testing::TempFolder::Read(dir / "out" / "form.json"));
  const json& props = saved["controls"][0]["properties"];
  // The picture is generated again with the size and seed used for ok.png, so the embedded data
  // must equal the bytes of that file.
  EXPECT_EQ(props["Picture"], json({{"base64", EncodeBase64(TestPng(16, 15, 1))}}));
  // Ends the test if the key is missing or is a path, since the pictures read back below depend on
  // its being embedded.
  ASSERT_TRUE(props["PictureDown"].is_object());
  SaveOptions outside;
  // With this option the save writes a path with ".." in it instead of embedding the picture.
  outside.allowOutsidePictures = true;
  SaveForm(doc, dir / "out" / "outside.json", outside);
  EXPECT_EQ(json::parse(testing::TempFolder::Read(
                dir / "out" / "outside.json"))["controls"][0]["properties"]["Picture"],
            "../icons/ok.png");
  // The option belongs to that one save and is not recorded for the reader. A load with default
  // settings refuses the file even though the picture it names exists.
  EXPECT_THROW(LoadForm(dir / "out" / "outside.json"), FormFileError);

  // This is the form saved with embedded pictures, so it can be loaded without reaching for files
  // elsewhere.
  FormDocument back = LoadForm(dir / "out" / "form.json");
  EXPECT_EQ(PicturePixels(back.button("OK").get_Picture()), PicturePixels(ok.get_Picture()));
  std::vector<uint32_t> got = PicturePixels(back.button("OK").get_PictureDown());
  // Only the 24 colour bits are compared for the bitmap. The icons below are compared with their
  // top bytes included, since there alpha is part of what must be kept.
  for (auto& p : got) p &= 0xFFFFFF;
  EXPECT_EQ(got, px);
  // Pairs each icon with the pixels it was made from. Both were made with the same mask, so that
  // is compared once for each inside the loop.
  for (const auto& [picture, pixels] : {std::pair{back.button("OK").get_PictureFocus(), px},
                                        std::pair{back.button("OK").get_PictureOver(), alpha}}) {
    // The checks up to the resolved icon are fatal because the lines after each of them
    // dereference what it has tested.
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->Type(), PICTYPE_ICON);
    const platform::Icon* icon = platform::Resolve(gdi::HICON{picture->Handle()});
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->color, pixels);
    EXPECT_EQ(icon->mask, mask);
  }
}

// ---------------------------------------------------------------------------------------------
// Bad input
// ---------------------------------------------------------------------------------------------
struct BadForm {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits.
  const char* name;
  // Line breaks in this text count, since the expected message may give the line of the offending
  // key.
  std::string text;
  // Holds what follows the file's path, which the test puts in front because the folder differs
  // from run to run. It starts with ", line N: " where a line is known and with ": " where none is
  // given.
  std::string message;  // the whole message
};

// A form whose one control's properties start with a good key on line 4; the keys given follow
// from line 5 on.
std::string Control(const char* properties) {
  return std::string(R"({"form": {"width": 100, "height": 40},
 "controls": [
  {"type": "Larkspur.Button", "name": "OK", "width": 80, "height": 24,
   "properties": {"Caption": "first",
)") + properties +
         "}}]}";
}

// Holds no state; the file for each row is written by the test body into a folder of its own.
class BadForms : public ::testing::TestWithParam<BadForm> {};

TEST_P(BadForms, GiveOneMessageNamingFileControlAndKey) {
  testing::TempFolder dir;
  // Present for each row but named only by "NoImage": it exists and can be opened, so that load
  // gets as far as decoding the contents.
  dir.Write("there.png", "this is no image");
  const auto file = dir.Write("bad.json", GetParam().text);
  try {
    // Another kind of exception is not caught here and fails the test, so each row also checks
    // that the error is a FormFileError.
    LoadForm(file);
    FAIL() << "loaded";
  } catch (const FormFileError& e) {
    // The whole text is compared, not a part of it, so any change in the wording of a message has
    // to be made in the table too.
    EXPECT_EQ(std::string(e.what()), file.string() + GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadForms,
    ::testing::Values(
        BadForm{"MalformedJson", "{\n  \"form\": {\"width\": 100,\n    \"height\": 40,,\n}}",
                ", line 3: malformed JSON: syntax error while parsing object key - unexpected ','; "
                "expected string literal"},
        BadForm{"Truncated", "{\"form\": {\"width\": 100, \"height\": 40}, \"controls\": [",
                ", line 1: malformed JSON: syntax error while parsing value - unexpected "
                "end of input; expected '[', '{', or a literal"},
        BadForm{"NotAnObject", "[1, 2]", ": the document is not a JSON object"},
        BadForm{"NoForm", "{\"controls\": []}",
                ": key \"form\": missing (the form's width and height are required)"},
        BadForm{"WidthAsText", "{\"form\": {\"height\": 40,\n \"width\": \"100\"}}",
                ", line 2: key \"form.width\": \"100\" is not an integer"},
        BadForm{"UnknownFormMember", R"({"form": {"width": 1, "height": 1, "colour": 3}})",
                ", line 1: key \"form.colour\": unknown member of \"form\" (expected \"width\", "
                "\"height\", \"font\", \"backColor\", \"default\", \"cancel\")"},
        BadForm{"BadFormColour", R"({"form": {"width": 1, "height": 1, "backColor": "blue"}})",
                ", line 1: key \"form.backColor\": \"blue\" is not a colour (an unsigned 32-bit "
                "integer, \"0x8000000F\" or \"&H8000000F&\")"},
        BadForm{"BadFormFont",
                "{\"form\": {\"width\": 1, \"height\": 1, \"font\": {\n"
                "\"size\": 0}}}",
                ", line 2: key \"form.font.size\": 0 is not a font size in points (above 0, at "
                "most 32767)"},
        BadForm{"NoSuchDefault", R"({"form": {"width": 1, "height": 1, "default": "OK"}})",
                ", line 1: key \"form.default\": \"OK\" names no control of the form"},
        BadForm{"CancelNotAName", R"({"form": {"width": 1, "height": 1, "cancel": 3}})",
                ", line 1: key \"form.cancel\": 3 is not a control's name"},
        BadForm{"NegativeTabIndex",
                R"({"form": {"width": 9, "height": 9}, "controls": [{"type": "Larkspur.Button",
                    "name": "A", "width": 5, "height": 5, "tabIndex": -1}]})",
                ", line 2: control \"A\", key \"tabIndex\": -1 is out of range (0 to 32767)"},
        BadForm{"UnknownType",
                R"({"form": {"width": 9, "height": 9}, "controls": [{"type": "Label",
                    "name": "L", "width": 1, "height": 1}]})",
                ", line 1: control \"L\", key \"type\": \"Label\" is not a known control type "
                "(\"Larkspur.Button\")"},
        BadForm{"NoName",
                R"({"form": {"width": 9, "height": 9}, "controls": [
                    {"type": "Larkspur.Button", "width": 1, "height": 1}]})",
                ", line 2: control \"controls[0]\", key \"name\": missing"},
        BadForm{"SameName",
                R"({"form": {"width": 9, "height": 9}, "controls": [
                    {"type": "Larkspur.Button", "name": "A", "width": 1, "height": 1},
                    {"type": "Larkspur.Button", "name": "A", "width": 1, "height": 1}]})",
                ", line 3: control \"A\", key \"name\": another control has the same name"},
        BadForm{"HugeControl",
                R"({"form": {"width": 9, "height": 9}, "controls": [{"type": "Larkspur.Button",
                    "name": "A", "width": 100000, "height": 1}]})",
                ", line 2: control \"A\", key \"width\": 100000 is out of range (1 to 16384)"},
        // Each side within bounds, but more pixels than a surface may hold: no surface, so
        // the load is refused rather than giving a form with the button missing.
        BadForm{"ControlBeyondSurfaceLimit",
                R"({"form": {"width": 9, "height": 9}, "controls": [
                    {"type": "Larkspur.Button", "name": "Big", "width": 9000, "height": 9000}]})",
                ", line 2: control \"Big\", 9000 x 9000 pixels is larger than a button can be "
                "drawn (at most 16384 pixels a side and 67108864 pixels in all)"},
        BadForm{"BadState",
                R"({"form": {"width": 9, "height": 9}, "controls": [{"type": "Larkspur.Button",
                    "name": "A", "width": 1, "height": 1, "state": {"focus": true,
                    "hover": 1}}]})",
                ", line 3: control \"A\", key \"state.hover\": 1 is not true or false"},
        BadForm{"UnknownState",
                R"({"form": {"width": 9, "height": 9}, "controls": [{"type": "Larkspur.Button",
                    "name": "A", "width": 1, "height": 1, "state": {
                    "down": true}}]})",
                ", line 3: control \"A\", key \"state.down\": unknown member of \"state\" "
                "(expected \"hover\", \"pressed\", \"focus\")"},
        BadForm{"MisspeltKey", Control(R"("Captoin": "x")"),
                ", line 5: control \"OK\", key \"Captoin\": unknown property"},
        BadForm{"WrongCase", Control(R"("caption": "x")"),
                ", line 5: control \"OK\", key \"caption\": unknown property (did you mean "
                "\"Caption\"?)"},
        BadForm{"NotPersisted", Control(R"("hwnd": 5)"),
                ", line 5: control \"OK\", key \"hwnd\": the property is not saved with a form"},
        BadForm{"TextForNumber", Control(R"("CaptionOffsetX": "4")"),
                ", line 5: control \"OK\", key \"CaptionOffsetX\": \"4\" is not a 16-bit "
                "integer"},
        BadForm{"TooBigFor16Bits", Control(R"("BorderWidth": 70000)"),
                ", line 5: control \"OK\", key \"BorderWidth\": 70000 does not fit a 16-bit "
                "integer (-32768 to 32767)"},
        BadForm{"UnknownEnumText", Control(R"("Appearance": "XP Standart")"),
                ", line 5: control \"OK\", key \"Appearance\": \"XP Standart\" is not a member "
                "of ecAppearance (\"3d\", \"flat\", \"XP Standard\", \"XP Office\", \"Mac\", "
                "\"XP Strong\", \"Office 2003\", \"Office 2003 With Border\", \"Office 2003 "
                "Left Border\", \"Office 2003 Right Border\")"},
        BadForm{"MissingPicture", Control(R"("Picture": "icons/gone.png")"),
                ", line 5: control \"OK\", key \"Picture\": picture file \"icons/gone.png\" not "
                "found"},
        BadForm{"NoImage", Control(R"("PictureDown": "there.png")"),
                ", line 5: control \"OK\", key \"PictureDown\": picture file \"there.png\" cannot "
                "be read: the data is not a BMP, PNG, GIF, JPEG or ICO picture"},
        BadForm{"PictureOutside", Control(R"("Picture": "../x.png")"),
                ", line 5: control \"OK\", key \"Picture\": the picture path \"../x.png\" leads "
                "out of the form's folder (allow outside pictures to use it)"},
        BadForm{"BadFontMember", Control("\"Font\": {\"name\": \"Arial\",\n\"size\": \"big\"}"),
                ", line 6: control \"OK\", key \"Font.size\": \"big\" is not a number"},
        // A key given twice counts once, the last time, as the parser keeps it.
        BadForm{"RepeatedKey", Control("\"BorderWidth\": 1,\n\"BorderWidth\": \"x\""),
                ", line 6: control \"OK\", key \"BorderWidth\": \"x\" is not a 16-bit integer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormFile, AFileThatCannotBeReadIsNamed) {
  testing::TempFolder dir;
  try {
    // The folder exists and only the file is missing, so the reason at the end of the message is
    // the system's text for that.
    LoadForm(dir / "nowhere.json");
    FAIL();
  } catch (const FormFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              (dir / "nowhere.json").string() + ": cannot be read: No such file or directory");
  }
  try {
    // A folder can be found but not read as a form, so it gets a reason of its own instead of a
    // parse error.
    LoadForm(dir.path());
    FAIL();
  } catch (const FormFileError& e) {
    EXPECT_EQ(std::string(e.what()), dir.path().string() + ": cannot be read: it is a folder");
  }
}

TEST(FormFile, AFailingKeyEndsTheLoadOfItsControl) {
  // The keys read before the bad one are loaded; the rest keep what they had.
  headless::Form form(100, 40);
  // The control is added without InitNew, so it has no caption yet. That lets the check at the end
  // tell an untouched caption from a loaded one.
  headless::Site& site = form.AddControl<Button>("OK", 0, 0, 80, 24);
  JsonPropertyStore store =
      JsonPropertyStore::Parse(R"({"BackColor": 255, "BorderWidth": "wide", "Caption": "never"})");
  // Loading a site straight from a store gives the property's own error. It has no file or control
  // name, which FormFileError carries when a whole form is loaded.
  EXPECT_THROW(site.Load(store), PropertyValueError);
  Button& b = site.As<Button>();
  // This value came before the failure and stays, so a failed load is not rolled back and leaves
  // the control partly loaded.
  EXPECT_EQ(b.get_BackColor(), 255u);
  // The refused value leaves the width as it was before the load.
  EXPECT_EQ(b.get_BorderWidth(), 0);
  EXPECT_EQ(b.get_Caption(), u"");
}

TEST_F(FormFiles, CancelButtonAndATabOrderOfItsOwnRoundTrip) {
  // Both controls have empty properties, so the test rests on the form's cancel name and the tab
  // places alone.
  json doc = Document(json::object());
  doc["form"]["cancel"] = "Cancel";
  // The places run against the order of the controls in the file: "OK" comes first there but
  // second in the tab order.
  doc["controls"][0]["tabIndex"] = 1;
  doc["controls"][1]["tabIndex"] = 0;
  FormDocument loaded = LoadForm(WriteForm(doc));
  headless::Form& form = *loaded.form;
  // The names from the file have been turned into sites of the form, so pointers are compared.
  ASSERT_EQ(form.Cancel(), loaded.Find("Cancel"));
  ASSERT_EQ(form.TabOrder(), (std::vector<headless::Site*>{loaded.Find("Cancel"), loaded.Find("OK")}));
  // Gives the JSON text without writing a file. The folder argument is what picture paths are
  // written relative to.
  const json saved = json::parse(FormToJson(form, dir.path()));
  EXPECT_EQ(saved["form"]["cancel"], "Cancel");
  EXPECT_EQ(saved["controls"][0]["tabIndex"], 1);
  EXPECT_EQ(saved["controls"][1]["tabIndex"], 0);

  // A tab order that follows the z-order writes no places.
  form.SetTabIndex(*loaded.Find("OK"), 0);
  // With "OK" moved to place 0 the tab order is "OK", "Cancel", the same as the order of the
  // controls, so the key can be left out without losing anything.
  EXPECT_FALSE(json::parse(FormToJson(form, dir.path()))["controls"][0].contains("tabIndex"));
}

// The file as plain data: the form, the controls and their properties converted as the control
// reads them, every value checked before any host builds a control from it.
TEST_F(FormFiles, ReadAsADescriptionEveryHostBuildsFrom) {
  // The values are given in their text forms where the reader accepts one, a member's name for the
  // appearance and "&H...&" for a colour, so that the conversion itself is tested.
  json doc = Document(json::parse(
      R"({"Appearance": "XP Standard", "AutoColor": true, "BorderWidth": 3,
          "BackOver": "&H00CFA8AF&", "Caption": "&Go", "Picture": "icons/ok.png"})"));
  doc["form"]["cancel"] = "Cancel";
  // Only "Cancel" is given a place; "OK" has none and has to be fitted in after it.
  doc["controls"][1]["tabIndex"] = 0;
  doc["controls"][1]["state"] = {{"hover", true}};
  const std::filesystem::path file = WriteForm(doc);
  const FormDescription d = ReadFormDescription(file);
  EXPECT_EQ(d.file, file);
  EXPECT_EQ(d.width, 240);
  EXPECT_EQ(d.height, 80);
  // The font may be absent from a description, so its presence is checked before the name is read
  // through it.
  ASSERT_TRUE(d.font);
  EXPECT_EQ(d.font->Name, u"DejaVu Sans");
  EXPECT_EQ(d.backColor, 2147483653u);
  // Default and cancel button are kept as names here, since no controls exist yet that they could
  // refer to.
  EXPECT_EQ(d.defaultButton, "OK");
  EXPECT_EQ(d.cancelButton, "Cancel");
  // Fatal because the lines below index both controls.
  ASSERT_EQ(d.controls.size(), 2u);
  const ControlDescription& ok = d.controls[0];
  EXPECT_EQ(ok.name, "OK");
  EXPECT_EQ(ok.type, kButtonType);
  EXPECT_EQ((std::vector<int>{ok.left, ok.top, ok.width, ok.height}),
            (std::vector<int>{10, 12, 100, 28}));
  // An absent place stays absent in the description instead of being filled in with the position
  // of the control.
  EXPECT_FALSE(ok.tabIndex);
  // The state is only recorded here. Bringing it about takes a form with real controls and a call
  // of ApplyStates.
  EXPECT_TRUE(d.controls[1].state.hover);
  // The result holds indexes into the controls: "Cancel", index 1, asked for place 0, and "OK",
  // index 0, follows.
  EXPECT_EQ(d.TabOrder(), (std::vector<size_t>{1, 0}));
  // The pointer leads into the description itself, so it is valid only as long as the controls
  // stay in place. An unknown name gives null.
  EXPECT_EQ(d.Find("Cancel"), &d.controls[1]);
  EXPECT_EQ(d.Find("Nobody"), nullptr);

  // One key and the value it must have after conversion, type included.
  struct Row {
    const char* key;
    Variant value;
  };
  // The type of each value matters as much as its number. "XP Standard" becomes 2 as a 32-bit
  // integer, while the border width 3 is a 16-bit one; the same number in the wrong type would not
  // compare equal.
  const Row rows[] = {
      {"Appearance", Variant(int32_t(2))},
      {"AutoColor", Variant(VBool{kTrue})},
      {"BorderWidth", Variant(int16_t(3))},
      {"BackOver", Variant(int32_t(0x00CFA8AF))},
      {"Caption", Variant(String(u"&Go"))},
  };
  for (const Row& row : rows) {
    const Variant* v = ok.properties.Find(row.key);
    ASSERT_NE(v, nullptr) << row.key;
    EXPECT_TRUE(*v == row.value) << row.key;
  }
  // Six keys were written and six are held, so no defaults have been added to the properties.
  EXPECT_EQ(ok.properties.Size(), 6u) << "what the file leaves out is the control's default";
  const Variant* picture = ok.properties.Find("Picture");
  ASSERT_NE(picture, nullptr);
  // The picture is already decoded at this point, 16 by 15 or 240 pixels, so a host gets an object
  // and not a path to open.
  EXPECT_EQ(PicturePixels(std::get<PictureRef>(*picture)).size(), size_t(16 * 15));

  // Every host builds the same form from it: the headless one here.
  const FormDocument built = LoadForm(d);
  // Loaded from the same file in one step, as the measure for the form built from the description.
  const FormDocument loaded = LoadForm(file);
  // Compares the drawn result. States are applied to neither form, so the recorded hover does not
  // enter into it.
  EXPECT_EQ(built.form->Compose(), loaded.form->Compose());
  EXPECT_EQ(built.button("OK").get_Caption(), u"&Go");
  EXPECT_EQ(built.form->TabOrder(),
            (std::vector<headless::Site*>{built.Find("Cancel"), built.Find("OK")}));

  // A value the control could not take is refused while reading, before any control exists.
  doc["controls"][0]["properties"]["BorderWidth"] = "wide";
  // The changed document goes to a file of its own, so "form.json" stays a form that loads.
  try {
    ReadFormDescription(WriteForm(doc, "bad.json"));
    FAIL() << "a bad value was read";
  } catch (const FormFileError& e) {
    // The error carries control and key as fields as well, so a caller need not take the message
    // apart.
    EXPECT_EQ(e.control, "OK");
    EXPECT_EQ(e.key, "BorderWidth");
  }
}

// ---------------------------------------------------------------------------------------------
// Atomic saving
// ---------------------------------------------------------------------------------------------
TEST_F(FormFiles, AFailedSaveLeavesThePreviousFile) {
  const auto file = WriteForm(Document(json::parse(R"({"Caption": "old"})")));
  // The bytes as they are on disk, so that even a rewrite with the same meaning would be noticed.
  const std::string before = testing::TempFolder::Read(file);
  FormDocument doc = LoadForm(file);
  // Each character takes at least one byte in the file, so the new form is far beyond the limit of
  // 1024 bytes set below.
  doc.button("OK").put_Caption(std::u16string(5000, u'x'));

  // The disk refuses the new file part-way (a file size limit): the old one stays, and no
  // temporary file is left beside it.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with EFBIG, whose text is the "File too large" looked for below.
  auto previous = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be put back without
  // special rights.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  try {
    SaveForm(doc, file);
    // Does not return from the test, unlike FAIL, so the limit and the signal handler are still
    // restored below.
    ADD_FAILURE() << "saved past the limit";
  } catch (const FormFileError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot be saved: File too large"), std::string::npos)
        << e.what();
  }
  // The limit holds for the whole process, so it is lifted before the signal gets its old handling
  // back and before the later saves.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(testing::TempFolder::Read(file), before);

  // A control that fails while saving: nothing is written either.
  testing::Failures(*doc.Find("Cancel")).Fail("AmbientFont");
  // "Cancel" is the second control, so the first has already been gone through when the failure
  // comes. The old file must stay even then.
  try {
    SaveForm(doc, file);
    ADD_FAILURE() << "saved a failing control";
  } catch (const FormFileError& e) {
    EXPECT_EQ(e.control, "Cancel");
    // The failure came from the host and not from a value, so the message places it by the last
    // key handled before it.
    EXPECT_NE(e.reason.find("(after key \"Enabled\")"), std::string::npos) << e.what();
  }
  EXPECT_EQ(testing::TempFolder::Read(file), before);

  std::vector<std::string> names;
  // The walk goes into subfolders, and the folder "icons" is itself in the list. A temporary file
  // left anywhere below would add a name.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  // A folder is listed in no fixed order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"down.png", "form.json", "icons", "ok.png", "pointer.png"}));

  // And a save that works replaces the file, keeping its permissions.
  testing::Failures(*doc.Find("Cancel")).Clear();
  // A mode that a new file would not normally get, so a save that did not carry the old one over
  // would show.
  std::filesystem::permissions(file, std::filesystem::perms(0640));
  SaveForm(doc, file);
  // The long caption is still set on the button, so a save that works has to change the contents.
  EXPECT_NE(testing::TempFolder::Read(file), before);
  EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0640));
}

// ---------------------------------------------------------------------------------------------
// States through real input
// ---------------------------------------------------------------------------------------------
struct StateCase {
  const char* name;
  // Pasted into the form as JSON text, so it must be a complete object, "{}" for none.
  const char* state;       // the "state" object
  const char* properties;  // of the control
  // What the control itself must report afterwards. This can differ from what the state asks for,
  // as for a disabled button.
  Bool16 over, pressed, focus;
};

class States : public ::testing::TestWithParam<StateCase> {};

TEST_P(States, AreBroughtAboutByInput) {
  const StateCase& c = GetParam();
  // "Other" comes first in the file and lies beside "B" without overlapping it, so input meant for
  // "B" should leave no trace on it.
  const std::string text = std::string(R"({"form": {"width": 200, "height": 60}, "controls": [
      {"type": "Larkspur.Button", "name": "Other", "left": 110, "top": 10, "width": 80,
       "height": 24},
      {"type": "Larkspur.Button", "name": "B", "left": 10, "top": 10, "width": 80, "height": 24,
       "properties": )") + c.properties +
                           R"(, "state": )" + c.state + "}]}";
  // Parses text without a form file: "." is the folder for relative paths, and the last argument
  // is the name used in messages.
  FormDocument doc = ParseForm(text, ".", "states.json");
  ApplyStates(doc);
  ButtonProbe b{doc.button("B")};
  EXPECT_EQ(b.MouseIsOver(), c.over);
  EXPECT_EQ(b.IsPressed(), c.pressed);
  EXPECT_EQ(b.HasFocus(), c.focus);
  ButtonProbe other{doc.button("Other")};
  // The three values are joined with OR, so any one of them being set makes the check fail.
  EXPECT_EQ(other.MouseIsOver() | other.IsPressed() | other.HasFocus(), kFalse);
}

// The press is what gives focus in the "Pressed" row, which asks for no focus and still expects
// it; hovering alone does not. The "Disabled" row asks for all three states and expects none,
// since a disabled button does not react to the input.
INSTANTIATE_TEST_SUITE_P(
    Table, States,
    ::testing::Values(StateCase{"None", "{}", "{}", kFalse, kFalse, kFalse},
                      StateCase{"Focus", R"({"focus": true})", "{}", kFalse, kFalse, kTrue},
                      StateCase{"Hover", R"({"hover": true})", "{}", kTrue, kFalse, kFalse},
                      // Pressed alone is the drag-out state: held down, the pointer gone.
                      StateCase{"Pressed", R"({"pressed": true})", "{}", kFalse, kTrue, kTrue},
                      StateCase{"PressedAndHover", R"({"pressed": true, "hover": true})", "{}",
                                kTrue, kTrue, kTrue},
                      StateCase{"Disabled", R"({"pressed": true, "hover": true, "focus": true})",
                                R"({"Enabled": false})", kFalse, kFalse, kFalse}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormFile, OverridesReplaceTheFilesStates) {
  FormDocument doc = ParseForm(R"({"form": {"width": 200, "height": 60}, "controls": [
      {"type": "Larkspur.Button", "name": "A", "left": 0, "top": 0, "width": 80, "height": 24,
       "state": {"hover": true}},
      {"type": "Larkspur.Button", "name": "B", "left": 100, "top": 0, "width": 80, "height": 24}
      ]})",
                               ".", "o.json");
  // The members stand in the order hover, pressed, focus. An override replaces the whole state:
  // "A" has hover in the file and loses it to an empty one, while "B" has no state in the file and
  // gets the focus.
  ApplyStates(doc, {{"A", ControlState{}}, {"B", ControlState{false, false, true}}});
  EXPECT_EQ(ButtonProbe{doc.button("A")}.MouseIsOver(), kFalse);
  EXPECT_EQ(ButtonProbe{doc.button("B")}.HasFocus(), kTrue);
  try {
    // A name that is not on the form is an error and is not skipped, and the error carries that
    // name.
    ApplyStates(doc, {{"C", ControlState{true, false, false}}});
    FAIL();
  } catch (const FormFileError& e) {
    EXPECT_EQ(e.control, "C");
  }
}

}  // namespace
}  // namespace larkspur::formfile

namespace larkspur::formfile {
namespace {

// The example of the format's documentation loads as it says.
TEST(FormFileDocs, TheExampleLoads) {
  const std::string readme =
      testing::TempFolder::Read(std::filesystem::path(LARKSPUR_SOURCE_DIR) / "formfile/README.md");
  // The first JSON block of the document is taken, so the example has to stay ahead of any other.
  const size_t start = readme.find("```json\n");
  ASSERT_NE(start, std::string::npos);
  // The opening fence with its line break is 8 characters long, so the search for the closing one
  // starts after it. With the fence at 100 and the end at 300, the example begins at 108 and is
  // 192 characters long.
  const size_t end = readme.find("```", start + 8);
  testing::TempFolder dir;
  // Written before the load, because a form that names a missing picture file is refused.
  dir.Write("icons/ok.png", TestPng(16, 16, 9));
  const auto file = dir.Write("dialog.json", readme.substr(start + 8, end - start - 8));
  FormDocument doc = LoadForm(file);
  // The focus and hover checked at the end come about through this call.
  ApplyStates(doc);
  Button& ok = doc.button("OK");
  Button& cancel = doc.button("Cancel");
  EXPECT_EQ(ok.get_Appearance(), 2);
  EXPECT_EQ(ok.get_PicturePosition(), 3);
  EXPECT_EQ(cancel.get_BackOver(), 0x00C0FFFFu);
  EXPECT_EQ(cancel.get_Font()->Name, u"DejaVu Sans");
  EXPECT_TRUE(cancel.get_Font()->Bold);
  EXPECT_EQ(doc.form->Default(), doc.Find("OK"));
  EXPECT_EQ(ButtonProbe{ok}.HasFocus(), kTrue);
  EXPECT_EQ(ButtonProbe{cancel}.MouseIsOver(), kTrue);
}

}  // namespace
}  // namespace larkspur::formfile

namespace larkspur::formfile {
namespace {

// Damaged forms either load or give a FormFileError: never another failure, never a crash.
TEST(FormFileDamage, EveryMutationLoadsOrIsRefusedWithAMessage) {
  const std::string good = R"({"form": {"width": 120, "height": 40, "default": "A",
  "font": {"name": "DejaVu Sans", "size": 9}},
 "controls": [
  {"type": "Larkspur.Button", "name": "A", "left": 4, "top": 4, "width": 50, "height": 20,
   "properties": {"Caption": "&Go \u00e9", "Appearance": "Mac", "BackColor": "&H8000000F&",
                  "BorderWidth": 3, "Enabled": true, "Picture": "", "PictureDown": null},
   "state": {"hover": true, "pressed": true}},
  {"type": "Larkspur.Button", "name": "B", "left": 60, "top": 4, "width": 50, "height": 20}]})";
  // Mostly characters that carry meaning in JSON, with letters of true, false and null among them,
  // so that many edits change the structure and not just some text. The double backslash gives one
  // backslash, which can start a broken escape.
  const std::string alphabet = "{}[]\",:0-9.eE\\u truefalsnl\n";
  // A fixed seed gives the same damaged forms in each run, so a failure can be repeated.
  uint32_t seed = 12345;
  // Each call steps the seed, wrapping modulo 2^32, and returns the new value. The first call
  // gives 87628868, which leaves 2 when divided by 3, so the first form gets 1 + 2 = 3 edits.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  int loaded = 0, refused = 0;
  for (int i = 0; i < 1500; ++i) {
    std::string text = good;
    for (int edits = 1 + int(next() % 3); edits > 0; --edits) {
      // The size is taken anew for each edit. Three edits remove at most 12 characters of a much
      // longer text, so it is not empty and the remainder is defined.
      const size_t at = next() % text.size();
      switch (next() % 3) {
        case 0:
          // Removes 1 to 4 characters. Near the end of the text, erase stops at the last one.
          text.erase(at, 1 + next() % 4);
          break;
        case 1:
          text.insert(at, 1, alphabet[next() % alphabet.size()]);
          break;
        default:
          // The new character may be the one already there, so some texts come through unchanged.
          text[at] = alphabet[next() % alphabet.size()];
          break;
      }
    }
    // Applying the states is inside the block too, since damage may leave a form that loads but
    // has other states or controls than before.
    try {
      FormDocument doc = ParseForm(text, ".", "damaged.json");
      ApplyStates(doc);
      ++loaded;
    } catch (const FormFileError& e) {
      ++refused;
      // A search from the back that may start only at position 0 finds the name only if the
      // message begins with it.
      EXPECT_EQ(std::string(e.what()).rfind("damaged.json", 0), 0u) << e.what();
    }
  }
  // Both counts must be above zero. If each text loaded, or none did, the loop would have tried
  // only one side of the rule.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace larkspur::formfile
