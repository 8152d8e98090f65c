// The Qt Designer plugin and .ui files, through Qt's own tools: the plugin as QPluginLoader finds
// it, .ui files through QUiLoader and QFormBuilder (working buttons, every property kept, the
// pixels of the same button loaded from a form file), and Qt Designer itself showing a button on
// an X server of the test's own.
//
// The buttons these loaders make come from the plugin, which carries a ButtonWidget of its own:
// the tests reach them as a program that loads .ui files does, through QObject's properties and
// signals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <QBuffer>
#include <QFile>
#include <QFormBuilder>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QTest>
#include <QUiLoader>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "larkspur/formfile.h"
#include "larkspur/headless/form.h"
#include "larkspur/qt/conversions.h"
#include "platform/png.h"
#include "tests/qt/qt_app.h"
#include "tests/support/process.h"

namespace larkspur::qt_test {
namespace {

namespace fs = std::filesystem;

const char* const kClass = "larkspur::qt::ButtonWidget";
const fs::path kExamples = fs::path(LARKSPUR_SOURCE_DIR) / "examples";
const QString kPluginDir = QFileInfo(QStringLiteral(LARKSPUR_DESIGNER_PLUGIN)).absolutePath();

// A folder of the test's own, removed afterwards.
struct TempDir {
  fs::path path;
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = fs::temp_directory_path() /
           ("larkspur-ui-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path Write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name) << text;
    return path / name;
  }
};

// A .ui whose root QWidget holds the given widgets.
std::string Ui(int width, int height, const std::string& widgets) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Form</class>
 <widget class="QWidget" name="Form">
  <property name="geometry"><rect><x>0</x><y>0</y><width>)" +
         std::to_string(width) + "</width><height>" + std::to_string(height) +
         "</height></rect></property>\n" + widgets + R"(
 </widget>
 <customwidgets>
  <customwidget>
   <class>larkspur::qt::ButtonWidget</class>
   <extends>QWidget</extends>
   <header location="global">larkspur/qt/button_widget.h</header>
  </customwidget>
 </customwidgets>
</ui>
)";
}

std::unique_ptr<QWidget> LoadUi(const fs::path& file) {
  QUiLoader loader;
  loader.addPluginPath(kPluginDir);
  loader.setWorkingDirectory(QDir(QString::fromStdString(file.parent_path().string())));
  QFile in(QString::fromStdString(file.string()));
  EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file;
  std::unique_ptr<QWidget> root(loader.load(&in));
  EXPECT_TRUE(root) << loader.errorString().toStdString();
  return root;
}

QWidget* Child(QWidget& root, const char* name) {
  auto* w = root.findChild<QWidget*>(QString::fromLatin1(name));
  EXPECT_TRUE(w) << "no widget " << name;
  if (w) {
    EXPECT_STREQ(w->metaObject()->className(), kClass);
  }
  return w;
}

// The first pixel where a widget's picture differs from a headless surface, if any.
std::optional<std::string> Differs(QWidget& widget, const headless::Site& site) {
  int w = 0, h = 0;
  const std::vector<uint32_t> shown = Grab(widget, &w, &h);
  const std::vector<uint32_t> wanted = site.SurfacePixels();
  if (size_t(w) * size_t(h) != wanted.size())
    return "the widget is " + std::to_string(w) + " x " + std::to_string(h);
  for (size_t i = 0; i < wanted.size(); ++i)
    if (shown[i] != (wanted[i] & 0xFFFFFF)) {
      std::ostringstream m;
      m << "first differing pixel (" << i % size_t(w) << ", " << i / size_t(w) << "): 0x"
        << std::hex << shown[i] << ", the form file's 0x" << (wanted[i] & 0xFFFFFF);
      return m.str();
    }
  return std::nullopt;
}

// ---- The plugin ------------------------------------------------------------------------------

