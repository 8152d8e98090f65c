// Undo, the clipboard and files: what a step keeps, merged nudges, the history's budget, the
// default and cancel buttons through cut and paste, pasted text the designer refuses, pictures
// copied in by a save, and saving over a file another program changed.
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUndoView>

#include "tests/designer/fixture.h"
#include "tools/designer/history.h"

namespace larkspur::designer {
namespace {

// ---- The pieces of a form's text ----------------------------------------------------------------
TEST(FormText, SplitsTheWritersTextIntoPiecesThatJoinBackWhateverTheCaptionsHold) {
  headless::Form form(200, 100);
  const char16_t* captions[] = {u"plain", u"{\"controls\":[}", u"]},{\\\"", u"\\", u"\u00e9\u4e2d"};
  int n = 0;
  for (const char16_t* caption : captions) {
    headless::Site& site = form.AddControl<Button>("B" + std::to_string(++n), 0, 0, 40, 20);
    site.InitNew();
    site.As<Button>().put_Caption(caption);
  }
  formfile::SaveOptions oneLine;
  oneLine.indent = -1;
  const std::string text = formfile::FormToJson(form, "/", oneLine);
  const FormText pieces = FormText::Split(text);
  ASSERT_EQ(pieces.controls.size(), std::size(captions));
  EXPECT_EQ(pieces.Join() + "\n", text);
  for (size_t i = 0; i < pieces.controls.size(); ++i)
    EXPECT_EQ(json::parse(*pieces.controls[i])["name"], "B" + std::to_string(i + 1));
  EXPECT_THROW(FormText::Split(R"({"controls":[],"form":{}})"), std::logic_error);
}

TEST(FormText, AStepKeepsTheChangedPiecesAndSharesTheRest) {
  const FormText before = FormText::Split(R"({"form":{"w":1},"controls":[{"a":1},{"b":2},{"c":3}]})");
  FormText after = FormText::Split(R"({"form":{"w":1},"controls":[{"a":1},{"b":9},{"c":3}]})");
  const Difference d = Difference::Between(before, after);
  EXPECT_FALSE(d.Empty());
  EXPECT_EQ(after.form, before.form) << "the same text is one piece";
  EXPECT_EQ(after.controls[0], before.controls[0]);
  EXPECT_EQ(after.controls[2], before.controls[2]);
  EXPECT_EQ(d.Undo(after).Join(), before.Join());
  EXPECT_EQ(d.Redo(before).Join(), after.Join());

  // A control added: the pieces still there are shared wherever they went.
  FormText added = FormText::Split(R"({"form":{"w":1},"controls":[{"z":0},{"a":1},{"b":2},{"c":3}]})");
  const Difference grown = Difference::Between(before, added);
  EXPECT_EQ(added.controls[1], before.controls[0]);
  EXPECT_EQ(grown.Undo(added).Join(), before.Join());

  // Two steps taken as one; back where they began, they are no step at all.
  FormText third = FormText::Split(R"({"form":{"w":2},"controls":[{"a":1},{"b":2},{"c":4}]})");
  Difference one = d;
  ASSERT_TRUE(one.Absorb(Difference::Between(after, third)));
  EXPECT_EQ(one.Undo(third).Join(), before.Join());
  FormText back = FormText::Split(before.Join());
  Difference there = Difference::Between(before, after);
  ASSERT_TRUE(there.Absorb(Difference::Between(after, back)));
  EXPECT_TRUE(there.Empty());
}

// ---- The history of the window -------------------------------------------------------------------
class Undo : public Designer {
 protected:
  void Open(int buttons) {
    const auto file = dir.Write("big.json", FormOfButtons(buttons));
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(file.string())));
  }
  void Nudge(const std::string& name, Qt::Key key = Qt::Key_Right,
             Qt::KeyboardModifiers modifiers = {}) {
    canvas->Select({name});
    canvas->setFocus();
    QTest::keyClick(canvas, key, modifiers);
  }
};

TEST_F(Undo, AStepOnABigFormKeepsOnlyTheButtonsItChanged) {
  Open(400);
  const size_t whole = window->document().Snapshot().size();
  ASSERT_GT(whole, size_t(40000));
  for (int i = 0; i < 20; ++i) Nudge("Command" + std::to_string(i + 1));
  EXPECT_EQ(window->undoStack().count(), 20);
  // Each step holds one button's text twice, not the form's.
  EXPECT_LT(window->history().Bytes(), whole / 4) << window->history().Bytes();
  for (int i = 0; i < 20; ++i) Shortcut(QKeySequence::Undo);
  EXPECT_EQ(BoundsOf("Command1").left, 8);
  EXPECT_FALSE(window->isWindowModified());
  // Nor does the design keep a journal of what its buttons were told.
  EXPECT_TRUE(window->document().form().Journal().empty());
}

