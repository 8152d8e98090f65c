// The designer driven the way a user drives it: mouse and keys on its widgets (QTest, offscreen
// platform), files written and read back, the command-line program rendering what it saved.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <larkspur/button.h>
#include <larkspur/dispatch.h>
#include <larkspur/qt/button_widget.h>
#include <nlohmann/json.hpp>

#include "tests/formfile/temp_folder.h"
#include "tests/support/golden.h"
#include "tools/designer/main_window.h"
#include "tools/designer/property_browser.h"
#include "tools/designer/values.h"

namespace larkspur::designer {
namespace {

using nlohmann::json;

QApplication& App() {
  static int argc = 1;
  static char name[] = "larkspur_tests_designer";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);  // recent files go to a scratch settings file
    auto* a = new QApplication(argc, argv);
    QApplication::setOrganizationName("Larkspur");
    QApplication::setApplicationName("larkspur-designer-tests");
    return a;
  }();
  return *app;
}

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Designer : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    window = std::make_unique<MainWindow>();
    window->resize(900, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    canvas = window->canvas();
    browser = window->browser();
  }
  void TearDown() override {
    window->undoStack().setClean();  // no question when the window goes
    window.reset();
  }

  // The button tool from the toolbox, then a rectangle dragged on the canvas.
  void DragNewButton(QPoint from, QPoint to) {
    auto* tool = window->findChild<QToolButton*>("buttonToolButton");
    ASSERT_NE(tool, nullptr);
    QTest::mouseClick(tool, Qt::LeftButton);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, (from + to) / 2);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
  }
  void ClickOn(const std::string& name) {
    headless::Site* site = window->document().Find(name);
    ASSERT_NE(site, nullptr) << name;
    QTest::mouseClick(canvas, Qt::LeftButton, {},
                      QPoint(site->Left() + site->Width() / 2, site->Top() + site->Height() / 2));
  }
  // The editor the browser opened for a row (for a value with a "..." button, its text part).
  template <typename T>
  T* EditorOf(const QString& row) {
    EXPECT_TRUE(browser->SelectRow(row)) << row.toStdString();
    QWidget* editor = browser->tree()->itemWidget(browser->tree()->currentItem(), 1);
    if (!editor) return nullptr;
    if (T* t = qobject_cast<T*>(editor)) return t;
    return editor->findChild<T*>();
  }
  void TypeInto(const QString& row, const QString& text) {
    auto* line = EditorOf<QLineEdit>(row);
    ASSERT_NE(line, nullptr) << row.toStdString();
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  void Shortcut(QKeySequence keys) {
    QTest::keySequence(window.get(), keys);
    QCoreApplication::processEvents();
  }
  Button& ButtonNamed(const std::string& name) {
    return window->document().Find(name)->As<Button>();
  }

  std::unique_ptr<MainWindow> window;
  Canvas* canvas = nullptr;
  PropertyBrowser* browser = nullptr;
  testing::TempFolder dir;
};

TEST_F(Designer, AFormMadeWithMouseBrowserAndKeysSavesWhatTheSameStepsInCodeGive) {
  DragNewButton({18, 14}, {95, 41});    // snaps to (16, 16)-(96, 40)
  DragNewButton({110, 18}, {190, 38});  // (112, 16)-(192, 40)
  ASSERT_EQ(window->document().Buttons().size(), 2u);

  ClickOn("Command1");
  // A new instance's caption is its name.
  EXPECT_EQ(browser->ValueText("Caption").toStdString(), "Command1");
  TypeInto("Caption", "&Hello");
  auto* appearance = EditorOf<QComboBox>("Appearance");
  ASSERT_NE(appearance, nullptr);
  QTest::keyClicks(appearance, "5");  // picks "5 - XP Strong" from the list
  EXPECT_EQ(browser->ValueText("Appearance").toStdString(), "5 - XP Strong");

  ClickOn("Command2");
  canvas->setFocus();
  QTest::keyClick(canvas, Qt::Key_Right);
  QTest::keyClick(canvas, Qt::Key_Right);
  QTest::keyClick(canvas, Qt::Key_Down);
  Shortcut(QKeySequence::Undo);
  Shortcut(QKeySequence::Undo);
  Shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
  EXPECT_TRUE(window->isWindowModified());
  const auto file = dir.path() / "made.json";
  ASSERT_TRUE(window->SaveAs(QString::fromStdString(file.string())));
  EXPECT_FALSE(window->isWindowModified());

  // The same steps as a program.
  headless::Form form(320, 240);
  headless::Site& one = form.AddControl<Button>("Command1", 16, 16, 80, 24);
  one.InitNew();
  headless::Site& two = form.AddControl<Button>("Command2", 112 + 2, 16, 80, 24);
  two.InitNew();
  one.As<Button>().put_Caption(u"&Hello");
  ASSERT_EQ(dispatch::PutProperty(one.As<Button>(), "Appearance", Variant(int32_t(5))), S_OK);
  EXPECT_EQ(json::parse(Read(file)), json::parse(formfile::FormToJson(form, dir.path())));

  // The command-line program renders the saved file.
  const std::string command = std::string(LARKSPUR_CLI) + " render '" + file.string() + "' -o '" +
                              (dir.path() / "made.png").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "made.png"));
}