TEST(DesignerPlugin, LoadsThroughQPluginLoaderAndListsTheButton) {
  App();
  QPluginLoader loader(QStringLiteral(LARKSPUR_DESIGNER_PLUGIN));
  QObject* instance = loader.instance();
  ASSERT_TRUE(instance) << loader.errorString().toStdString();
  auto* collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(instance);
  ASSERT_TRUE(collection) << "not a collection of custom widgets";
  const QList<QDesignerCustomWidgetInterface*> widgets = collection->customWidgets();
  ASSERT_EQ(widgets.size(), 1);
  QDesignerCustomWidgetInterface& button = *widgets.front();
  EXPECT_EQ(button.name(), kClass);
  EXPECT_EQ(button.group(), "Larkspur");
  EXPECT_EQ(button.includeFile(), "larkspur/qt/button_widget.h");
  EXPECT_FALSE(button.isContainer());
  EXPECT_TRUE(button.domXml().contains(QString::fromLatin1(kClass)));
  const QIcon icon = button.icon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 15))) << "the toolbox image's size";

  // What a widget box drop makes: a new instance, named and captioned as a placed button is.
  QWidget parent;
  QWidget* made = button.createWidget(&parent);
  ASSERT_TRUE(made);
  EXPECT_STREQ(made->metaObject()->className(), kClass);
  EXPECT_EQ(made->objectName(), "Command1");
  EXPECT_EQ(made->property("Caption").toString(), "Command1");
  EXPECT_EQ(made->property("Appearance").toInt(), 0);
  EXPECT_EQ(made->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

// ---- QUiLoader -------------------------------------------------------------------------------

TEST(UiLoader, KnowsTheClassAndLoadsWorkingButtons) {
  App();
  QUiLoader loader;
  loader.addPluginPath(kPluginDir);
  EXPECT_TRUE(loader.availableWidgets().contains(QString::fromLatin1(kClass)));

  TempDir dir;
  const fs::path ui = dir.Write("buttons.ui", Ui(220, 50, R"(
  <widget class="larkspur::qt::ButtonWidget" name="Ok">
   <property name="geometry"><rect><x>10</x><y>10</y><width>90</width><height>30</height></rect></property>
   <property name="Caption"><string>&amp;OK</string></property>
  </widget>
  <widget class="larkspur::qt::ButtonWidget" name="Bold">
   <property name="geometry"><rect><x>120</x><y>10</y><width>90</width><height>30</height></rect></property>
   <property name="Caption"><string>Bold</string></property>
   <property name="ToggleMode"><bool>true</bool></property>
  </widget>)"));
  std::unique_ptr<QWidget> root = LoadUi(ui);
  ASSERT_TRUE(root);
  QWidget* ok = Child(*root, "Ok");
  QWidget* bold = Child(*root, "Bold");
  ASSERT_TRUE(ok && bold);
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  EXPECT_EQ(ok->geometry(), QRect(10, 10, 90, 30));
  EXPECT_EQ(ok->property("Caption").toString(), "&OK");
  EXPECT_EQ(ok->property("text").toString(), "&OK");

  QSignalSpy clicked(ok, SIGNAL(clicked(bool)));
  QSignalSpy onClick(ok, SIGNAL(onClick()));
  QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, QPoint(45, 15));
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(onClick.count(), 1);
  QTest::keyClick(root.get(), Qt::Key_O, Qt::AltModifier);
  EXPECT_EQ(clicked.count(), 2) << "Alt+O, the caption's access key";

  QSignalSpy toggled(bold, SIGNAL(toggled(bool)));
  QTest::mouseClick(bold, Qt::LeftButton, Qt::NoModifier, QPoint(45, 15));
  ASSERT_EQ(toggled.count(), 1);
  EXPECT_TRUE(toggled.front().front().toBool());
  EXPECT_TRUE(bold->property("checked").toBool());
  EXPECT_TRUE(bold->property("ToggleValue").toBool());
}

// The same buttons from a .ui (pictures as resources, compiled in from pictures.qrc) and from
// the form file: the example toolbar.
TEST(UiLoader, TheToolbarsButtonsLookAsFromItsFormFile) {
  App();
  std::unique_ptr<QWidget> root = LoadUi(kExamples / "qt" / "toolbar.ui");
  ASSERT_TRUE(root);
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  const formfile::FormDocument doc = formfile::LoadForm(kExamples / "toolbar.json");
  ASSERT_EQ(doc.controls.size(), 6u);
  for (const char* name : {"New", "Open", "Save", "Cut", "Copy", "Paste"}) {
    SCOPED_TRACE(name);
    QWidget* button = Child(*root, name);
    const headless::Site* site = doc.Find(name);
    ASSERT_TRUE(button && site);
    EXPECT_FALSE(button->property("Picture").value<QPixmap>().isNull());
    EXPECT_EQ(Differs(*button, *site), std::nullopt);
  }
}

// Pictures as file paths (relative to the .ui), system colours, a font, a style whose presets
// the later colours overwrite, and a caption, beside the same button of a form file. A form file
// holds values, so it names what the style's presets gave; a .ui names what was set, in order.
TEST(UiLoader, AButtonWithFilePicturesAndSystemColoursLooksAsFromAFormFile) {
  App();
  TempDir dir;
  fs::copy_file(kExamples / "pictures" / "open.png", dir.path / "open.png");
  fs::copy_file(kExamples / "pictures" / "save.png", dir.path / "save.png");
  const fs::path ui = dir.Write("open.ui", Ui(140, 44, R"(
  <widget class="larkspur::qt::ButtonWidget" name="Open">
   <property name="geometry"><rect><x>6</x><y>6</y><width>120</width><height>32</height></rect></property>
   <property name="Appearance"><enum>larkspur::qt::ButtonWidget::Office2003</enum></property>
   <property name="BackColor"><color alpha="250"><red>0</red><green>0</green><blue>0</blue></color></property>
   <property name="ForeColor"><color alpha="236"><red>0</red><green>0</green><blue>0</blue></color></property>
   <property name="BorderColor"><color alpha="255"><red>200</red><green>30</green><blue>40</blue></color></property>
   <property name="Font"><font><family>DejaVu Sans</family><pointsize>10</pointsize><bold>true</bold></font></property>
   <property name="Caption"><string>&amp;Open</string></property>
   <property name="CaptionPosition"><enum>larkspur::qt::ButtonWidget::RightOfPicture</enum></property>
   <property name="Picture"><pixmap>open.png</pixmap></property>
   <property name="PictureDown"><pixmap>save.png</pixmap></property>
  </widget>)"));
  const fs::path json = dir.Write("open.json", R"({
  "form": {"width": 140, "height": 44},
  "controls": [{"type": "Larkspur.Button", "name": "Open", "left": 6, "top": 6, "width": 120,
    "height": 32, "properties": {
      "Appearance": 6, "BackColor": 2147483652, "BackOver": 2147483652,
      "ForeColor": 2147483666, "BorderColor": 2629320, "BorderDrawEvent": 0,
      "BeTransparent": false, "BeTransparentColor": 16646398, "AutoColor": false,
      "CaptionEffect": 0, "ForeHighlightEvent": 1, "ShowFocus": false,
      "Font": {"name": "DejaVu Sans", "size": 10, "bold": true},
      "Caption": "&Open", "CaptionPosition": 1,
      "Picture": "open.png", "PictureOver": null, "PictureDown": "save.png",
      "PictureFocus": null, "PictureDisabled": null}}]})");
  std::unique_ptr<QWidget> root = LoadUi(ui);
  ASSERT_TRUE(root);
  QWidget* open = Child(*root, "Open");
  ASSERT_TRUE(open);
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  EXPECT_EQ(open->property("BackColor").value<QColor>(), qt::systemColor(4));
  EXPECT_EQ(open->property("ForeColor").value<QColor>(), qt::systemColor(18));
  EXPECT_EQ(open->property("ForeHighlightEvent").toInt(), 1) << "Office 2003's preset";

  const formfile::FormDocument doc = formfile::LoadForm(json);
  const headless::Site* site = doc.Find("Open");
  ASSERT_TRUE(site);
  EXPECT_EQ(Differs(*open, *site), std::nullopt) << "released";
  QTest::mousePress(open, Qt::LeftButton, Qt::NoModifier, QPoint(60, 16));
  doc.form->MovePointer(6 + 60, 6 + 16);
  doc.form->Press();
  EXPECT_EQ(Differs(*open, *site), std::nullopt) << "pressed: PictureDown";
  QTest::mouseRelease(open, Qt::LeftButton, Qt::NoModifier, QPoint(60, 16));
}

// ---- QFormBuilder: save and load again -------------------------------------------------------

// A value of each designable property unlike the one a new button has: the next choice of an
// enumeration, the other truth, colours of their own (every third one a system colour), and so on.
QVariant Unlike(const QMetaProperty& p, const QVariant& now, int n) {
  if (p.isEnumType()) {
    const QMetaEnum e = p.enumerator();
    int at = 0;
    while (at < e.keyCount() && e.value(at) != now.toInt()) ++at;
    return e.value((at + 1) % e.keyCount());
  }
  switch (p.metaType().id()) {
    case QMetaType::Bool:
      return !now.toBool();
    case QMetaType::Int:
      return now.toInt() + 2;
    case QMetaType::QString:
      return QStringLiteral("&Round trip");
    case QMetaType::QColor:
      return n % 3 == 0 ? qt::systemColor(n % 25) : QColor(40 + n, 200 - n, 3 * n);
    case QMetaType::QFont: {
      QFont f(QStringLiteral("DejaVu Serif"), 11);
      f.setItalic(true);
      f.setUnderline(true);
      return f;
    }
    default:
      return {};
  }
}

std::string Text(const QVariant& v) {
  if (v.metaType().id() == QMetaType::QColor) {
    const QColor c = v.value<QColor>();
    return c.name().toStdString() + " alpha " + std::to_string(c.alpha());
  }
  return v.toString().toStdString();
}

// Every designable property of the button: the type library's. Pictures are left to the tests
// above: QFormBuilder writes no pixmap (of any widget) that it did not load from a path.
std::vector<QMetaProperty> Designable(const QObject& button) {
  std::vector<QMetaProperty> out;
  const QMetaObject* meta = button.metaObject();
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    const QMetaProperty p = meta->property(i);
    if (p.isDesignable() && p.isWritable() && p.metaType().id() != QMetaType::QPixmap)
      out.push_back(p);
  }
  return out;
}

