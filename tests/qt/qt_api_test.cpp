// ButtonWidget and FormWidget as a Qt developer uses them: constructors, layouts and size hints,
// Q_PROPERTYs and their notify signals, QAbstractButton's signals, QWidget's own setters,
// shortcuts, and the colour, font and picture conversions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <string>

#include "hosts/qt/button_site.h"
#include "larkspur/headless/form.h"
#include "larkspur/qt/conversions.h"
#include "larkspur/qt/form_widget.h"
#include "larkspur/typelib.h"
#include "qt_app.h"

namespace larkspur::qt_test {
namespace {

using qt::ButtonWidget;
using qt::FormWidget;

const std::string kDialog = std::string(LARKSPUR_SOURCE_DIR) + "/examples/dialog.json";

TEST(QtApi, ANewButtonTakesTheNextFreeNameAmongItsSiblings) {
  App();
  QWidget parent;
  auto* first = new ButtonWidget(&parent);
  auto* second = new ButtonWidget(&parent);
  EXPECT_EQ(first->objectName(), "Command1");
  EXPECT_EQ(second->objectName(), "Command2");
  EXPECT_EQ(second->caption(), "Command2") << "a new instance's caption is its name";
  delete first;
  EXPECT_EQ((new ButtonWidget(&parent))->objectName(), "Command1") << "the freed name";
  ButtonWidget alone;
  EXPECT_EQ(alone.objectName(), "Command1");
  ButtonWidget named(QStringLiteral("Ok"));
  EXPECT_EQ(named.name(), "Ok");
}

// A main window's column: the form, a button and a QPushButton, in an ordinary layout.
TEST(QtApi, InALayoutTheFormShowsAtItsSizeAndTheButtonSizesAsAPushButton) {
  App();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* form = new FormWidget(kDialog);
  auto* button = new ButtonWidget;
  auto* push = new QPushButton("Push");
  layout->addWidget(form);
  layout->addWidget(button);
  layout->addWidget(push);
  window.resize(400, 600);  // far taller than everything needs
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  EXPECT_EQ(form->sizeHint(), QSize(240, 96)) << "the form file's size";
  EXPECT_GE(form->height(), 96) << "the form is never squeezed out of the column";
  EXPECT_EQ(button->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
  EXPECT_EQ(button->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
  EXPECT_EQ(button->height(), button->sizeHint().height()) << "a tall window leaves it its height";
  EXPECT_TRUE(button->minimumSizeHint().isValid());
  EXPECT_LE(button->minimumSizeHint().width(), button->sizeHint().width());

  // A longer caption or a larger font gives a larger hint.
  const QSize before = button->sizeHint();
  button->setCaption("A much longer caption than before");
  const QSize longer = button->sizeHint();
  EXPECT_GT(longer.width(), before.width());
  QFont big = button->font();
  big.setPointSizeF(big.pointSizeF() * 2);
  button->setFont(big);
  EXPECT_GT(button->sizeHint().width(), longer.width());
  EXPECT_GT(button->sizeHint().height(), longer.height());
  QCoreApplication::processEvents();
  EXPECT_EQ(button->height(), button->sizeHint().height()) << "the layout followed the new hint";
}

// Every property of the type library, by its name, writable with a notify signal: what Qt
// Designer and QUiLoader reach.
TEST(QtApi, EveryTypeLibraryPropertyIsAQtPropertyOfTheSameName) {
  App();
  ButtonWidget w;
  const QMetaObject* meta = w.metaObject();
  int count = 0;
  for (const typelib::Member& m : typelib::Interface()) {
    if (m.access == typelib::Access::Method) continue;
    ++count;
    const std::string name(m.name);
    SCOPED_TRACE(name);
    const int index = meta->indexOfProperty(name.c_str());
    ASSERT_GE(index, 0) << "no Q_PROPERTY " << name;
    const QMetaProperty p = meta->property(index);
    if (m.access == typelib::Access::ReadOnly) {
      EXPECT_FALSE(p.isWritable());
      continue;
    }
    EXPECT_TRUE(p.isWritable());
    EXPECT_TRUE(p.hasNotifySignal());
    EXPECT_TRUE(p.isDesignable());
    EXPECT_TRUE(p.isStored());
    // The set + name setters are C++ members, which uic's code calls: the uic example and the
    // test that compiles uic's code of every property reach them.
  }
  EXPECT_EQ(count, 50);
}

// Writing each property through Qt's meta-object system is the button's own setter: the value
// reads back through the typed interface and the notify signal carries it.
TEST(QtApi, WritingAPropertyIsTheButtonsSetterAndItsNotifySignalFollows) {
  App();
  ButtonWidget w;
  struct Row {
    const char* property;
    QVariant value;
    std::function<bool(Button&)> holds;
  };
  const Row rows[] = {
      {"Caption", QString("&Apply"), [](Button& b) { return b.get_Caption() == u"&Apply"; }},
      {"BackColor", QColor(0x11, 0x22, 0x33),
       [](Button& b) { return b.get_BackColor() == 0x332211u; }},
      {"ForeColor", qt::systemColor(18),
       [](Button& b) { return b.get_ForeColor() == 0x80000012u; }},
      {"Appearance", QVariant::fromValue(ButtonWidget::XPStandard),
       [](Button& b) { return b.get_Appearance() == 2; }},
      {"BorderWidth", 3, [](Button& b) { return b.get_BorderWidth() == 3; }},
      {"BorderWidth", 40, [](Button& b) { return b.get_BorderWidth() == 10; }},  // clamped
      {"CaptionAlign", QVariant::fromValue(ButtonWidget::BottomRight),
       [](Button& b) { return b.get_CaptionAlign() == 8; }},
      {"FadeEvent", QVariant::fromValue(ButtonWidget::OnFocusFade),
       [](Button& b) { return b.get_FadeEvent() == 1; }},
      {"ToggleMode", true, [](Button& b) { return b.get_ToggleMode() == kTrue; }},
      {"MousePointer", 11, [](Button& b) { return b.get_MousePointer() == 11; }},
      {"RightToLeft", true, [](Button& b) { return b.get_RightToLeft() == kTrue; }},
      {"Font", QFont("Courier New", 12),
       [](Button& b) { return b.get_Font()->Name == u"Courier New" && b.get_Font()->Size == 12; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.property);
    const QMetaProperty p = w.metaObject()->property(w.metaObject()->indexOfProperty(row.property));
    QSignalSpy spy(&w, p.notifySignal());
    ASSERT_TRUE(w.setProperty(row.property, row.value));
    EXPECT_TRUE(row.holds(w.button()));
    EXPECT_GE(spy.count(), 1) << "no notify signal";
  }
}

// The enumerations' keys read as the type library's display texts: each word capitalised
// without the spaces, and "3d", as no key may begin with a digit, as ThreeD.
TEST(QtApi, EveryChoiceIsAnEnumWhoseKeysReadAsTheDisplayTexts) {
  App();
  ButtonWidget w;
  int enums = 0;
  for (const typelib::Member& m : typelib::Interface()) {
    if (m.type != typelib::ValueType::Enumeration || !m.enumeration) continue;
    SCOPED_TRACE(std::string(m.name));
    const QMetaProperty p =
        w.metaObject()->property(w.metaObject()->indexOfProperty(std::string(m.name).c_str()));
    ASSERT_TRUE(p.isEnumType());
    const QMetaEnum e = p.enumerator();
    ASSERT_EQ(size_t(e.keyCount()), m.enumeration->members.size());
    for (const EnumMember& member : m.enumeration->members) {
      // Each word capitalised, the spaces left out: "On Focus or Mouse Over" is
      // OnFocusOrMouseOver.
      std::string key;
      bool wordStart = true;
      for (char c : member.name) {
        if (c == ' ') {
          wordStart = true;
          continue;
        }
        key += wordStart ? char(std::toupper(static_cast<unsigned char>(c))) : c;
        wordStart = false;
      }
      if (key == "3d") key = "ThreeD";
      EXPECT_EQ(e.keyToValue(key.c_str()), member.value) << member.name;
    }
    ++enums;
  }
  EXPECT_EQ(enums, 11) << "eleven properties take a choice";
}

TEST(QtApi, SystemColoursTravelAsQColorsAndComeBack) {
  App();
  const QColor face = qt::toQColor(0x8000000F);
  EXPECT_EQ(face.alpha(), 254 - 15);
  int index = -1;
  EXPECT_TRUE(qt::isSystemColor(face, &index));
  EXPECT_EQ(index, 15);
  EXPECT_EQ(qt::toOleColor(face), 0x8000000Fu);
  COLORREF rgb = 0;
  ASSERT_EQ(OleTranslateColor(0x8000000F, gdi::HPALETTE{}, &rgb), S_OK);
  EXPECT_EQ(face.red(), GetRValue(rgb)) << "shown as the colour it names";
  EXPECT_EQ(qt::toOleColor(QColor(0x10, 0x20, 0x30)), 0x302010u);
  EXPECT_EQ(qt::toQColor(0x302010), QColor(0x10, 0x20, 0x30));
  EXPECT_FALSE(qt::toQColor(0x01000005).isValid()) << "a palette entry is no QColor";

  ButtonWidget w;
  EXPECT_EQ(w.backColor(), qt::systemColor(15)) << "a new button's BackColor";
  w.setBackColor(QColor());  // invalid: left as it is
  EXPECT_EQ(w.button().get_BackColor(), 0x8000000Fu);
}

TEST(QtApi, FontsAndPicturesConvertBothWays) {
  App();
  const FontRef f = MakeFont(u"Tahoma", 9.75, true);
  f->Italic = f->Strikethrough = true;
  const QFont q = qt::toQFont(f);
  EXPECT_EQ(q.family(), "Tahoma");
  EXPECT_DOUBLE_EQ(q.pointSizeF(), 9.75);
  EXPECT_TRUE(q.bold() && q.italic() && q.strikeOut() && !q.underline());
  EXPECT_EQ(*qt::toFont(q), *f);

  QImage image(7, 5, QImage::Format_RGB32);
  image.fill(QColor(0x40, 0x80, 0xC0));
  image.setPixel(3, 2, qRgb(255, 0, 0));
  const PictureRef picture = qt::toPicture(QPixmap::fromImage(image));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->PixelWidth(), 7);
  const QImage back = qt::toQPixmap(picture).toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(back.pixel(3, 2), qRgb(255, 0, 0));
  EXPECT_EQ(back.pixel(0, 0), qRgb(0x40, 0x80, 0xC0));
  EXPECT_FALSE(qt::toPicture(QPixmap()));
  EXPECT_TRUE(qt::toQPixmap(MakeEmptyPicture()).isNull());
}

struct Shown : ::testing::Test {
  QApplication& app = App();
  QWidget window;
  FormWidget* form = new FormWidget(&window);
  ButtonWidget& b = form->addButton("Toggle", 10, 10, 100, 30);
  void SetUp() override {
    window.resize(300, 120);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
};

// clicked(bool), pressed(), released() and toggled(bool) come once the button has acted, with
// the new state: a handler of clicked reads the toggle as it now is.
TEST_F(Shown, QAbstractButtonsSignalsComeAfterTheButtonActedWithTheNewState) {
  b.setCheckable(true);
  std::vector<std::string> order;
  QObject::connect(&b, &ButtonWidget::onClick, [&] {
    order.push_back("onClick " + std::to_string(b.isChecked()));
  });
  QObject::connect(&b, &ButtonWidget::pressed, [&] {
    order.push_back("pressed " + std::to_string(b.button().ShowsPressed()));
  });
  QObject::connect(&b, &ButtonWidget::released, [&] { order.push_back("released"); });
  QObject::connect(&b, &ButtonWidget::toggled,
                   [&](bool on) { order.push_back("toggled " + std::to_string(on)); });
  QObject::connect(&b, &ButtonWidget::clicked, [&](bool checked) {
    order.push_back("clicked " + std::to_string(checked) + " " + std::to_string(b.isChecked()));
  });
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_THAT(order, ::testing::ElementsAre("pressed 1", "released", "onClick 0", "toggled 1",
                                            "clicked 1 1"));
  order.clear();
  b.click();
  EXPECT_THAT(order, ::testing::ElementsAre("pressed 1", "released", "onClick 1", "toggled 0",
                                            "clicked 0 0"));
  order.clear();
  b.setChecked(true);
  EXPECT_THAT(order, ::testing::ElementsAre("toggled 1"));
  EXPECT_TRUE(b.isChecked());
  EXPECT_EQ(b.button().get_ToggleValue(), kTrue);

  // The keyboard: Space down presses and clicks, Space up releases.
  order.clear();
  b.setFocus();
  ASSERT_TRUE(b.hasFocus());
  QTest::keyClick(&b, Qt::Key_Space);
  EXPECT_THAT(order, ::testing::ElementsAre("onClick 1", "pressed 1", "toggled 0", "clicked 0 0",
                                            "released"));

  // animateClick: pressed now, the rest 100 ms later.
  order.clear();
  QSignalSpy clicked(&b, &ButtonWidget::clicked);
  b.animateClick();
  EXPECT_THAT(order, ::testing::ElementsAre("pressed 1"));
  EXPECT_TRUE(b.button().ShowsPressed());
  ASSERT_TRUE(clicked.wait(2000));
  EXPECT_FALSE(b.button().ShowsPressed());

  // Nothing while disabled.
  b.setEnabled(false);
  order.clear();
  b.click();
  EXPECT_TRUE(order.empty());
}

// QWidget::setEnabled is the button's Enabled (the disabled look at once); setFont its Font;
// setCursor its MousePointer and MouseIcon. The widget's own state follows the button's too.
TEST_F(Shown, QWidgetsSettersActAsTheButtonsPropertiesDo) {
  const std::vector<uint32_t> enabledLook(b.pixels().data, b.pixels().data + 100 * 30);
  QSignalSpy enabled(&b, &ButtonWidget::enabledChanged);
  b.setEnabled(false);
  EXPECT_EQ(b.hostProperties().enabled, kFalse);
  EXPECT_EQ(b.button().get_Enabled(), kFalse);
  EXPECT_EQ(enabled.count(), 1);
  // The disabled look is on the surface at once, exactly as the headless host draws it.
  headless::Form reference(100, 30);
  headless::Site& site = reference.AddControl<Button>("Toggle", 0, 0, 100, 30);
  site.InitNew();
  site.Show();
  site.As<Button>().put_Enabled(false);
  const std::vector<uint32_t> disabledLook = site.SurfacePixels();
  EXPECT_EQ(std::vector<uint32_t>(b.pixels().data, b.pixels().data + 100 * 30), disabledLook);
  EXPECT_NE(disabledLook, enabledLook);
  b.button().put_Enabled(true);
  EXPECT_TRUE(b.isEnabled()) << "the button's Enabled moves the widget";
  // A disabled parent disables the button as Qt disables its children.
  form->setEnabled(false);
  EXPECT_EQ(b.button().get_Enabled(), kFalse);
  form->setEnabled(true);
  EXPECT_EQ(b.button().get_Enabled(), kTrue);

  b.setFont(QFont("Courier New", 11));
  EXPECT_EQ(b.button().get_Font()->Name, u"Courier New");
  b.button().putref_Font(MakeFont(u"Arial", 10));
  EXPECT_EQ(b.font().family(), "Arial") << "the widget's font follows the button's";
  EXPECT_DOUBLE_EQ(b.font().pointSizeF(), 10);

  b.setCursor(Qt::CrossCursor);
  EXPECT_EQ(b.button().get_MousePointer(), 2);
  b.button().put_MousePointer(11);
  EXPECT_EQ(b.cursor().shape(), Qt::WaitCursor);
  QPixmap arrow(16, 16);
  arrow.fill(Qt::red);
  b.setCursor(QCursor(arrow));
  EXPECT_EQ(b.button().get_MousePointer(), 99);
  EXPECT_TRUE(b.button().get_MouseIcon());
  b.unsetCursor();
  EXPECT_EQ(b.button().get_MousePointer(), 0);
}

// The button draws itself from its own colours: a palette and a style sheet's colours, borders
// and backgrounds change nothing; a style sheet's font is a font given to the widget, so it is
// the button's Font.
TEST_F(Shown, PalettesAndStyleSheetColoursAreIgnoredAStyleSheetFontIsTheFont) {
  const std::vector<uint32_t> before(b.pixels().data, b.pixels().data + 100 * 30);
  QPalette palette = b.palette();
  palette.setColor(QPalette::Button, Qt::red);
  palette.setColor(QPalette::ButtonText, Qt::green);
  palette.setColor(QPalette::Window, Qt::blue);
  b.setPalette(palette);
  b.setStyleSheet("background: red; color: green; border: 3px solid blue;");
  b.repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(std::vector<uint32_t>(b.pixels().data, b.pixels().data + 100 * 30), before);
  int w = 0, h = 0;
  const std::vector<uint32_t> shown = Grab(b, &w, &h);
  for (size_t i = 0; i < shown.size(); ++i)
    ASSERT_EQ(shown[i], before[i] & 0xFFFFFF) << "pixel " << i % 100 << "," << i / 100;

  b.setStyleSheet("font: bold 14pt \"DejaVu Sans\";");
  QCoreApplication::processEvents();
  ASSERT_TRUE(b.button().get_Font());
  EXPECT_EQ(b.button().get_Font()->Name, u"DejaVu Sans");
  EXPECT_EQ(b.button().get_Font()->Size, 14);
  EXPECT_TRUE(b.button().get_Font()->Bold);
}

// The form's font is QWidget's font of the form: the ambient one.
TEST_F(Shown, TheFormsFontIsTheAmbientFont) {
  const FontRef own = b.button().get_Font();
  form->setFont(QFont("Courier New", 14));
  EXPECT_EQ(form->ambientFont()->Name, u"Courier New");
  EXPECT_EQ(*b.button().get_Font(), *own) << "an ambient change does not replace Font";
  ButtonWidget& later = form->addButton("Later", 120, 10, 100, 30);
  EXPECT_EQ(later.button().get_Font()->Name, u"Courier New") << "a new button takes it";
}

// Alt + an access key through Qt's shortcuts: from anywhere in the window, beside other
// widgets' mnemonics, and an ambiguous key moves the focus between its holders.
TEST_F(Shown, AccessKeysAreTheWindowsShortcuts) {
  auto* edit = new QLineEdit(&window);
  edit->move(10, 60);
  auto* push = new QPushButton("&Quit", &window);
  push->move(150, 60);
  edit->show();
  push->show();
  b.setCaption("&Yes");
  QSignalSpy yes(&b, &ButtonWidget::clicked);
  QSignalSpy quit(push, &QPushButton::clicked);

  edit->setFocus();
  ASSERT_TRUE(edit->hasFocus());
  QTest::keyClick(edit, Qt::Key_Y, Qt::AltModifier);
  EXPECT_EQ(yes.count(), 1) << "a form's access key from a line edit beside it";
  EXPECT_TRUE(b.hasFocus());

  QTest::keyClick(&b, Qt::Key_Q, Qt::AltModifier);
  EXPECT_TRUE(quit.wait(1000)) << "a QPushButton's mnemonic while the button has the focus";

  ButtonWidget& twin = form->addButton("Twin", 120, 10, 100, 30);
  twin.setCaption("&Yield");
  push->setFocus();
  QTest::keyClick(push, Qt::Key_Y, Qt::AltModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::AltModifier);
  EXPECT_EQ(yes.count(), 1) << "an ambiguous key clicks nothing";
  QWidget* first = QApplication::focusWidget();
  QTest::keyClick(first, Qt::Key_Y, Qt::AltModifier);
  EXPECT_NE(QApplication::focusWidget(), first) << "each press moves on to the next holder";
  EXPECT_TRUE(QApplication::focusWidget() == &b || QApplication::focusWidget() == &twin);
}

TEST(QtApi, AStandaloneButtonsAccessKeyClicksIt) {
  App();
  ButtonWidget w(QStringLiteral("Solo"));
  w.setCaption("&Go");
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QSignalSpy clicked(&w, &ButtonWidget::clicked);
  QTest::keyClick(&w, Qt::Key_G, Qt::AltModifier);
  EXPECT_EQ(clicked.count(), 1);
}

TEST(QtApi, FindGivesNullAndAtThrows) {
  App();
  FormWidget form(QString::fromStdString(kDialog));
  EXPECT_EQ(form.find(QStringLiteral("OK")), form.find("OK"));
  EXPECT_NE(form.find(std::string_view("Cancel")), nullptr);
  EXPECT_EQ(form.find("Nope"), nullptr);
  EXPECT_EQ(&form.at("OK"), form.find("OK"));
  EXPECT_THROW(form.at(QStringLiteral("Nope")), std::out_of_range);
}

}  // namespace
}  // namespace larkspur::qt_test
