// ButtonWidget and FormWidget as a user touches them: QTest input on the offscreen platform.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCursor>
#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "hosts/qt/button_site.h"
#include "larkspur/formfile.h"
#include "larkspur/headless/form.h"
#include "larkspur/qt/conversions.h"
#include "larkspur/qt/form_widget.h"
#include "platform/picture_io.h"
#include "platform/png.h"
#include "qt_app.h"

namespace larkspur::qt_test {
namespace {

using qt::ButtonWidget;
using qt::FormWidget;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const std::string kDialog = std::string(LARKSPUR_SOURCE_DIR) + "/examples/dialog.json";

// The Host a widget gives its button: the window system's answers.
Host& HostOf(ButtonWidget& w) {
  return qt::ButtonSite::Of(w);
}

// Every event of a button as "Name.Event args", in order.
struct Journal {
  std::vector<std::string> lines;
  void Watch(ButtonWidget& w) {
    const std::string n = w.name() + ".";
    auto add = [this, n](std::string text) { lines.push_back(n + text); };
    QObject::connect(&w, &ButtonWidget::onClick, [add] { add("Click"); });
    QObject::connect(&w, &ButtonWidget::onDblClick, [add] { add("DblClick"); });
    QObject::connect(&w, &ButtonWidget::onMouseOver, [add] { add("MouseOver"); });
    QObject::connect(&w, &ButtonWidget::onMouseOut, [add] { add("MouseOut"); });
    QObject::connect(&w, &ButtonWidget::onFadeCycleEnd, [add] { add("FadeCycleEnd"); });
    QObject::connect(&w, &ButtonWidget::onKeyDown, [add](int k, int s) {
      add("KeyDown " + std::to_string(k) + " " + std::to_string(s));
    });
    QObject::connect(&w, &ButtonWidget::onKeyUp, [add](int k, int s) {
      add("KeyUp " + std::to_string(k) + " " + std::to_string(s));
    });
    QObject::connect(&w, &ButtonWidget::onKeyPress,
                     [add](int k) { add("KeyPress " + std::to_string(k)); });
    auto mouse = [add](const char* name) {
      return [add, name](int b, int s, float x, float y) {
        add(std::string(name) + " " + std::to_string(b) + " " + std::to_string(s) + " " +
            std::to_string(int(x)) + " " + std::to_string(int(y)));
      };
    };
    QObject::connect(&w, &ButtonWidget::onMouseDown, mouse("MouseDown"));
    QObject::connect(&w, &ButtonWidget::onMouseUp, mouse("MouseUp"));
  }
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

struct DialogForm : ::testing::Test {
  QApplication& app = App();
  FormWidget form{kDialog};
  ButtonWidget& ok = *form.find("OK");
  ButtonWidget& cancel = *form.find("Cancel");
  Journal journal;
  void SetUp() override {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    journal.Watch(ok);
    journal.Watch(cancel);
    QCursor::setPos(form.mapToGlobal(QPoint(2, 2)));  // over the form, off every button
  }
};

TEST_F(DialogForm, LoadsTheFileAndLooksExactlyLikeTheHeadlessRender) {
  EXPECT_EQ(ok.geometry(), QRect(30, 56, 84, 26));
  EXPECT_EQ(form.defaultButton(), &ok);
  EXPECT_EQ(form.size(), QSize(240, 96));
  EXPECT_TRUE(IsTrue(HostOf(ok).AmbientDisplayAsDefault()));
  EXPECT_FALSE(IsTrue(HostOf(cancel).AmbientDisplayAsDefault()));
  EXPECT_FALSE(ok.hasFocus() || cancel.hasFocus()) << "no focus until the user gives it";

  formfile::FormDocument doc = formfile::LoadForm(kDialog);
  const std::vector<uint32_t> expected = doc.form->Compose();
  int w = 0, h = 0;
  const std::vector<uint32_t> shown = Grab(form, &w, &h);
  ASSERT_EQ(w, 240);
  ASSERT_EQ(h, 96);
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(shown[i], expected[i]) << "first differing pixel at " << i % 240 << "," << i / 240;
}

TEST_F(DialogForm, AFormThatFailsToLoadSaysWhereAndMakesNoWidget) {
  EXPECT_THROW(FormWidget("no/such/form.json"), formfile::FormFileError);
}

TEST_F(DialogForm, ClickAndDoubleClickGiveTheHeadlessOrder) {
  QTest::mouseClick(&ok, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
  EXPECT_THAT(journal.Take(),
              ElementsAre("OK.MouseDown 1 0 10 5", "OK.MouseUp 1 0 10 5", "OK.Click"));
  EXPECT_TRUE(ok.hasFocus()) << "a click with the primary button focuses";

  // Another button reaches the control, which clicks only for the primary one.
  QTest::mouseClick(&cancel, Qt::RightButton, Qt::ShiftModifier, QPoint(3, 4));
  EXPECT_THAT(journal.Take(), ElementsAre("Cancel.MouseDown 2 1 3 4", "Cancel.MouseUp 2 1 3 4"));
  EXPECT_TRUE(ok.hasFocus()) << "another button does not move the focus";

  // Through the window, as the window system delivers it: Qt makes the second press a double
  // click from the events' times.
  QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                     cancel.mapTo(&form, QPoint(20, 10)));
  EXPECT_THAT(journal.Take(),
              ElementsAre("Cancel.MouseDown 1 0 20 10", "Cancel.MouseUp 1 0 20 10",
                          "Cancel.Click", "Cancel.DblClick", "Cancel.MouseUp 1 0 20 10"));
}

TEST_F(DialogForm, APressDraggedOutAndReleasedOutsideGivesNoClick) {
  QTest::mousePress(&ok, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_TRUE(ok.button().ShowsPressed());
  // The widget the press began on keeps the mouse: the release outside still reaches it.
  QTest::mouseRelease(&ok, Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
  EXPECT_THAT(journal.Take(), ElementsAre("OK.MouseDown 1 0 10 10", "OK.MouseUp 1 0 150 10"));
  EXPECT_FALSE(ok.button().ShowsPressed());
}

// A handler that changes the by-reference arguments; the button acts on the changed values.
struct Rewriter : EventSink {
  void MouseDown(int16_t& button, int16_t&, float& x, float&) override {
    button = 2;
    x = 77;
  }
  void KeyPress(int16_t& keyAscii) override { keyAscii = 'z'; }
};

TEST_F(DialogForm, HandlersChangeByReferenceArgumentsAndTheButtonActsOnThem) {
  Rewriter rewriter;
  ok.setEventSink(&rewriter);
  QTest::mousePress(&ok, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_FALSE(ok.button().ShowsPressed()) << "the handler made it a right-button press";
  QTest::mouseRelease(&ok, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QTest::keyClick(&ok, Qt::Key_Q);
  // No Click: the control takes the press for a right-button one.
  EXPECT_THAT(journal.Take(), ElementsAre("OK.MouseDown 2 0 77 10", "OK.MouseUp 1 0 10 10",
                                          "OK.KeyDown 81 0",
                                          "OK.KeyPress 122", "OK.KeyUp 81 0"));
  ok.setEventSink(nullptr);
}

TEST_F(DialogForm, KeysBecomeThePlatformsCodesWithTheShiftState) {
  struct Row {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<std::string> events;
  };
  // A modifier is a key of its own, pressed before and released after the key it modifies.
  const Row rows[] = {
      {Qt::Key_A, Qt::ShiftModifier,
       {"KeyDown 16 1", "KeyDown 65 1", "KeyPress 65", "KeyUp 65 1", "KeyUp 16 0"}},
      {Qt::Key_7, Qt::NoModifier, {"KeyDown 55 0", "KeyPress 55", "KeyUp 55 0"}},
      {Qt::Key_F5, Qt::ControlModifier,
       {"KeyDown 17 2", "KeyDown 116 2", "KeyUp 116 2", "KeyUp 17 0"}},
      {Qt::Key_F24, Qt::NoModifier, {"KeyDown 135 0", "KeyUp 135 0"}},
      {Qt::Key_Left, Qt::NoModifier, {"KeyDown 37 0", "KeyUp 37 0"}},
      {Qt::Key_Down, Qt::NoModifier, {"KeyDown 40 0", "KeyUp 40 0"}},
      {Qt::Key_Home, Qt::NoModifier, {"KeyDown 36 0", "KeyUp 36 0"}},
      {Qt::Key_End, Qt::NoModifier, {"KeyDown 35 0", "KeyUp 35 0"}},
      {Qt::Key_PageUp, Qt::NoModifier, {"KeyDown 33 0", "KeyUp 33 0"}},
      {Qt::Key_PageDown, Qt::NoModifier, {"KeyDown 34 0", "KeyUp 34 0"}},
      {Qt::Key_Insert, Qt::NoModifier, {"KeyDown 45 0", "KeyUp 45 0"}},
      {Qt::Key_Delete, Qt::NoModifier, {"KeyDown 46 0", "KeyUp 46 0"}},
      {Qt::Key_Backspace, Qt::NoModifier, {"KeyDown 8 0", "KeyPress 8", "KeyUp 8 0"}},
      {Qt::Key_5, Qt::KeypadModifier, {"KeyDown 101 0", "KeyPress 53", "KeyUp 101 0"}},
      {Qt::Key_Asterisk, Qt::KeypadModifier, {"KeyDown 106 0", "KeyPress 42", "KeyUp 106 0"}},
  };
  ok.setFocus();
  ASSERT_TRUE(WaitFor([&] { return ok.hasFocus(); }));
  journal.Take();
  for (const Row& row : rows) {
    if (row.key == Qt::Key_A) {
      QTest::keyClick(&ok, 'A', row.modifiers);  // with the text a keyboard gives: "A"
    } else {
      QTest::keyClick(&ok, row.key, row.modifiers);
    }
    std::vector<std::string> expected;
    for (const std::string& e : row.events) expected.push_back("OK." + e);
    EXPECT_THAT(journal.Take(), ElementsAreArray(expected)) << "key " << int(row.key);
  }
}

TEST_F(DialogForm, EnterEscapeAndAccessKeysReachTheirButtons) {
  // With the keyboard on the form itself, Enter still reaches the default button.
  QTest::keyClick(&form, Qt::Key_Return);
  EXPECT_THAT(journal.Take(), ElementsAre("OK.KeyDown 13 0", "OK.Click"));
  cancel.setFocus();
  ASSERT_TRUE(WaitFor([&] { return cancel.hasFocus(); }));
  journal.Take();
  // Enter: the default button (not focused) clicks; the focus stays; no character is typed.
  QTest::keyClick(&cancel, Qt::Key_Return);
  EXPECT_THAT(journal.Take(), ElementsAre("OK.KeyDown 13 0", "OK.Click", "Cancel.KeyUp 13 0"));
  // Escape: the cancel button.
  form.setCancelButton(&cancel);
  QTest::keyClick(&cancel, Qt::Key_Escape);
  EXPECT_THAT(journal.Take(), ElementsAre("Cancel.Click", "Cancel.KeyUp 27 0"));

  // Alt+character: the first button whose access keys hold it gets the focus and clicks.
  ok.button().put_Caption(u"&Yes");
  QTest::keyClick(&cancel, Qt::Key_Y, Qt::AltModifier);
  EXPECT_TRUE(ok.hasFocus());
  const std::vector<std::string> lines = journal.Take();
  EXPECT_THAT(lines, ::testing::Contains("OK.Click"));
}

TEST_F(DialogForm, TabAndTheKeystrokeServiceMoveTheFocusInTabOrder) {
  ok.setFocus();
  ASSERT_TRUE(WaitFor([&] { return ok.hasFocus(); }));
  QTest::keyClick(&ok, Qt::Key_Tab);
  EXPECT_TRUE(cancel.hasFocus());
  QTest::keyClick(&cancel, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(ok.hasFocus());

  // Queued: the call returns with the focus where it was; it moves once the loop runs.
  HostOf(ok).SendKeys(u"{Tab}");
  EXPECT_TRUE(ok.hasFocus());
  ASSERT_TRUE(WaitFor([&] { return cancel.hasFocus(); }));
  HostOf(cancel).SendKeys(u"+{Tab}");
  ASSERT_TRUE(WaitFor([&] { return ok.hasFocus(); }));
}

TEST_F(DialogForm, TheHoverTimerIsRealAndReEnablingDoesNotPostponeIt) {
  // Over the button: the real pointer and the real window under it.
  QCursor::setPos(ok.mapToGlobal(QPoint(5, 5)));
  EXPECT_EQ(HostOf(ok).WindowFromPoint(HostOf(ok).GetCursorPos()), HostOf(ok).hWnd());
  QTest::mouseMove(&ok, QPoint(5, 5));
  ASSERT_TRUE(WaitFor([&] { return ok.button().ShowsHover(); })) << "the hover tick came";

  // Off the button, with the timer enabled again and again faster than its interval.
  QCursor::setPos(form.mapToGlobal(QPoint(2, 2)));
  QElapsedTimer t;
  t.start();
  bool left = false;
  QObject::connect(&ok, &ButtonWidget::onMouseOut, [&] { left = true; });
  while (!left && t.elapsed() < 2000) {
    ok.timerOver().SetEnabled(true);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  }
  EXPECT_TRUE(left) << "a re-enabled timer kept its tick";
  EXPECT_FALSE(ok.button().ShowsHover());
}

TEST_F(DialogForm, MousePointerSetsTheWidgetsCursor) {
  const std::pair<int16_t, Qt::CursorShape> rows[] = {
      {1, Qt::ArrowCursor},      {2, Qt::CrossCursor},      {3, Qt::IBeamCursor},
      {4, Qt::BitmapCursor},     {5, Qt::SizeAllCursor},    {6, Qt::SizeBDiagCursor},
      {7, Qt::SizeVerCursor},    {8, Qt::SizeFDiagCursor},  {9, Qt::SizeHorCursor},
      {10, Qt::UpArrowCursor},   {11, Qt::WaitCursor},      {12, Qt::ForbiddenCursor},
      {13, Qt::BusyCursor},      {14, Qt::WhatsThisCursor}, {15, Qt::SizeAllCursor},
  };
  for (auto [value, shape] : rows) {
    ok.button().put_MousePointer(value);
    EXPECT_TRUE(ok.testAttribute(Qt::WA_SetCursor)) << value;
    EXPECT_EQ(ok.cursor().shape(), shape) << value;
  }
  for (int16_t unset : {int16_t(0), int16_t(16), int16_t(99), int16_t(-1)}) {
    ok.button().put_MousePointer(unset);  // 99 without a MouseIcon has no picture to show
    EXPECT_FALSE(ok.testAttribute(Qt::WA_SetCursor)) << unset;
  }

  // A MouseIcon as large as a picture may be: a cursor of the platform's size (without a
  // cursor theme, 32 pixels at this ratio), not a cursor of 2,048 x 2,048.
  std::vector<uint32_t> pixels(size_t(2048) * 2048, 0x00FF8000);
  std::string png;
  ASSERT_TRUE(platform::EncodePng(2048, 2048, pixels.data(), png));
  ok.button().putref_MouseIcon(platform::LoadPictureFromMemory(png));
  ok.button().put_MousePointer(99);
  ASSERT_TRUE(ok.testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(ok.cursor().pixmap().size(), QSize(32, 32));
}

}  // namespace
}  // namespace larkspur::qt_test

namespace larkspur::qt_test {
namespace {

// A rounded button leaves its corners to the window behind: drawing, clicks and the window
// under the pointer all follow its shape.
TEST(ShapedButton, TheMaskFollowsTheDrawnShape) {
  App();
  FormWidget form;
  form.setBackColor(qt::toQColor(0x30A050));
  ButtonWidget& b = form.addButton("Round", 10, 10, 90, 30);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  b.button().put_Appearance(2);
  ASSERT_EQ(b.hostProperties().backStyle, 0);
  EXPECT_FALSE(b.mask().contains(QPoint(0, 0)));
  EXPECT_TRUE(b.mask().contains(QPoint(45, 15)));

  const QPoint corner = b.mapToGlobal(QPoint(0, 0)), middle = b.mapToGlobal(QPoint(45, 15));
  Host& host = HostOf(b);
  EXPECT_EQ(qt::ButtonWidget::widgetOf(host.WindowFromPoint({corner.x(), corner.y()})), &form);
  EXPECT_EQ(qt::ButtonWidget::widgetOf(host.WindowFromPoint({middle.x(), middle.y()})), &b);

  int w = 0;
  const std::vector<uint32_t> shown = Grab(form, &w);
  EXPECT_EQ(shown[size_t(10) * size_t(w) + 10], 0x30A050u) << "the form shows through";
  EXPECT_EQ(shown[size_t(25) * size_t(w) + 55], b.pixels().data[15 * 90 + 45] & 0xFFFFFF);

  Journal journal;
  journal.Watch(b);
  QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_TRUE(journal.Take().empty()) << "a click on a see-through corner is the form's";
  QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(55, 25));
  EXPECT_THAT(journal.Take(), ElementsAre("Round.MouseDown 1 0 45 15", "Round.MouseUp 1 0 45 15",
                                          "Round.Click"));

  // Opaque again: the whole rectangle.
  b.button().put_BeTransparent(kFalse);
  EXPECT_EQ(b.hostProperties().backStyle, 1);
  EXPECT_TRUE(b.mask().isEmpty());
}

// A transparent button whose shape covers its whole rectangle needs no window mask, so Qt clips
// no sibling for it; a shaped one has its mask and is not opaque to Qt, so Qt paints the form
// below it instead of taking its region out of every sibling's.
TEST(ShapedButton, AFullShapeSetsNoMaskAndAShapedOneIsNotOpaque) {
  App();
  FormWidget form;
  form.setBackColor(qt::toQColor(0x30A050));
  ButtonWidget& b = form.addButton("Square", 10, 10, 90, 30);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_EQ(b.button().get_Appearance(), 0);  // 3d: square corners
  ASSERT_EQ(b.hostProperties().backStyle, 0) << "transparent";
  EXPECT_TRUE(b.mask().isEmpty());
  EXPECT_TRUE(b.testAttribute(Qt::WA_OpaquePaintEvent));
  b.button().put_Appearance(2);  // XP Standard: rounded corners
  EXPECT_FALSE(b.mask().isEmpty());
  EXPECT_FALSE(b.testAttribute(Qt::WA_OpaquePaintEvent));
  int w = 0;
  const std::vector<uint32_t> shown = OnScreen(form, &w);
  EXPECT_EQ(shown[size_t(10) * size_t(w) + 10], 0x30A050u) << "the form below the corner";
  b.button().put_Appearance(0);
  EXPECT_TRUE(b.mask().isEmpty());
  EXPECT_TRUE(b.testAttribute(Qt::WA_OpaquePaintEvent));
}

// A paint into a 32-bit raster image copies the surface straight into it; any other paint draws
// it through QPainter. Every way shows the same pixels, and the shape's corners show the form.
TEST(ShapedButton, EveryWayOfPaintingShowsTheSamePixels) {
  App();
  FormWidget form;
  form.setBackColor(qt::toQColor(0x30A050));
  form.resize(160, 60);
  ButtonWidget& b = form.addButton("Round", 13, 7, 120, 32);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  b.button().put_Appearance(2);
  ASSERT_EQ(b.hostProperties().backStyle, 0);

  // A format the direct copy does not write: QPainter's drawing is the reference.
  QImage reference(form.size(), QImage::Format_RGB888);
  reference.fill(Qt::black);
  form.render(&reference);
  const std::vector<uint32_t> expected = ToColorRefs(reference);
  const int w = form.width();
  ASSERT_EQ(expected[size_t(7) * size_t(w) + 13], 0x30A050u) << "the form shows at the corner";
  ASSERT_EQ(expected[size_t(23) * size_t(w) + 73], b.pixels().data[16 * 120 + 60] & 0xFFFFFF);

  const QSize size = form.size();
  const QPoint offset(5, 9);
  // A colour nothing draws, so a pixel no path wrote shows.
  auto blank = [](QSize s, QImage::Format format) {
    QImage image(s, format);
    image.fill(QColor(0x12, 0x34, 0x56));
    return image;
  };
  struct Way {
    const char* name;
    std::function<QImage()> paint;
  };
  const Way ways[] = {
      {"into RGB32",
       [&] {
         QImage image = blank(size, QImage::Format_RGB32);
         form.render(&image);
         return image;
       }},
      {"into premultiplied ARGB32",
       [&] {
         QImage image = blank(size, QImage::Format_ARGB32_Premultiplied);
         form.render(&image);
         return image;
       }},
      {"at an offset into a larger image",
       [&] {
         QImage image = blank(size + QSize(offset.x(), offset.y()), QImage::Format_RGB32);
         form.render(&image, offset);
         return image.copy(QRect(offset, size));
       }},
      {"through a translated painter",
       [&] {
         QImage image = blank(size + QSize(offset.x(), offset.y()), QImage::Format_RGB32);
         QPainter painter(&image);
         painter.translate(offset);
         form.render(&painter);
         painter.end();
         return image.copy(QRect(offset, size));
       }},
      {"into a shared image",
       [&] {
         QImage image = blank(size, QImage::Format_RGB32);
         const QImage copy = image;  // NOLINT(performance-unnecessary-copy-initialization)
         form.render(&image);
         return image;
       }},
      {"as a grab", [&] { return form.grab().toImage(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const QImage image = way.paint();
    ASSERT_EQ(image.size(), size);
    const std::vector<uint32_t> shown = ToColorRefs(image);
    for (size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(shown[i], expected[i]) << "first differing pixel at " << i % size_t(w) << ","
                                       << i / size_t(w);
  }

  // The button alone, whole and in part (render puts the part at the target's top-left), into
  // the image or through a painter of the program's own that moves or clips it: what its shape,
  // the part and the painter's clip include is written, nothing else.
  struct Alone {
    const char* name;
    QRect area;         // of the button, rendered
    QPoint moved;       // by the program's painter
    QRect painterClip;  // of the program's painter, in the image; empty: none
  };
  const Alone alone[] = {
      {"whole", QRect(0, 0, 120, 32), {}, {}},
      {"in part", QRect(10, 5, 30, 12), {}, {}},
      {"through a moved painter", QRect(0, 0, 120, 32), QPoint(4, 3), {}},
      {"through a clipping painter", QRect(0, 0, 120, 32), {}, QRect(20, 4, 50, 10)},
  };
  for (const Alone& a : alone) {
    SCOPED_TRACE(a.name);
    QImage image(b.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    if (a.moved.isNull() && a.painterClip.isEmpty()) {
      b.render(&image, QPoint(), QRegion(a.area));
    } else {
      QPainter painter(&image);
      painter.translate(a.moved);
      if (!a.painterClip.isEmpty()) painter.setClipRect(a.painterClip);
      b.render(&painter, QPoint(), QRegion(a.area));
    }
    const std::vector<uint32_t> shown = ToColorRefs(image);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 120; ++x) {
        const QPoint from = QPoint(x, y) + a.area.topLeft() - a.moved;
        const bool written = a.area.contains(from) && b.mask().contains(from) &&
                             (a.painterClip.isEmpty() || a.painterClip.contains(x, y));
        const uint32_t want = written ? b.pixels().data[from.y() * 120 + from.x()] & 0xFFFFFF : 0u;
        ASSERT_EQ(shown[size_t(y) * 120 + size_t(x)], want) << "at " << x << "," << y;
      }
  }
}

// A widget Qt makes larger than a surface may be (each side within 16384, more pixels than
// 67108864) keeps its last surface, says so once through hostFailure naming the button and the
// limit, and shows the form where the surface does not reach, never black.
TEST(ButtonWidgetSize, ASizeBeyondTheSurfaceLimitIsReportedOnceAndKeepsTheLastSurface) {
  App();
  FormWidget form;
  form.resize(200, 100);
  form.setBackColor(qt::toQColor(0x30A050));
  ButtonWidget& b = form.addButton("Big", 10, 10, 90, 30);
  b.button().put_BeTransparent(kFalse);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QSignalSpy failures(&b, &ButtonWidget::hostFailure);
  b.resize(9000, 9000);
  b.update();
  QCoreApplication::processEvents();
  ASSERT_EQ(failures.count(), 1);
  EXPECT_EQ(failures[0][0].toString(), "Resize");
  EXPECT_EQ(failures[0][1].toString().toStdString(),
            "control \"Big\": 9000 x 9000 pixels is larger than a button can be drawn (at most "
            "16384 pixels a side and 67108864 pixels in all)");
  EXPECT_EQ(b.surfaceWidth(), 90);
  EXPECT_EQ(b.surfaceHeight(), 30);
  for (bool painted : {false, true}) {
    int w = 0;
    const std::vector<uint32_t> shown = painted ? Grab(form, &w) : OnScreen(form, &w);
    EXPECT_EQ(shown[size_t(20) * size_t(w) + 50], b.pixels().data[10 * 90 + 40] & 0xFFFFFF);
    EXPECT_EQ(shown[size_t(60) * size_t(w) + 150], 0x30A050u) << "the form beyond the surface";
  }
  EXPECT_EQ(failures.count(), 1) << "a paint at the same size is no new failure";

  b.resize(100, 30);
  QCoreApplication::processEvents();
  EXPECT_EQ(b.surfaceWidth(), 100);
  EXPECT_EQ(failures.count(), 1);
  EXPECT_TRUE(b.testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST(ButtonWidgetAlone, WorksWithoutAFormAndTerminatesItsButtonWhenDeleted) {
  App();
  auto* w = new ButtonWidget("Solo");
  w->resize(120, 32);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_EQ(w->surfaceWidth(), 120);
  EXPECT_EQ(w->button().get_Caption(), u"Solo");
  Variant caption;
  ASSERT_EQ(w->getProperty("caption", &caption), S_OK) << "dispatch by name";
  EXPECT_EQ(std::get<String>(caption), u"Solo");
  ASSERT_EQ(w->putProperty("Caption", Variant{String(u"&Go")}), S_OK);
  EXPECT_EQ(w->hostProperties().accessKeys, u"G");
  // Alt+G on a button of its own: the access key clicks it.
  int clicks = 0;
  QObject::connect(w, &ButtonWidget::onClick, [&] { ++clicks; });
  QTest::keyClick(w, Qt::Key_G, Qt::AltModifier);
  EXPECT_EQ(clicks, 1);
  // The hover timer is running (access keys start hover polling); deleting must stop it.
  delete w;
  QTest::qWait(30);  // a tick of a timer left running would reach a deleted button
}

}  // namespace
}  // namespace larkspur::qt_test

namespace larkspur::qt_test {
namespace {

// Loading reads the file once and makes each button once, from what it read.
TEST(FormFileOnQt, MakesEachButtonOnce) {
  App();
  const uint64_t before = SiteBase::Initialisations();
  FormWidget form{std::filesystem::path(kDialog)};
  EXPECT_EQ(SiteBase::Initialisations() - before, form.buttons().size())
      << "a button of the form was initialised more than once";
  ASSERT_EQ(form.buttons().size(), 2u);
  EXPECT_EQ(form.at("Cancel").button().get_Caption(), u"&Cancel");
}

TEST(FormFileOnQt, TakesTheFilesCancelButtonAndTabOrder) {
  App();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("tabs.json").toStdString();
  std::ofstream(path) << R"({"form": {"width": 300, "height": 40, "default": "A", "cancel": "C"},
    "controls": [
      {"type": "Larkspur.Button", "name": "A", "left": 0, "top": 0, "width": 90, "height": 30,
       "tabIndex": 2},
      {"type": "Larkspur.Button", "name": "B", "left": 100, "top": 0, "width": 90, "height": 30,
       "tabIndex": 0},
      {"type": "Larkspur.Button", "name": "C", "left": 200, "top": 0, "width": 90, "height": 30,
       "tabIndex": 1}]})";
  FormWidget form{std::filesystem::path(path)};
  ASSERT_EQ(form.tabOrder().size(), 3u);
  EXPECT_EQ(form.tabOrder()[0]->name(), "B");
  EXPECT_EQ(form.tabOrder()[1]->name(), "C");
  EXPECT_EQ(form.tabOrder()[2]->name(), "A");
  EXPECT_EQ(form.buttons()[0]->name(), "A") << "z-order stays the file's order";
  EXPECT_EQ(form.cancelButton(), form.find("C"));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.find("B")->setFocus();
  ASSERT_TRUE(WaitFor([&] { return form.find("B")->hasFocus(); }));
  QTest::keyClick(form.find("B"), Qt::Key_Tab);
  EXPECT_TRUE(form.find("C")->hasFocus());
  QTest::keyClick(form.find("C"), Qt::Key_Tab);
  EXPECT_TRUE(form.find("A")->hasFocus());
}

}  // namespace
}  // namespace larkspur::qt_test

namespace larkspur::qt_test {
namespace {

TEST(FormAmbients, AFontChangeReachesEveryButtonAndTheDefaultDrawsAsDefault) {
  App();
  FormWidget form;
  ButtonWidget& one = form.addButton("One", 0, 0, 90, 30);
  ButtonWidget& two = form.addButton("Two", 100, 0, 90, 30);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(HostOf(one).AmbientDisplayName(), u"One");

  // QWidget::setFont on the form is the ambient font change: every button hears of it and
  // keeps its own Font.
  const FontRef before = one.button().get_Font();
  const FontRef big = MakeFont(u"MS Sans Serif", 14, true);
  form.setFont(qt::toQFont(big));
  EXPECT_EQ(*HostOf(one).AmbientFont(), *big);
  EXPECT_EQ(*one.button().get_Font(), *before) << "an ambient change does not replace Font";
  // A new button takes the form's font as its own.
  ButtonWidget& three = form.addButton("Three", 200, 0, 90, 30);
  ASSERT_TRUE(three.button().get_Font());
  EXPECT_EQ(three.button().get_Font()->Size, big->Size);
  EXPECT_TRUE(three.button().get_Font()->Bold);

  form.setDefaultButton(&two);
  EXPECT_TRUE(IsTrue(HostOf(two).AmbientDisplayAsDefault()));
  EXPECT_FALSE(IsTrue(HostOf(one).AmbientDisplayAsDefault()));
  delete &two;  // a button going away leaves the form with no default
  EXPECT_EQ(form.defaultButton(), nullptr);
  EXPECT_EQ(form.buttons().size(), 2u);
}

}  // namespace
}  // namespace larkspur::qt_test