// Qt 6's QFormBuilder writes an enumeration property only when its value comes as an int, which
// a Q_ENUM's no longer does (a QFrame's frameShape is lost the same way); a program that saves
// .ui files hands it the number, as here.
struct EnumSavingFormBuilder : QFormBuilder {
  DomProperty* createProperty(QObject* object, const QString& name,
                              const QVariant& value) override {
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty(name.toLatin1().constData());
    if (index >= 0 && meta->property(index).isEnumType())
      return QFormBuilder::createProperty(object, name, QVariant(value.toInt()));
    return QFormBuilder::createProperty(object, name, value);
  }
};

TEST(FormBuilder, SaveAndLoadKeepEveryProperty) {
  App();
  TempDir dir;
  EnumSavingFormBuilder builder;
  builder.addPluginPath(kPluginDir);
  ASSERT_TRUE(builder.customWidgets().size() >= 1) << "the plugin was not found";
  const fs::path ui = dir.Write("one.ui", Ui(200, 60, R"(
  <widget class="larkspur::qt::ButtonWidget" name="Round">
   <property name="geometry"><rect><x>4</x><y>4</y><width>150</width><height>40</height></rect></property>
  </widget>)"));
  QFile in(QString::fromStdString(ui.string()));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  std::unique_ptr<QWidget> first(builder.load(&in));
  ASSERT_TRUE(first) << builder.errorString().toStdString();
  QCoreApplication::processEvents();  // the load is over; what follows is a program's
  QWidget* button = Child(*first, "Round");
  ASSERT_TRUE(button);

  // Appearance first, then the others over its presets, as a user sets them.
  const std::vector<QMetaProperty> properties = Designable(*button);
  ASSERT_EQ(properties.size(), 43u) << "the 50 but hwnd and the six pictures";
  ASSERT_STREQ(properties.front().name(), "Appearance");
  int n = 0;
  for (const QMetaProperty& p : properties) {
    const QVariant value = Unlike(p, p.read(button), ++n);
    ASSERT_TRUE(value.isValid()) << p.name();
    ASSERT_TRUE(p.write(button, value)) << p.name();
  }
  std::vector<QVariant> set;
  for (const QMetaProperty& p : properties) set.push_back(p.read(button));

  QBuffer saved;
  saved.open(QIODevice::WriteOnly);
  builder.save(&saved, first.get());
  saved.close();
  saved.open(QIODevice::ReadOnly);
  std::unique_ptr<QWidget> second(builder.load(&saved));
  ASSERT_TRUE(second) << builder.errorString().toStdString();
  QWidget* again = Child(*second, "Round");
  ASSERT_TRUE(again);
  std::vector<std::string> lost;
  for (size_t i = 0; i < properties.size(); ++i)
    if (properties[i].read(again) != set[i])
      lost.push_back(std::string(properties[i].name()) + ": " + Text(set[i]) + " became " +
                     Text(properties[i].read(again)));
  EXPECT_THAT(lost, ::testing::IsEmpty()) << "in:\n" << saved.data().toStdString();
}

// QFormBuilder writes the properties in an order of its own; a file may have Appearance after
// the colours that were set over its presets, Picture after a state picture, the geometry last.
// The loaded button is the same whatever the order: the one of the form file that holds the
// values the setters left in the list's order.
TEST(FormBuilder, TheOrderOfAFilesPropertiesDoesNotMatter) {
  App();
  TempDir dir;
  fs::copy_file(kExamples / "pictures" / "open.png", dir.path / "open.png");
  fs::copy_file(kExamples / "pictures" / "save.png", dir.path / "save.png");
  std::unique_ptr<QWidget> root = LoadUi(dir.Write("late.ui", Ui(120, 40, R"(
  <widget class="larkspur::qt::ButtonWidget" name="Late">
   <property name="BackOver"><color alpha="255"><red>1</red><green>2</green><blue>3</blue></color></property>
   <property name="BackColor"><color alpha="255"><red>10</red><green>20</green><blue>30</blue></color></property>
   <property name="CornerRounded"><number>9</number></property>
   <property name="PictureOver"><pixmap>save.png</pixmap></property>
   <property name="Picture"><pixmap>open.png</pixmap></property>
   <property name="Appearance"><enum>larkspur::qt::ButtonWidget::Office2003</enum></property>
   <property name="geometry"><rect><x>4</x><y>4</y><width>100</width><height>30</height></rect></property>
  </widget>)")));
  ASSERT_TRUE(root);
  QWidget* b = Child(*root, "Late");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->property("Appearance").toInt(), 6);
  EXPECT_EQ(b->property("BackColor").value<QColor>(), QColor(10, 20, 30));
  EXPECT_EQ(b->property("BackOver").value<QColor>(), QColor(1, 2, 3));
  EXPECT_EQ(b->property("BorderColor").value<QColor>(), QColor(0, 0, 128)) << "the preset";
  EXPECT_EQ(b->property("CornerRounded").toInt(), 9) << "bounded by the width, not by none";
  EXPECT_FALSE(b->property("PictureOver").value<QPixmap>().isNull());
  root->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));

  const formfile::FormDocument doc = formfile::LoadForm(dir.Write("late.json", R"({
  "form": {"width": 120, "height": 40},
  "controls": [{"type": "Larkspur.Button", "name": "Late", "left": 4, "top": 4, "width": 100,
    "height": 30, "properties": {
      "Appearance": 6, "BackColor": 1971210, "BackOver": 197121, "BorderColor": 8388608,
      "BorderDrawEvent": 0, "BeTransparent": false, "BeTransparentColor": 16646398,
      "AutoColor": false, "CaptionEffect": 0, "ForeHighlightEvent": 1, "ShowFocus": false,
      "CornerRounded": 9, "Caption": "Command1", "Picture": "open.png",
      "PictureOver": "save.png", "PictureDown": null, "PictureFocus": null,
      "PictureDisabled": null}}]})"));
  const headless::Site* site = doc.Find("Late");
  ASSERT_TRUE(site);
  EXPECT_EQ(Differs(*b, *site), std::nullopt) << "released";
  // Picture came before the state pictures: it shows when pressed, where a new button's empty
  // PictureDown would show nothing.
  QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(50, 15));
  doc.form->MovePointer(4 + 50, 4 + 15);
  doc.form->Press();
  EXPECT_EQ(Differs(*b, *site), std::nullopt) << "pressed";
  QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, QPoint(50, 15));
}