TEST_F(Undo, NudgesOfTheSameButtonsInARowAreOneStepAndASaveEndsIt) {
  DragNewButton({16, 16}, {96, 40});
  DragNewButton({16, 48}, {96, 72});
  const int steps = window->undoStack().count();
  for (int i = 0; i < 5; ++i) Nudge("Command1");
  EXPECT_EQ(window->undoStack().count(), steps + 1);
  Nudge("Command1", Qt::Key_Right, Qt::ShiftModifier);  // a resize is another step
  Nudge("Command2");                                    // and so are other buttons
  Nudge("Command1");
  EXPECT_EQ(window->undoStack().count(), steps + 4);
  Saved("nudged.json");
  Nudge("Command1");
  EXPECT_EQ(window->undoStack().count(), steps + 5) << "the saved state stays a state of its own";
  Shortcut(QKeySequence::Undo);
  EXPECT_FALSE(window->isWindowModified());
  // Right and back left: no step at all.
  Nudge("Command2", Qt::Key_Down);
  Nudge("Command2", Qt::Key_Up);
  EXPECT_EQ(window->undoStack().index(), steps + 4);
  EXPECT_FALSE(window->isWindowModified());
}

TEST_F(Undo, PastItsBudgetTheOldestStepsGoAndTheHistoryViewSaysSo) {
  Open(40);
  QUndoView* view = window->historyView();
  ASSERT_NE(view, nullptr);
  window->history().SetBudget(16 << 10);
  for (int i = 0; i < 300; ++i) Nudge(i % 2 ? "Command1" : "Command2");
  EXPECT_LE(window->history().Bytes(), window->history().Budget());
  EXPECT_GT(window->history().Dropped(), 0);
  EXPECT_LT(window->undoStack().count(), 300);
  // The view lists each kept step and, first, where the history now starts.
  EXPECT_EQ(view->model()->rowCount(), window->undoStack().count() + 1);
  EXPECT_TRUE(view->emptyLabel().contains("dropped")) << view->emptyLabel().toStdString();
  // What is kept still undoes, step by step.
  const Rect one = BoundsOf("Command1"), two = BoundsOf("Command2");
  Shortcut(QKeySequence::Undo);
  EXPECT_EQ(BoundsOf("Command1").left, one.left - 1);
  Shortcut(QKeySequence::Undo);
  EXPECT_EQ(BoundsOf("Command2").left, two.left - 1);
  // The form as opened can no longer be reached, so it is no longer "saved".
  while (window->undoStack().canUndo()) Shortcut(QKeySequence::Undo);
  EXPECT_TRUE(window->isWindowModified());
}

// A step that names a picture file that has gone since cannot be taken back: the form stays as
// it is, the author is told, and the history starts again from it.
TEST_F(Undo, AStepWhosePictureFileWentLeavesTheFormAsItIs) {
  WritePicture(dir.path() / "mark.png", {8, 8});
  const auto file = dir.Write("pictured.json", R"({"form": {"width": 200, "height": 100},
    "controls": [{"type": "Larkspur.Button", "name": "P", "left": 8, "top": 8, "width": 60,
      "height": 24, "properties": {"Picture": "mark.png"}}]})");
  ASSERT_TRUE(window->OpenFile(QString::fromStdString(file.string())));
  Nudge("P");
  std::filesystem::remove(dir.path() / "mark.png");
  QString said;
  WhenDialogShows([&](QWidget* modal) {
    said = qobject_cast<QMessageBox*>(modal)->text();
    qobject_cast<QMessageBox*>(modal)->accept();
  });
  Shortcut(QKeySequence::Undo);
  for (int i = 0; i < 100 && said.isEmpty(); ++i) QTest::qWait(10);
  EXPECT_TRUE(said.contains("mark.png")) << said.toStdString();
  EXPECT_EQ(BoundsOf("P").left, 9) << "the form as it was before the undo";
  EXPECT_EQ(window->undoStack().count(), 0);
  EXPECT_TRUE(window->isWindowModified());
  Nudge("P");
  EXPECT_EQ(window->undoStack().count(), 1) << "editing goes on";
}

