// The designer's window for a test: made, shown and driven as a user drives it (QTest, the
// offscreen platform), with helpers for the gestures the tests repeat.
#pragma once

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QLineEdit>
#include <QSettings>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <larkspur/button.h>
#include <nlohmann/json.hpp>

#include "tests/designer/big_form.h"
#include "tests/formfile/temp_folder.h"
#include "tools/designer/main_window.h"
#include "tools/designer/picture_chooser.h"
#include "tools/designer/property_browser.h"
#include "tools/designer/property_editors.h"

namespace larkspur::designer {

using nlohmann::json;

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "larkspur_tests_designer";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Recent files go to settings of this process's own: the user's stay untouched, and test
    // processes running side by side keep out of each other's lists.
    static QTemporaryDir settings;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    auto* a = new QApplication(argc, argv);
    QApplication::setOrganizationName("Larkspur");
    QApplication::setApplicationName("larkspur-designer-tests");
    return a;
  }();
  return *app;
}

inline std::string Read(const std::filesystem::path& file) {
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
  // The editor a row opens (for a value with a "..." button, its field or that button).
  template <typename T>
  T* EditorOf(const QString& row) {
    ValueEditor* editor = browser->OpenEditor(row);
    EXPECT_NE(editor, nullptr) << row.toStdString();
    if (!editor) return nullptr;
    if (T* t = qobject_cast<T*>(editor->field())) return t;
    return editor->findChild<T*>();
  }
  // Lets what the last gesture queued run (choosers open once the click that asked is over).
  void Drain() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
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
    // Shortcuts reach an active window only; the offscreen platform has no window manager to
    // give it back its activation after a dialog.
    if (!window->isActiveWindow()) {
      window->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QTest::keySequence(window.get(), keys);
    QCoreApplication::processEvents();
  }
  Button& ButtonNamed(const std::string& name) {
    return window->document().Find(name)->As<Button>();
  }
  Rect BoundsOf(const std::string& name) { return Document::Bounds(*window->document().Find(name)); }
  // A menu command by its text, as the menus show it.
  void Trigger(const QString& text) {
    for (QAction* action : window->findChildren<QAction*>())
      if (action->text() == text) {
        action->trigger();
        QCoreApplication::processEvents();
        return;
      }
    ADD_FAILURE() << "no command " << text.toStdString();
  }
  void ClickWith(const std::string& name, Qt::KeyboardModifiers modifiers) {
    const Rect r = BoundsOf(name);
    QTest::mouseClick(canvas, Qt::LeftButton, modifiers,
                      QPoint(r.left + r.width / 2, r.top + r.height / 2));
  }
  // Picks a row's choice by typing its start, as a user does on a closed list.
  void Pick(const QString& row, const QString& typed) {
    auto* box = EditorOf<QComboBox>(row);
    ASSERT_NE(box, nullptr) << row.toStdString();
    QTest::keyClicks(box, typed);
    QCoreApplication::processEvents();
  }
  // Calls `answer` with the next modal dialog once it shows (within 10 s), wherever the test
  // is when it does.
  void WhenDialogShows(std::function<void(QWidget*)> answer) {
    auto* poll = new QTimer(window.get());
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, started, answer = std::move(answer)] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal && started->elapsed() < 10000) return;
      poll->stop();
      poll->deleteLater();
      if (modal) answer(modal);
    });
    poll->start(5);
  }
  // The picture file dialog answered with `file` (and, for a file outside the form's folder,
  // the question answered with `answer`), after `open` asked for it.
  void ChooseFile(const std::filesystem::path& file, const QString& answer,
                  const std::function<void()>& open, bool* previewed = nullptr) {
    WhenDialogShows([=, this](QWidget* modal) {
      auto* dialog = qobject_cast<PictureFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      // The user goes to the picture's folder and puts the cursor on it.
      const QString picture = QString::fromStdString(file.string());
      dialog->setDirectory(QString::fromStdString(file.parent_path().string()));
      auto* list = dialog->findChild<QListView*>("listView");
      ASSERT_NE(list, nullptr);
      auto* files = qobject_cast<QFileSystemModel*>(list->model());
      ASSERT_NE(files, nullptr);
      for (int i = 0; i < 200 && !files->index(picture).isValid(); ++i) QTest::qWait(10);
      list->setCurrentIndex(files->index(picture));
      if (previewed) *previewed = !dialog->preview()->pixmap().isNull();
      dialog->selectFile(picture);
      if (!answer.isEmpty())
        WhenDialogShows([answer](QWidget* box) {
          for (QAbstractButton* b : qobject_cast<QMessageBox*>(box)->buttons())
            if (b->text() == answer) b->click();
        });
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      ASSERT_NE(buttons, nullptr);
      buttons->button(QDialogButtonBox::Open)->click();
    });
    open();
    Drain();
  }
  // The picture menu of a row, one of its entries by text.
  QAction* PictureAction(const QString& row, const QString& text) {
    auto* more = EditorOf<QToolButton>(row);
    if (!more || !more->menu()) return nullptr;
    for (QAction* a : more->menu()->actions())
      if (a->text() == text) return a;
    return nullptr;
  }
  static std::filesystem::path WritePicture(const std::filesystem::path& file, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(QString::fromStdString(file.string()));
    return file;
  }
  json Saved(const char* name) {
    const auto file = dir.path() / name;
    EXPECT_TRUE(window->SaveAs(QString::fromStdString(file.string())));
    return json::parse(Read(file));
  }

  std::unique_ptr<MainWindow> window;
  Canvas* canvas = nullptr;
  PropertyBrowser* browser = nullptr;
  testing::TempFolder dir;
};

}  // namespace larkspur::designer