TEST_F(Designer, CopyAndPasteRoundTripThroughFormFileText) {
  DragNewButton({16, 16}, {96, 40});
  TypeInto("Caption", "Copied");
  DragNewButton({16, 48}, {96, 72});
  canvas->SelectAll();
  Shortcut(QKeySequence::Copy);
  const json clip = json::parse(QApplication::clipboard()->text().toStdString());
  ASSERT_EQ(clip["controls"].size(), 2u);
  EXPECT_EQ(clip["controls"][0]["properties"]["Caption"], "Copied");

  Shortcut(QKeySequence::Paste);
  ASSERT_EQ(window->document().Buttons().size(), 4u);
  EXPECT_EQ(canvas->Selection(), (std::vector<std::string>{"Command3", "Command4"}));
  Button& pasted = ButtonNamed("Command3");
  EXPECT_EQ(pasted.get_Caption(), u"Copied");
  EXPECT_EQ(window->document().Find("Command3")->Left(), 16 + 8);  // one grid step away
  // What was copied equals what was pasted, but for names and places.
  json again = json::parse(window->document().Copy({"Command3"}));
  again["controls"][0]["name"] = "Command1";
  again["controls"][0]["left"] = 16;
  again["controls"][0]["top"] = 16;
  EXPECT_EQ(again["controls"][0], clip["controls"][0]);

  Shortcut(QKeySequence::Undo);
  EXPECT_EQ(window->document().Buttons().size(), 2u);
}

TEST_F(Designer, ARefusedEntryKeepsTheValueAndShowsTheDispatchError) {
  DragNewButton({16, 16}, {96, 40});
  const int steps = window->undoStack().count();
  struct Entry {
    const char* row;
    const char* text;
    HRESULT result;
  };
  for (const Entry& e : {Entry{"BorderWidth", "wide", DISP_E_TYPEMISMATCH},
                         Entry{"CornerRounded", "99999", DISP_E_OVERFLOW},
                         Entry{"BackColor", "blue", DISP_E_TYPEMISMATCH}}) {
    const QString before = browser->ValueText(e.row);
    TypeInto(e.row, e.text);
    EXPECT_EQ(browser->ErrorText().toStdString(), DispatchMessage(e.result, {}).toStdString())
        << e.row;
    EXPECT_EQ(browser->ValueText(e.row).toStdString(), before.toStdString()) << e.row;
    auto* line = EditorOf<QLineEdit>(e.row);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text().toStdString(), before.toStdString()) << "the editor keeps the value";
  }
  EXPECT_EQ(window->undoStack().count(), steps);
  TypeInto("BorderWidth", "3");
  EXPECT_EQ(browser->ErrorText().toStdString(), "");
  EXPECT_EQ(ButtonNamed("Command1").get_BorderWidth(), 3);
}

TEST_F(Designer, ClosingWithChangesAsks) {
  DragNewButton({16, 16}, {96, 40});
  QString asked;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    asked = box->text();
    box->button(QMessageBox::Cancel)->click();
  });
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(asked.contains("not saved")) << asked.toStdString();
  EXPECT_TRUE(window->isVisible());

  window->undoStack().setClean();
  EXPECT_TRUE(window->close());  // nothing to ask
}

TEST_F(Designer, RunModeShowsLiveEventsAndKeepsTheDesign) {
  DragNewButton({16, 16}, {96, 40});
  TypeInto("Caption", "Run me");
  const std::string design = window->document().Snapshot();
  window->StartRun();
  ASSERT_TRUE(window->Running());
  auto* live = window->RunningForm()->findChild<qt::ButtonWidget*>("Command1");
  ASSERT_NE(live, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->RunningForm()));
  QTest::mouseClick(live, Qt::LeftButton, {}, QPoint(10, 10));
  live->PutProperty("Caption", Variant(String(u"changed by the run")));
  const QString events = window->eventsPane()->toPlainText();
  EXPECT_TRUE(events.contains(QRegularExpression("Command1  MouseDown  Button=1 Shift=0 X=10 Y=10")))
      << events.toStdString();
  EXPECT_TRUE(events.contains("Command1  Click")) << events.toStdString();

  window->StopRun();
  EXPECT_FALSE(window->Running());
  EXPECT_EQ(window->document().Snapshot(), design);
  EXPECT_EQ(ButtonNamed("Command1").get_Caption(), u"Run me");
}

TEST_F(Designer, TheWindowLooksAsReviewed) {
  ASSERT_TRUE(window->OpenFile(LARKSPUR_SOURCE_DIR "/examples/dialog.json"));
  ClickOn("OK");
  QCoreApplication::processEvents();
  const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  testing::Image image{shot.width(), shot.height(), {}};
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb c = shot.pixel(x, y);
      image.pixels.push_back(uint32_t(qRed(c)) | uint32_t(qGreen(c)) << 8 |
                             uint32_t(qBlue(c)) << 16);
    }
  EXPECT_TRUE(testing::MatchesGolden("designer_window", image));
}

}  // namespace
}  // namespace larkspur::designer