// ---- Cut, copy and paste ------------------------------------------------------------------------
class Clipboard : public Designer {
 protected:
  void SetUp() override {
    Designer::SetUp();
    ASSERT_TRUE(window->OpenFile(LARKSPUR_SOURCE_DIR "/examples/dialog.json"));
  }
  std::string Role(const char* key) {
    headless::Site* site = std::string(key) == "default" ? window->document().form().Default()
                                                         : window->document().form().Cancel();
    return site ? site->Name() : std::string("(none)");
  }
  // The warning a paste shows, or "" when it shows none.
  QString PasteAndReadWarning() {
    QString said;
    WhenDialogShows([&](QWidget* modal) {
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        said = box->text();
        box->accept();
      }
    });
    Shortcut(QKeySequence::Paste);
    return said;
  }
};

TEST_F(Clipboard, CutAndPasteKeepTheDefaultAndCancelButtons) {
  window->Change("Set Cancel", [&] {
    window->document().SetCancel(window->document().Find("Cancel"));
  });
  window->undoStack().setClean();
  ASSERT_EQ(Role("default"), "OK");
  ASSERT_EQ(Role("cancel"), "Cancel");
  ClickOn("OK");
  Shortcut(QKeySequence::Cut);
  EXPECT_EQ(Role("default"), "(none)");
  const int steps = window->undoStack().count();
  Shortcut(QKeySequence::Paste);
  EXPECT_EQ(Role("default"), "OK") << "the button that was cut is the default again";
  EXPECT_EQ(window->undoStack().count(), steps + 1);

  // Both at once, then undone and redone.
  ClickOn("OK");
  ClickWith("Cancel", Qt::ShiftModifier);
  Shortcut(QKeySequence::Cut);
  EXPECT_EQ(window->undoStack().undoText().toStdString(), "Cut");
  Shortcut(QKeySequence::Paste);
  EXPECT_EQ(Role("default"), "OK");
  EXPECT_EQ(Role("cancel"), "Cancel");
  Shortcut(QKeySequence::Undo);
  Shortcut(QKeySequence::Undo);
  EXPECT_EQ(Role("default"), "OK");
  EXPECT_EQ(Role("cancel"), "Cancel");

  const json saved = Saved("roles.json");
  EXPECT_EQ(saved["form"]["default"], "OK");
  EXPECT_EQ(saved["form"]["cancel"], "Cancel");
}

// A copy pasted beside the default button is an ordinary button: a form has one default.
TEST_F(Clipboard, APastedCopyOfTheDefaultButtonIsNotASecondDefault) {
  ClickOn("OK");
  Shortcut(QKeySequence::Copy);
  EXPECT_EQ(json::parse(QApplication::clipboard()->text().toStdString())["form"]["default"], "OK");
  Shortcut(QKeySequence::Paste);
  ASSERT_EQ(canvas->Selection(), (std::vector<std::string>{"Command1"}));
  EXPECT_EQ(Role("default"), "OK");
  // Renaming keeps the roles too.
  canvas->Select({"OK"});
  TypeInto("(Name)", "Accept");
  QCoreApplication::processEvents();
  EXPECT_EQ(Role("default"), "Accept");
}

TEST_F(Clipboard, NestingTooDeepIsRefusedBeforeAnythingWalksIt) {
  // One caption nested 200,000 deep: 400 kB of text.
  const std::string deep = R"({"controls": [{"type": "Larkspur.Button", "name": "X", "width": 9, )"
                           R"("height": 9, "properties": {"Caption": )" +
                           std::string(200000, '[') + std::string(200000, ']') + "}}]}";
  QApplication::clipboard()->setText(QString::fromStdString(deep));
  const size_t before = window->document().Buttons().size();
  const QString said = PasteAndReadWarning();
  EXPECT_TRUE(said.contains("nested deeper than 32 levels")) << said.toStdString();
  EXPECT_EQ(window->document().Buttons().size(), before);
}

// The offset a paste adds is checked before it is added, and the message names the value as
// the clipboard wrote it.
TEST_F(Clipboard, APlaceTheOffsetWouldTakeOutOfRangeIsNamedAsWritten) {
  struct Case {
    const char* left;
    const char* said;
  };
  for (const Case& c : {Case{"2147483647", "\"left\": 2147483647 is out of range"},
                        Case{"32767", "\"left\": 32767 + 8 (the paste offset) is out of range"},
                        Case{"1e300", "\"left\": 1e300 is not an integer"},
                        Case{"-99999999999999999999", "is not an integer"}}) {
    SCOPED_TRACE(c.left);
    QApplication::clipboard()->setText(
        QString::fromStdString(std::string(R"({"controls": [{"type": "Larkspur.Button", "name": )"
                                           R"("P", "left": )") +
                               c.left + R"(, "top": 0, "width": 9, "height": 9}]})"));
    const size_t before = window->document().Buttons().size();
    const QString said = PasteAndReadWarning();
    EXPECT_TRUE(said.contains(c.said) && said.contains("the clipboard")) << said.toStdString();
    EXPECT_EQ(window->document().Buttons().size(), before);
  }
  QApplication::clipboard()->setText("not a form at all");
  EXPECT_EQ(PasteAndReadWarning(), "") << "text that is no form is simply not buttons";
}

