// Dispatch by DISPID and by name over every member of `_Button`, the error paths, and the
// argument conversions.
#include "larkspur/dispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "larkspur/button.h"
#include "larkspur/typelib.h"
#include "tests/support/button_probe.h"
#include "tests/support/fake_host.h"

namespace larkspur {
namespace {

using dispatch::DISPATCH_METHOD;
using dispatch::DISPATCH_PROPERTYGET;
using dispatch::DISPATCH_PROPERTYPUT;
using dispatch::DISPATCH_PROPERTYPUTREF;
using typelib::Access;
using typelib::Member;
using typelib::ValueType;

// Drives a Button through dispatch::Invoke and the helpers built around it, then compares the
// result code, the Variant handed back, the button's own getters and what the fake host recorded.
// The fixture initialises the button, repaints it once and empties the host's change log, so
// host.changes holds just what a test caused. Several tests walk typelib::Interface(), so the type
// library decides which members they cover, and SampleValue supplies the values to put.
// Conversions and error texts need no button and run as plain tests, while the test of an
// uninitialised button builds its own.
std::string Upper(std::string_view s) {
  std::string r(s);
  // The cast comes first because passing a negative char to toupper is undefined behaviour.
  for (char& c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
  return r;
}
std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// GoogleTest constructs a new fixture for each test, so a property put or a host failure set in
// one test cannot reach the next.
class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() {
    // Without this call puts are answered with E_UNEXPECTED, as DispatchBeforeInit shows.
    button.InitProperties();
    // A first repaint gives ButtonWidth, the bound of CornerRounded.
    probe.Redraw();
    // Drops whatever the two set-up steps reported. HwndIsReadOnly and
    // WrongCallsGiveTheStandardErrors assert that the list is empty, so an entry left from here
    // would fail them.
    host.changes.clear();
  }

  // Wraps the one value in a span of length 1, since Invoke takes its arguments as a list, and
  // passes no place for a result. Picture, font and other by-reference properties need
  // DISPATCH_PROPERTYPUTREF in place of the default flag.
  HRESULT Put(int32_t dispid, const Variant& v, uint16_t flags = DISPATCH_PROPERTYPUT) {
    return dispatch::Invoke(button, dispid, flags, std::span<const Variant>(&v, 1), nullptr);
  }
  // Same call with the name resolved by Invoke, so an unknown name comes back as
  // DISP_E_UNKNOWNNAME instead of failing in the test.
  HRESULT Put(std::string_view name, const Variant& v, uint16_t flags = DISPATCH_PROPERTYPUT) {
    return dispatch::Invoke(button, name, flags, std::span<const Variant>(&v, 1), nullptr);
  }
  // Uses EXPECT because the ASSERT macros return from the function without a value and do not
  // compile here. After a failed get the caller goes on with whatever v holds, so expect a second
  // failure from its comparison.
  Variant Get(std::string_view name) {
    Variant v;
    EXPECT_EQ(dispatch::GetProperty(button, name, &v), S_OK) << name;
    return v;
  }

  // Declaration order is construction order: the button is built on the host and the probe on the
  // button, so the three must stay in this sequence. Destruction then runs the other way.
  testing::FakeHost host{120, 32};
  Button button{host};
  ButtonProbe probe{button};
};

// A value of each member's type that every setter stores unchanged (inside every clamp, and an
// Appearance without a preset), different from what a new instance holds.
Variant SampleValue(const Member& m) {
  switch (m.type) {
    case ValueType::Integer:
      // 7 stays below BorderWidth's upper clamp of 10, so it is read back as it was put.
      return int16_t(m.name == "MousePointer" ? 11 : 7);
    case ValueType::Long:
      return int32_t(1234);
    case ValueType::Enumeration:
      return int32_t(m.name == "Appearance" ? 12 : 5);
    case ValueType::Color:
      // The value lies above INT32_MAX, so the cast yields a negative number with the same 32
      // bits, which is the form in which colours pass through a Variant.
      return int32_t(0x80000012);
    case ValueType::Boolean:
      // A sample equal to the initial value would let a put that does nothing pass the read-back,
      // hence the separate value for BeTransparent.
      return VBool{m.name == "BeTransparent" ? kFalse : kTrue};
    case ValueType::String:
      return String(u"Hello");
    case ValueType::Font:
      return MakeFont(u"DejaVu Sans", 12, true);
    case ValueType::Picture:
      return MakeEmptyPicture();
    // The round-trip test filters on access before it asks for a sample, so methods do not get
    // this far. A new writable type without a case above would be put as Empty.
    default:
      return Empty{};
  }
}

TEST_F(DispatchTest, BindsEveryMemberInInterfaceOrder) {
  const auto members = typelib::Interface();
  const auto bound = dispatch::BoundMembers();
  // Has to stop the test on a mismatch: the loop below indexes bound by the size of members and
  // would read past the end of a shorter list.
  ASSERT_EQ(bound.size(), members.size());
  for (size_t i = 0; i < members.size(); ++i) EXPECT_EQ(bound[i], members[i].name) << i;
}

TEST_F(DispatchTest, NamesResolveCaseInsensitively) {
  for (const Member& m : typelib::Interface()) {
    // The spelling of the type library, all capitals and all small letters must lead to the same
    // DISPID.
    for (const std::string& name : {std::string(m.name), Upper(m.name), Lower(m.name)}) {
      // A value no member is expected to have, so a lookup that returns S_OK without writing the
      // DISPID is noticed.
      int32_t dispid = 0x7777;
      EXPECT_EQ(dispatch::GetIDOfName(name, &dispid), S_OK) << name;
      EXPECT_EQ(dispid, m.dispid) << name;
    }
  }
  // Events belong to the event interface, not to `_Button`.
  for (std::string_view name : {"Click", "MouseOver", "", "Caption ", "BackColour", "hwnd2"}) {
    // On failure the DISPID is overwritten with DISPID_UNKNOWN, unlike the result of Invoke, which
    // stays untouched. The list includes a trailing space and a trailing digit, so neither
    // trimming nor prefix matching may creep into the lookup.
    int32_t dispid = 0x7777;
    EXPECT_EQ(dispatch::GetIDOfName(name, &dispid), DISP_E_UNKNOWNNAME) << name;
    EXPECT_EQ(dispid, dispatch::DISPID_UNKNOWN);
  }
}

// Every writable property: put by DISPID, read back by DISPID and by name in another case, and
// the change is reported under the property's name.
TEST_F(DispatchTest, EveryPropertyRoundTripsByDispidAndByName) {
  for (const Member& m : typelib::Interface()) {
    // Leaves out methods and read-only members such as hwnd, which have their own tests.
    if (m.access != Access::ReadWrite && m.access != Access::ReadPutRef) continue;
    SCOPED_TRACE(std::string(m.name));
    const Variant sample = SampleValue(m);
    // The two put flags are not interchangeable: the wrong one for a member gives
    // DISP_E_MEMBERNOTFOUND, as the error table below checks.
    const uint16_t flags =
        m.access == Access::ReadPutRef ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
    // Cleared per member, otherwise a report from an earlier round could satisfy the search below.
    host.changes.clear();
    // ASSERT ends the test at the first member that refuses its sample, because the reads after it
    // would compare stale values.
    ASSERT_EQ(Put(m.dispid, sample, flags), S_OK);
    // Searches for the name instead of comparing the whole list, so further reports from the same
    // put do not fail the test.
    EXPECT_NE(std::find(host.changes.begin(), host.changes.end(), std::string(m.name)),
              host.changes.end());

    Variant byId;
    ASSERT_EQ(dispatch::Invoke(button, m.dispid, DISPATCH_PROPERTYGET, {}, &byId), S_OK);
    EXPECT_EQ(byId, sample);
    EXPECT_EQ(Get(Lower(m.name)), sample);
    // Callers that cannot tell a property from a method combine the two flags.
    Variant combined;
    ASSERT_EQ(dispatch::Invoke(button, Upper(m.name), DISPATCH_METHOD | DISPATCH_PROPERTYGET, {},
                               &combined),
              S_OK);
    EXPECT_EQ(combined, sample);
  }
}

TEST_F(DispatchTest, PutsReachTheButtonAndItsHost) {
  EXPECT_EQ(Put("caption", String(u"&Open")), S_OK);
  EXPECT_EQ(button.get_Caption(), u"&Open");
  EXPECT_EQ(Put("BackColor", int32_t(0x00C0FFEE)), S_OK);
  EXPECT_EQ(button.get_BackColor(), 0x00C0FFEEu);
  EXPECT_EQ(Put("Enabled", VBool{kFalse}), S_OK);
  // Looks at the host's own field, which shows that the put went through the button to the host
  // and was not merely stored.
  EXPECT_EQ(host.enabled, kFalse);
  EXPECT_EQ(Put("RightToLeft", VBool{kTrue}), S_OK);
  EXPECT_EQ(host.rightToLeft, kTrue);
  EXPECT_EQ(Put("MousePointer", int16_t(2)), S_OK);
  EXPECT_EQ(host.mousePointer, 2);
  auto icon = MakeEmptyPicture();
  EXPECT_EQ(Put("MouseIcon", icon, DISPATCH_PROPERTYPUTREF), S_OK);
  EXPECT_EQ(host.mouseIcon, icon);
  // The setters' clamps apply to dispatched values as to any other.
  EXPECT_EQ(Put("BorderWidth", int32_t(25)), S_OK);
  // The 32-bit 25 is first converted to the property's 16-bit type and then clamped by the setter,
  // so it reads back as the 16-bit value 10. The put still reports S_OK.
  EXPECT_EQ(Get("BorderWidth"), Variant(int16_t(10)));
  // "No object" is a value a by-reference property takes.
  EXPECT_EQ(Put("Picture", NoObject{}, DISPATCH_PROPERTYPUTREF), S_OK);
  EXPECT_EQ(button.get_Picture(), nullptr);
  // A null picture is read as NoObject, the same value that was put, and not as an empty picture
  // reference.
  EXPECT_EQ(Get("Picture"), Variant(NoObject{}));
}

TEST_F(DispatchTest, ColoursTravelAsTheirBits) {
  EXPECT_EQ(Get("BackColor"), Variant(int32_t(0x8000000F)));
  // Text in the &H...& notation is taken as a bit pattern, so the eight digits land unchanged in
  // the colour.
  EXPECT_EQ(Put("ForeColor", String(u"&H80000012&")), S_OK);
  EXPECT_EQ(button.get_ForeColor(), 0x80000012u);
  // 4294967295 is 0xFFFFFFFF, too big for a signed 32-bit number but still a valid set of colour
  // bits. The ChangeType table shows the limit: one more overflows, and a Long already refuses
  // 2147483648.
  EXPECT_EQ(Put("ForeColor", double(4294967295.0)), S_OK);
  EXPECT_EQ(button.get_ForeColor(), 0xFFFFFFFFu);
}

TEST_F(DispatchTest, HwndIsReadOnly) {
  // Set after the button was built, so the get below has to fetch the handle from the host instead
  // of a value kept from construction.
  host.hwnd = gdi::HWND{4242};
  EXPECT_EQ(Get("hwnd"), Variant(int32_t(4242)));
  const int32_t id = typelib::FindMember("hwnd")->dispid;
  // The member exists and can be read, yet either kind of put is answered as if there were no such
  // member.
  EXPECT_EQ(Put(id, int32_t(1)), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Put(id, int32_t(1), DISPATCH_PROPERTYPUTREF), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Get("hwnd"), Variant(int32_t(4242)));
  EXPECT_TRUE(host.changes.empty());
}

TEST_F(DispatchTest, ShowAboutBoxIsTheDefaultMember) {
  // Filled beforehand so that finding Empty afterwards proves the method wrote its result.
  Variant result = int32_t(99);
  EXPECT_EQ(dispatch::Invoke(button, typelib::DISPID_VALUE, DISPATCH_METHOD, {}, &result), S_OK);
  EXPECT_EQ(result, Variant(Empty{}));
  result = int32_t(99);
  // The literal 0 is DISPID_VALUE. Both flags together must reach a method just as they reach a
  // property in the round-trip test.
  EXPECT_EQ(dispatch::Invoke(button, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &result), S_OK);
  EXPECT_EQ(result, Variant(Empty{}));
  // There are two notions of default: DISPID 0 runs ShowAboutBox, while the user-interface default
  // names the property a designer would offer first. Changing one must not move the other.
  EXPECT_EQ(typelib::kUserInterfaceDefault, "Caption");
  EXPECT_NE(typelib::FindMember(typelib::kUserInterfaceDefault), nullptr);
}

TEST_F(DispatchTest, MethodsRunAndReturnEmpty) {
  for (std::string_view name : {"Refresh", "ShowAboutBox", "StartFading", "StopFading"}) {
    Variant result = int32_t(1);
    EXPECT_EQ(dispatch::CallMethod(button, Lower(name), &result), S_OK) << name;
    EXPECT_EQ(result, Variant(Empty{})) << name;
  }
  // Taken after the loop, whose own Refresh has already counted, so that exactly one redraw is
  // measured.
  const int before = host.redraws;
  EXPECT_EQ(dispatch::CallMethod(button, "REFRESH"), S_OK);
  EXPECT_EQ(host.redraws, before + 1);
}

// The standard errors, for each way a call can be wrong. None changes the button.
TEST_F(DispatchTest, WrongCallsGiveTheStandardErrors) {
  // Looked up by name, so the table follows the type library if a DISPID changes.
  const int32_t caption = typelib::FindMember("Caption")->dispid;
  const int32_t picture = typelib::FindMember("Picture")->dispid;
  const int32_t border = typelib::FindMember("BorderWidth")->dispid;
  const int32_t refresh = typelib::FindMember("Refresh")->dispid;
  const Variant one = int32_t(1), two = int32_t(2);
  // Here `what` is printed when a row fails, and `args` may hold more or fewer values than the
  // call needs, since a wrong count is one of the cases.
  struct Row {
    const char* what;
    int32_t dispid;
    uint16_t flags;
    std::vector<Variant> args;
    HRESULT expected;
  };
  // Rows are built with a single fault each, so the expected code does not depend on which check
  // runs first. For example, the putref to Caption carries the number 1, which would convert to
  // text, leaving the flag as the only thing wrong. 70000 exceeds the 16-bit maximum of 32767 and
  // overflows both as a number and as text, whereas "wide" is no number at all and gives a type
  // mismatch.
  const Row rows[] = {
      {"unknown DISPID", 0x12345, DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND},
      {"event DISPID on _Button", 1, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
      {"no flags", caption, 0, {}, E_INVALIDARG},
      {"unknown flag", caption, 0x10, {}, E_INVALIDARG},
      {"method flag on a property", caption, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
      {"putref to a by-value property",
       caption,
       DISPATCH_PROPERTYPUTREF,
       {one},
       DISP_E_MEMBERNOTFOUND},
      {"by-value put to a picture",
       picture,
       DISPATCH_PROPERTYPUT,
       {MakeEmptyPicture()},
       DISP_E_MEMBERNOTFOUND},
      {"get of a method", refresh, DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND},
      {"put to a method", refresh, DISPATCH_PROPERTYPUT, {one}, DISP_E_MEMBERNOTFOUND},
      {"method with an argument", refresh, DISPATCH_METHOD, {one}, DISP_E_BADPARAMCOUNT},
      {"get with an argument", caption, DISPATCH_PROPERTYGET, {one}, DISP_E_BADPARAMCOUNT},
      {"put without a value", caption, DISPATCH_PROPERTYPUT, {}, DISP_E_BADPARAMCOUNT},
      {"put with two values", caption, DISPATCH_PROPERTYPUT, {one, two}, DISP_E_BADPARAMCOUNT},
      {"object for a text",
       caption,
       DISPATCH_PROPERTYPUT,
       {MakeFont(u"A", 8)},
       DISP_E_TYPEMISMATCH},
      {"picture for a font",
       typelib::DISPID_FONT,
       DISPATCH_PROPERTYPUTREF,
       {MakeEmptyPicture()},
       DISP_E_TYPEMISMATCH},
      {"text for a font",
       typelib::DISPID_FONT,
       DISPATCH_PROPERTYPUTREF,
       {String(u"Arial")},
       DISP_E_TYPEMISMATCH},
      {"32-bit value for a 16-bit property",
       border,
       DISPATCH_PROPERTYPUT,
       {int32_t(70000)},
       DISP_E_OVERFLOW},
      {"text out of 16-bit range",
       border,
       DISPATCH_PROPERTYPUT,
       {String(u"70000")},
       DISP_E_OVERFLOW},
      {"text that is no number",
       border,
       DISPATCH_PROPERTYPUT,
       {String(u"wide")},
       DISP_E_TYPEMISMATCH},
      {"not a number", border, DISPATCH_PROPERTYPUT, {std::nan("")}, DISP_E_OVERFLOW},
  };
  const Button* b = &button;
  // Read directly from the button and not through Invoke, so the comparison after the loop does
  // not rely on the layer being tested.
  const String captionBefore = b->get_Caption();
  const int16_t borderBefore = b->get_BorderWidth();
  for (const Row& row : rows) {
    // A failing call must leave the caller's result alone, so it starts as 5 and is compared with
    // 5 afterwards.
    Variant result = int32_t(5);
    EXPECT_EQ(dispatch::Invoke(button, row.dispid, row.flags, row.args, &result), row.expected)
        << row.what;
    EXPECT_EQ(result, Variant(int32_t(5))) << row.what << ": result written on failure";
  }
  EXPECT_EQ(b->get_Caption(), captionBefore);
  EXPECT_EQ(b->get_BorderWidth(), borderBefore);
  // Covers the whole table at once: none of the rejected calls may have told the host of a change.
  EXPECT_TRUE(host.changes.empty());

  // By name: unknown names, and names of events.
  EXPECT_EQ(Put("Colour", one), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(Put("Click", one), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(dispatch::PutProperty(button, "nothing", one), DISP_E_UNKNOWNNAME);
  Variant v;
  EXPECT_EQ(dispatch::GetProperty(button, "MouseOut", &v), DISP_E_UNKNOWNNAME);
  int32_t* noDispid = nullptr;
  // The name is a known one, so the missing output pointer is the sole reason for the error.
  EXPECT_EQ(dispatch::GetIDOfName("Caption", noDispid), E_POINTER);
}

TEST_F(DispatchTest, HostFailuresComeBackAsExceptions) {
  // Names in `failing` make the matching host operation fail. This reaches the button as a failure
  // inside the member, not as a wrong call.
  host.failing.insert("Enabled");
  Variant v = int32_t(3);
  dispatch::ExcepInfo info;
  // The return value says just that the member failed. The host's own code travels in info.scode,
  // E_FAIL here, and the description names the host operation.
  EXPECT_EQ(dispatch::GetProperty(button, "Enabled", &v, &info), DISP_E_EXCEPTION);
  EXPECT_EQ(v, Variant(int32_t(3)));
  EXPECT_EQ(info.scode, E_FAIL);
  EXPECT_EQ(info.source, "Larkspur.Button");
  EXPECT_NE(info.description.find("Enabled"), std::string::npos);

  // Assignment replaces the set, so Enabled works again and a single operation fails at a time.
  host.failing = {"SetRightToLeft"};
  EXPECT_EQ(dispatch::PutProperty(button, "RightToLeft", VBool{kTrue}, &info), DISP_E_EXCEPTION);
  EXPECT_EQ(host.rightToLeft, kFalse);

  // The accessor lets the report's failure through after storing the value.
  host.failing = {"PropertyChanged"};
  // Called without an ExcepInfo, which a caller may leave out. The put is reported as failed
  // although the new value is kept, so a failure code alone does not mean the property is
  // unchanged.
  EXPECT_EQ(dispatch::PutProperty(button, "ToggleMode", VBool{kTrue}), DISP_E_EXCEPTION);
  EXPECT_EQ(button.get_ToggleMode(), kTrue);

  // MousePointer ignores the host's refusal, so nothing fails.
  host.failing = {"SetMousePointer"};
  EXPECT_EQ(dispatch::PutProperty(button, "MousePointer", int16_t(4)), S_OK);
}

// Argument conversions: value in, target type, value out or the error.
TEST(ChangeType, ConvertsAsADispatchLayerDoes) {
  // Kept out of the table because it goes into a row as a plain double, where it has to overflow
  // instead of being cast.
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    Variant in;
    ValueType to;
    HRESULT hr;
    // Counts for successful rows only. Where an error is expected it is left as {}, and the loop
    // checks that the output was not written.
    Variant out;
  };
  // Range checks follow rounding: 32767.4 becomes 32767, while 32767.5 rounds to 32768 and
  // overflows. Hexadecimal text is a bit pattern of the target's width, so &HFFFF is -1 as an
  // Integer and &H10000 needs a 17th bit. Decimal text is a signed value, so 2147483648 overflows
  // a Long where 0x8000000F fits. The text with an embedded zero passes its length of 3, or it
  // would be cut to "1" and convert.
  const Row rows[] = {
      // Widths and ranges.
      {int32_t(-32768), ValueType::Integer, S_OK, int16_t(-32768)},
      {int32_t(32768), ValueType::Integer, DISP_E_OVERFLOW, {}},
      {int32_t(-32769), ValueType::Integer, DISP_E_OVERFLOW, {}},
      {int16_t(-1), ValueType::Long, S_OK, int32_t(-1)},
      {int32_t(-1), ValueType::Color, S_OK, int32_t(-1)},
      {double(4294967295.0), ValueType::Color, S_OK, int32_t(-1)},
      {double(4294967296.0), ValueType::Color, DISP_E_OVERFLOW, {}},
      {double(2147483648.0), ValueType::Long, DISP_E_OVERFLOW, {}},
      {double(2147483648.0), ValueType::Enumeration, DISP_E_OVERFLOW, {}},
      // Rounding: nearest, halves to even.
      {double(2.5), ValueType::Integer, S_OK, int16_t(2)},
      {double(3.5), ValueType::Integer, S_OK, int16_t(4)},
      {double(-2.5), ValueType::Integer, S_OK, int16_t(-2)},
      {float(1.5f), ValueType::Long, S_OK, int32_t(2)},
      {double(32767.4), ValueType::Integer, S_OK, int16_t(32767)},
      {double(32767.5), ValueType::Integer, DISP_E_OVERFLOW, {}},
      {inf, ValueType::Long, DISP_E_OVERFLOW, {}},
      // Texts to numbers.
      {String(u"12"), ValueType::Integer, S_OK, int16_t(12)},
      {String(u" -12 "), ValueType::Integer, S_OK, int16_t(-12)},
      {String(u"+7"), ValueType::Long, S_OK, int32_t(7)},
      {String(u"3.5"), ValueType::Integer, S_OK, int16_t(4)},
      {String(u"1e3"), ValueType::Integer, S_OK, int16_t(1000)},
      {String(u"&HFFFF"), ValueType::Integer, S_OK, int16_t(-1)},
      {String(u"&H10000"), ValueType::Integer, DISP_E_OVERFLOW, {}},
      {String(u"&H8000000F&"), ValueType::Color, S_OK, int32_t(0x8000000F)},
      {String(u"0x8000000F"), ValueType::Long, S_OK, int32_t(0x8000000F)},
      {String(u"0x100000000"), ValueType::Color, DISP_E_OVERFLOW, {}},
      {String(u"2147483648"), ValueType::Long, DISP_E_OVERFLOW, {}},
      {String(u"-2147483648"), ValueType::Long, S_OK, int32_t(INT32_MIN)},
      {String(u"99999999999999999999999"), ValueType::Long, DISP_E_OVERFLOW, {}},
      {String(u""), ValueType::Integer, DISP_E_TYPEMISMATCH, {}},
      {String(u"12px"), ValueType::Integer, DISP_E_TYPEMISMATCH, {}},
      {String(u"inf"), ValueType::Long, DISP_E_TYPEMISMATCH, {}},
      {String(u"nan"), ValueType::Long, DISP_E_TYPEMISMATCH, {}},
      {String(u"&H"), ValueType::Long, DISP_E_TYPEMISMATCH, {}},
      {String(u"\uFF11\uFF12"), ValueType::Long, DISP_E_TYPEMISMATCH, {}},
      {String(u"1\0002", 3), ValueType::Long, DISP_E_TYPEMISMATCH, {}},
      // Booleans.
      {int16_t(5), ValueType::Boolean, S_OK, VBool{kTrue}},
      {int32_t(0), ValueType::Boolean, S_OK, VBool{kFalse}},
      {double(0.25), ValueType::Boolean, S_OK, VBool{kTrue}},
      {VBool{1}, ValueType::Boolean, S_OK, VBool{1}},
      {String(u"True"), ValueType::Boolean, S_OK, VBool{kTrue}},
      {String(u" false "), ValueType::Boolean, S_OK, VBool{kFalse}},
      {String(u"0"), ValueType::Boolean, S_OK, VBool{kFalse}},
      {String(u"TRUE"), ValueType::Boolean, S_OK, VBool{kTrue}},
      {String(u"fAlSe"), ValueType::Boolean, S_OK, VBool{kFalse}},
      {String(u"2"), ValueType::Boolean, S_OK, VBool{kTrue}},
      {int32_t(70000), ValueType::Boolean, S_OK, VBool{kTrue}},
      {String(u"&H1"), ValueType::Boolean, S_OK, VBool{kTrue}},
      {String(u"yes"), ValueType::Boolean, DISP_E_TYPEMISMATCH, {}},
      {VBool{kTrue}, ValueType::Integer, S_OK, int16_t(-1)},
      {VBool{kTrue}, ValueType::Color, S_OK, int32_t(-1)},
      // Texts.
      {int32_t(-12), ValueType::String, S_OK, String(u"-12")},
      {int16_t(7), ValueType::String, S_OK, String(u"7")},
      {double(1.5), ValueType::String, S_OK, String(u"1.5")},
      {VBool{kTrue}, ValueType::String, S_OK, String(u"True")},
      {VBool{kFalse}, ValueType::String, S_OK, String(u"False")},
      // Empty.
      {Empty{}, ValueType::Integer, S_OK, int16_t(0)},
      {Empty{}, ValueType::Boolean, S_OK, VBool{kFalse}},
      {Empty{}, ValueType::String, S_OK, String()},
      {Empty{}, ValueType::Font, DISP_E_TYPEMISMATCH, {}},
      // Objects.
      {NoObject{}, ValueType::Picture, S_OK, PictureRef{}},
      {NoObject{}, ValueType::Font, S_OK, FontRef{}},
      {FontRef{}, ValueType::Picture, S_OK, PictureRef{}},
      {MakeEmptyPicture(), ValueType::Font, DISP_E_TYPEMISMATCH, {}},
      {MakeFont(u"A", 8), ValueType::Picture, DISP_E_TYPEMISMATCH, {}},
      {MakeFont(u"A", 8), ValueType::Long, DISP_E_TYPEMISMATCH, {}},
      {NoObject{}, ValueType::String, DISP_E_TYPEMISMATCH, {}},
      {int32_t(1), ValueType::Void, DISP_E_TYPEMISMATCH, {}},
  };
  // Rows have no names, so the zero-based index is what identifies one in a failure message.
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    // Made anew for each row, so a value from an earlier conversion cannot hide a missing or an
    // unwanted write.
    Variant out = Empty{};
    // Conversion to Boolean skips the integer step: 0.25 is true where rounding would give 0, and
    // 70000 is true where a 16-bit step would overflow. A VBool of 1 is already a Boolean and
    // stays 1 instead of becoming -1.
    EXPECT_EQ(dispatch::ChangeType(row.in, row.to, &out), row.hr) << "row " << i;
    if (row.hr == S_OK)
      EXPECT_EQ(out, row.out) << "row " << i;
    else
      EXPECT_EQ(out, Variant(Empty{})) << "row " << i << ": written on failure";
  }
  // An object keeps its identity through a conversion to its own type.
  auto font = MakeFont(u"A", 8);
  Variant out;
  ASSERT_EQ(dispatch::ChangeType(font, ValueType::Font, &out), S_OK);
  // Compares the references, so a conversion that made an equal copy of the font would fail.
  EXPECT_EQ(std::get<FontRef>(out), font);
}


// A number for a Boolean property arrives as true (-1), so the button really toggles.
TEST_F(DispatchTest, ANonZeroNumberPutForABooleanIsTrue) {
  // 0.5 is the telling row, as rounding it to the nearest even integer would give 0 and so false.
  // The first three rows all give true, so putting a value the property already has must succeed
  // too.
  const std::pair<Variant, Bool16> rows[] = {
      {int32_t(1), kTrue}, {int16_t(2), kTrue},       {double(0.5), kTrue},
      {int32_t(0), kFalse}, {String(u"TRUE"), kTrue}, {String(u"false"), kFalse}};
  for (const auto& [value, expected] : rows) {
    ASSERT_EQ(Put("ToggleMode", value), S_OK);
    EXPECT_EQ(button.get_ToggleMode(), expected);
  }
}

TEST(DispatchBeforeInit, PutsFailWithEUnexpectedAndGetsStillWork) {
  // A separate host and button, because the fixture's constructor would already have called
  // InitProperties.
  testing::FakeHost host(120, 32);
  Button button(host);
  const Variant caption = String(u"Early");
  EXPECT_EQ(dispatch::PutProperty(button, "Caption", caption), E_UNEXPECTED);
  // PutProperty is given no flag, yet Picture takes by-reference puts. Getting E_UNEXPECTED here,
  // not DISP_E_MEMBERNOTFOUND, shows that the helper picks the fitting kind of put itself.
  EXPECT_EQ(dispatch::PutProperty(button, "Picture", Variant(NoObject{})), E_UNEXPECTED);
  EXPECT_EQ(button.get_Caption(), u"");
  EXPECT_TRUE(host.changes.empty());
  Variant value;
  EXPECT_EQ(dispatch::GetProperty(button, "Caption", &value), S_OK);
  EXPECT_EQ(dispatch::CallMethod(button, "Refresh"), S_OK);
  // The earlier refusals must not spoil the button: after initialisation the same put goes
  // through.
  button.InitProperties();
  EXPECT_EQ(dispatch::PutProperty(button, "Caption", caption), S_OK);
}

TEST(ErrorText, EveryResultCodeOfTheLayerHasASentence) {
  // Each row holds a fragment and not the full sentence, so wording may change around it. E_FAIL
  // stands for codes the layer does not know, which are answered with their hexadecimal value.
  const std::pair<HRESULT, const char*> rows[] = {
      {S_OK, "succeeded"},
      {DISP_E_UNKNOWNNAME, "no such member"},
      {DISP_E_MEMBERNOTFOUND, "read-only"},
      {DISP_E_BADPARAMCOUNT, "number of arguments"},
      {DISP_E_TYPEMISMATCH, "wrong type"},
      {DISP_E_OVERFLOW, "out of range"},
      {DISP_E_EXCEPTION, "failed"},
      {E_UNEXPECTED, "InitNew or Load"},
      {E_INVALIDARG, "kind of invocation"},
      {E_POINTER, "no place"},
      {E_OUTOFMEMORY, "memory"},
      {E_FAIL, "result code 0x80004005"},  // not one of the layer's own
  };
  for (const auto& [code, part] : rows)
    EXPECT_NE(dispatch::ErrorText(code).find(part), std::string::npos) << dispatch::ErrorText(code);

  dispatch::ExcepInfo excep;
  excep.description = "host says no";
  // The member's own description replaces the general sentence, but just for DISP_E_EXCEPTION. The
  // next check passes the same filled ExcepInfo with another code, where it must be ignored.
  EXPECT_EQ(dispatch::ErrorText(DISP_E_EXCEPTION, excep), "the member failed: host says no");
  EXPECT_EQ(dispatch::ErrorText(DISP_E_OVERFLOW, excep), dispatch::ErrorText(DISP_E_OVERFLOW));
}

}  // namespace
}  // namespace larkspur