// ---- Qt Designer -----------------------------------------------------------------------------

struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
};

// Where `part` lies whole in `shot`, if it does.
std::optional<std::pair<int, int>> Find(const Shot& shot, const std::vector<uint32_t>& part,
                                        int w, int h) {
  for (int y = 0; y + h <= shot.height; ++y)
    for (int x = 0; x + w <= shot.width; ++x) {
      bool all = true;
      for (int j = 0; all && j < h; ++j)
        all = std::equal(part.begin() + j * w, part.begin() + (j + 1) * w,
                         shot.rgb.begin() + (y + j) * shot.width + x);
      if (all) return std::make_pair(x, y);
    }
  return std::nullopt;
}

TEST(QtDesigner, OpensAUiWithAButtonAndShowsItAsTheHeadlessRender) {
  const std::string designer = LARKSPUR_QT_DESIGNER;
  ASSERT_FALSE(designer.empty()) << "Qt Designer is not installed (package designer-qt6; "
                                    "scripts/deps.sh installs it)";
  const std::string import = desktop::FindProgram("import");
  ASSERT_FALSE(import.empty()) << "import is not installed (scripts/deps.sh installs imagemagick)";
  TempDir dir;
  const fs::path ui = dir.Write("designed.ui", Ui(220, 90, R"(
  <widget class="larkspur::qt::ButtonWidget" name="Designed">
   <property name="geometry"><rect><x>30</x><y>24</y><width>120</width><height>32</height></rect></property>
   <property name="Appearance"><enum>larkspur::qt::ButtonWidget::Office2003WithBorder</enum></property>
   <property name="Font"><font><family>DejaVu Sans</family><pointsize>9</pointsize></font></property>
   <property name="Caption"><string>In &amp;Designer</string></property>
  </widget>)"));
  const fs::path json = dir.Write("designed.json", R"({
  "form": {"width": 220, "height": 90},
  "controls": [{"type": "Larkspur.Button", "name": "Designed", "left": 30, "top": 24,
    "width": 120, "height": 32, "properties": {"Appearance": 7, "BackColor": 16306102,
    "BackOver": 13432063, "BorderColor": 8388608, "BorderDrawEvent": 0, "BeTransparent": false,
    "BeTransparentColor": 16646398, "AutoColor": false, "CaptionEffect": 0,
    "ForeHighlightEvent": 1, "ShowFocus": false,
    "Font": {"name": "DejaVu Sans", "size": 9}, "Caption": "In &Designer"}}]})");
  const formfile::FormDocument doc = formfile::LoadForm(json);
  const std::vector<uint32_t> wanted = doc.Find("Designed")->SurfacePixels();
  std::vector<uint32_t> part;
  for (uint32_t v : wanted) part.push_back(v & 0xFFFFFF);

  desktop::VirtualDisplay display(1024, 768, 96);
  ASSERT_TRUE(display.Started()) << display.Failure();
  fs::create_directories(dir.path / "home");
  std::vector<std::string> env{display.Env(), "QT_QPA_PLATFORM=xcb", "QT_FONT_DPI=96",
                               "HOME=" + (dir.path / "home").string(),
                               "XDG_CONFIG_HOME=" + (dir.path / "home").string(),
                               "QT_PLUGIN_PATH=" + fs::path(kPluginDir.toStdString())
                                                       .parent_path().string()};
  if (const std::string preload = LARKSPUR_SANITIZER_RUNTIME; !preload.empty()) {
    env.push_back("LD_PRELOAD=" + preload);
    env.push_back("ASAN_OPTIONS=detect_leaks=0");  // Qt Designer's own, not the plugin's
  }
  desktop::Child run({designer, ui.string()}, env);
  ASSERT_TRUE(run.Started()) << run.Failure();
  std::optional<std::pair<int, int>> at;
  const fs::path png = dir.path / "screen.png";
  for (const auto deadline = desktop::Clock::now() + std::chrono::seconds(30);
       !at && desktop::Clock::now() < deadline;) {
    ASSERT_FALSE(run.Ended()) << "Qt Designer ended: " << run.Errors();
    run.Lines(desktop::milliseconds(500));
    std::string why;
    if (!desktop::RunToEnd({import, "-window", "root", "png:" + png.string()}, {display.Env()},
                           desktop::milliseconds(10000), &why))
      FAIL() << why;
    std::ifstream file(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    Shot shot;
    ASSERT_TRUE(platform::DecodePng(bytes, shot.width, shot.height, shot.rgb));
    for (uint32_t& v : shot.rgb) v &= 0xFFFFFF;
    at = Find(shot, part, 120, 32);
  }
  EXPECT_TRUE(at) << "Qt Designer's window never showed the button as the headless host draws "
                     "it; the last screenshot was " << png << "\n" << run.Errors();
  if (!at) fs::copy_file(png, fs::temp_directory_path() / "larkspur-designer-screen.png",
                         fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace larkspur::qt_test