// ---- Files ---------------------------------------------------------------------------------------
// A form that cannot be opened is reported with its file, line, control and key, and the form
// that was open stays, with its history.
TEST_F(Designer, OpeningABrokenFormSaysWhereAndKeepsTheFormThatWasOpen) {
  DragNewButton({16, 16}, {96, 40});
  const int steps = window->undoStack().count();
  const auto broken = dir.Write("broken.json", R"({"form": {"width": 100, "height": 60},
  "controls": [{"type": "Larkspur.Button", "name": "OK", "left": 0, "top": 0, "width": 40,
    "height": 20, "properties": {"BorderWidth": "wide"}}]})");
  QString said;
  WhenDialogShows([&](QWidget* modal) {
    said = qobject_cast<QMessageBox*>(modal)->text();
    qobject_cast<QMessageBox*>(modal)->accept();
  });
  EXPECT_FALSE(window->OpenFile(QString::fromStdString(broken.string())));
  for (const char* part : {"broken.json, line 3", "control \"OK\"", "key \"BorderWidth\""})
    EXPECT_TRUE(said.contains(part)) << part << " in " << said.toStdString();
  EXPECT_TRUE(window->isVisible());
  EXPECT_NE(window->document().Find("Command1"), nullptr);
  EXPECT_EQ(window->undoStack().count(), steps);
}

TEST_F(Designer, SavingANewFormSuggestsANameAndAddsJson) {
  DragNewButton({16, 16}, {96, 40});
  QString suggested;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    suggested = dialog->selectedFiles().value(0);
    dialog->selectFile(QString::fromStdString((dir.path() / "mine").string()));
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(QDialogButtonBox::Save)->click();
  });
  ASSERT_TRUE(window->Save());
  EXPECT_TRUE(suggested.endsWith("/form.json")) << suggested.toStdString();
  EXPECT_EQ(window->document().File(), dir.path() / "mine.json");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "mine.json"));
}

TEST_F(Designer, SavingOverAFileAnotherProgramChangedAsksAndCanReloadIt) {
  DragNewButton({16, 16}, {96, 40});
  const auto file = dir.path() / "shared.json";
  Saved("shared.json");
  std::string theirs =
      R"({"form": {"width": 200, "height": 100}, "controls": []})" "\n";
  const auto change = [&] {
    std::ofstream(file, std::ios::binary) << theirs;
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) +
                                               std::chrono::seconds(5));
  };
  struct Asked {
    QString text;
  };
  const auto saveAnswering = [&](const QString& button, Asked* asked) {
    QTimer::singleShot(0, [asked, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || box->objectName() != "changedOnDisk") return;
      asked->text = box->text();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == button) b->click();
    });
    return window->Save();
  };

  change();
  DragNewButton({16, 48}, {96, 72});
  Asked asked;
  EXPECT_FALSE(saveAnswering("Cancel", &asked));
  EXPECT_TRUE(asked.text.contains("changed by another program")) << asked.text.toStdString();
  EXPECT_EQ(Read(file), theirs) << "nothing is written without a yes";

  asked = {};
  EXPECT_FALSE(saveAnswering("Reload It, Losing These Changes", &asked));
  EXPECT_FALSE(asked.text.isEmpty());
  EXPECT_EQ(window->document().form().Width(), 200) << "the other program's form";
  EXPECT_TRUE(window->document().Buttons().empty());
  EXPECT_FALSE(window->isWindowModified());

  theirs = R"({"form": {"width": 210, "height": 100}, "controls": []})" "\n";
  change();
  DragNewButton({16, 16}, {96, 40});
  asked = {};
  EXPECT_TRUE(saveAnswering("Save over It", &asked));
  EXPECT_FALSE(asked.text.isEmpty());
  EXPECT_EQ(json::parse(Read(file))["controls"].size(), 1u);

  // A file only touched holds nothing to lose: no question.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) +
                                             std::chrono::seconds(5));
  DragNewButton({16, 48}, {96, 72});
  asked = {};
  EXPECT_TRUE(saveAnswering("Cancel", &asked));
  EXPECT_TRUE(asked.text.isEmpty());
}

}  // namespace
}  // namespace larkspur::designer
