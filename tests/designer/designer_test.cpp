// The designer driven the way a user drives it: mouse and keys on its widgets (QTest, offscreen
// platform), files written and read back, the command-line program rendering what it saved.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <larkspur/button.h>
#include <larkspur/dispatch.h>
#include <larkspur/qt/button_widget.h>
#include <nlohmann/json.hpp>

#include "tests/designer/fixture.h"
#include "tools/designer/events_pane.h"
#include "tests/support/golden.h"
#include "tools/designer/main_window.h"
#include "tools/designer/property_browser.h"

namespace larkspur::designer {
namespace {

using nlohmann::json;

// Drives one form from empty canvas to saved file, then builds the same form through the library
// and compares the two files. The drag points are off the grid on purpose of rounding both ways:
// each coordinate goes to the nearest multiple of 8, so 18 drops to 16 while 14 rises to 16, and
// 95 rises to 96 while 41 drops to 40.
TEST_F(Designer, AFormMadeWithMouseBrowserAndKeysSavesWhatTheSameStepsInCodeGive) {
  DragNewButton({18, 14}, {95, 41});    // snaps to (16, 16)-(96, 40)
  DragNewButton({110, 18}, {190, 38});  // (112, 16)-(192, 40)
  ASSERT_EQ(window->document().Buttons().size(), 2u);

  // The browser edits whatever is selected on the canvas, so the button has to be clicked before
  // its rows are read or typed into.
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
  // Counted after the earlier edits, so that only the three key presses below can add to it.
  const int steps = window->undoStack().count();
  QTest::keyClick(canvas, Qt::Key_Right);
  QTest::keyClick(canvas, Qt::Key_Right);
  QTest::keyClick(canvas, Qt::Key_Down);
  // Nudges of the same button in a row are one step, as one drag is.
  EXPECT_EQ(window->undoStack().count(), steps + 1);
  Shortcut(QKeySequence::Undo);
  // One undo takes back both directions together: two presses right and one down, back to (112,
  // 16).
  EXPECT_EQ(BoundsOf("Command2"), (Rect{112, 16, 80, 24}));
  Shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
  // Redo replays the merged step as a whole: 112 + 2 across, 16 + 1 down, with the size untouched.
  // The form built in code further down has to use these same numbers.
  EXPECT_EQ(BoundsOf("Command2"), (Rect{114, 17, 80, 24}));
  EXPECT_TRUE(window->isWindowModified());
  const auto file = dir.path() / "made.json";
  ASSERT_TRUE(window->SaveAs(QString::fromStdString(file.string())));
  // Saving turns the modified flag off, which was on just before the save.
  EXPECT_FALSE(window->isWindowModified());

  // The same steps as a program.
  headless::Form form(320, 240);
  // Sites are added in the order the buttons were drawn, because the controls are an array in the
  // file and arrays compare by position.
  headless::Site& one = form.AddControl<Button>("Command1", 16, 16, 80, 24);
  one.InitNew();
  headless::Site& two = form.AddControl<Button>("Command2", 112 + 2, 16 + 1, 80, 24);
  two.InitNew();
  one.As<Button>().put_Caption(u"&Hello");
  // Appearance goes in by name through the dispatch layer as a 32-bit integer, while the caption
  // uses the direct setter. The second button gets no caption here: InitNew has to leave it with
  // the same default the designer saved.
  ASSERT_EQ(dispatch::PutProperty(one.As<Button>(), "Appearance", Variant(int32_t(5))), S_OK);
  // Both sides are parsed first, so the order of keys and the white space do not count, only the
  // values.
  EXPECT_EQ(json::parse(Read(file)), json::parse(formfile::FormToJson(form, dir.path())));

  // The command-line program renders the saved file.
  const std::string command = std::string(LARKSPUR_CLI) + " render '" + file.string() + "' -o '" +
                              (dir.path() / "made.png").string() + "'";
  // std::system waits for the program and gives 0 when it exited successfully. The single quotes
  // in the command keep a path with spaces in one piece for the shell.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "made.png"));
}

// The clipboard holds JSON text in the shape of a form file, so the test can parse what was copied
// and compare it, control by control, with what a paste creates.
TEST_F(Designer, CopyAndPasteRoundTripThroughFormFileText) {
  DragNewButton({16, 16}, {96, 40});
  TypeInto("Caption", "Copied");
  DragNewButton({16, 48}, {96, 72});
  canvas->SelectAll();
  Shortcut(QKeySequence::Copy);
  const json clip = json::parse(QApplication::clipboard()->text().toStdString());
  // The controls come in the order the buttons were made, so index 0 is Command1, the one with the
  // typed caption.
  ASSERT_EQ(clip["controls"].size(), 2u);
  EXPECT_EQ(clip["controls"][0]["properties"]["Caption"], "Copied");

  Shortcut(QKeySequence::Paste);
  ASSERT_EQ(window->document().Buttons().size(), 4u);
  // Pasted buttons take the next free names instead of those in the text, and become the selection
  // in place of the buttons they were copied from.
  EXPECT_EQ(canvas->Selection(), (std::vector<std::string>{"Command3", "Command4"}));
  Button& pasted = ButtonNamed("Command3");
  EXPECT_EQ(pasted.get_Caption(), u"Copied");
  EXPECT_EQ(window->document().Find("Command3")->Left(), 16 + 8);  // one grid step away
  // What was copied equals what was pasted, but for names and places.
  json again = json::parse(window->document().Copy({"Command3"}));
  // The three values a paste is meant to change are set back to Command1's. The whole control is
  // then compared, so a difference in any other property fails the test.
  again["controls"][0]["name"] = "Command1";
  again["controls"][0]["left"] = 16;
  again["controls"][0]["top"] = 16;
  EXPECT_EQ(again["controls"][0], clip["controls"][0]);

  Shortcut(QKeySequence::Undo);
  // One undo removes both pasted buttons, from four to two, so the paste is a single step.
  EXPECT_EQ(window->document().Buttons().size(), 2u);
}

// Each entry fails in the put itself: a word where a number or a colour is wanted is a type
// mismatch, and a number too large for the property is an overflow. A refusal must leave the
// value, the editor's text and the undo stack as they were.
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
    // Read before typing, since each row has its own current value to fall back to. The error is
    // matched in lower case within a longer text, so the browser may capitalise it or put words
    // around it.
    const QString before = browser->ValueText(e.row);
    TypeInto(e.row, e.text);
    // The dispatch layer's own sentence for what the put returned.
    EXPECT_TRUE(browser->ErrorText().toLower().contains(
        QString::fromStdString(dispatch::ErrorText(e.result))))
        << e.row << ": " << browser->ErrorText().toStdString();
    EXPECT_EQ(browser->ValueText(e.row).toStdString(), before.toStdString()) << e.row;
    // The editor is checked apart from the row's displayed value: the refused text must not stay
    // behind in it.
    auto* line = EditorOf<QLineEdit>(e.row);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text().toStdString(), before.toStdString()) << "the editor keeps the value";
  }
  // Three refused entries add no undo step, otherwise the user would have to undo edits that never
  // happened.
  EXPECT_EQ(window->undoStack().count(), steps);
  TypeInto("BorderWidth", "3");
  // An accepted entry clears the message that the last refusal left.
  EXPECT_EQ(browser->ErrorText().toStdString(), "");
  EXPECT_EQ(ButtonNamed("Command1").get_BorderWidth(), 3);
}

// The question is a modal box that runs its own event loop inside close(), so the answer must be
// scheduled before close() is called. The timer then fires within that loop and presses the
// button.
TEST_F(Designer, ClosingWithChangesAsks) {
  DragNewButton({16, 16}, {96, 40});
  QString asked;
  QTimer::singleShot(0, [&] {
    // ASSERT_NE returns from this lambda only, not from the test. It keeps the null pointer from
    // being used on the next lines.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    asked = box->text();
    box->button(QMessageBox::Cancel)->click();
  });
  // Cancel means the window refuses to close, and stays on screen.
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(asked.contains("not saved")) << asked.toStdString();
  EXPECT_TRUE(window->isVisible());

  // Marks the present state as the saved one without writing a file. No answer is scheduled this
  // time, because no box may appear.
  window->undoStack().setClean();
  EXPECT_TRUE(window->close());  // nothing to ask
}

// Clicks and changes a button in the running form, then checks that the log saw the click and that
// the design is the same text as before the run.
TEST_F(Designer, RunModeShowsLiveEventsAndKeepsTheDesign) {
  DragNewButton({16, 16}, {96, 40});
  TypeInto("Caption", "Run me");
  const std::string design = window->document().Snapshot();
  window->StartRun();
  ASSERT_TRUE(window->Running());
  // The running form's widgets carry their button's name as object name, which is how the live one
  // is found.
  auto* live = window->RunningForm()->findChild<qt::ButtonWidget*>("Command1");
  ASSERT_NE(live, nullptr);
  // The click below needs a window that is really on screen, so the test waits for it to be
  // exposed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->RunningForm()));
  QTest::mouseClick(live, Qt::LeftButton, {}, QPoint(10, 10));
  // Changes the live button only. If the run shared its buttons with the document, this caption
  // would turn up in the snapshot compared below.
  live->putProperty("Caption", Variant(String(u"changed by the run")));
  const QString events = window->eventsPane()->text()->toPlainText();
  // The position is relative to the button, so the click at (10, 10) is logged as X=10 Y=10
  // wherever the button sits on the form.
  EXPECT_TRUE(events.contains(QRegularExpression("Command1  MouseDown  Button=1 Shift=0 X=10 Y=10")))
      << events.toStdString();
  EXPECT_TRUE(events.contains("Command1  Click")) << events.toStdString();

  window->StopRun();
  EXPECT_FALSE(window->Running());
  EXPECT_EQ(window->document().Snapshot(), design);
  EXPECT_EQ(ButtonNamed("Command1").get_Caption(), u"Run me");
}

// Compares a picture of the whole window with a stored one, so a change in fonts, layout or the
// example form can fail it too. A button is selected first to fill the browser with its rows.
TEST_F(Designer, TheWindowLooksAsReviewed) {
  ASSERT_TRUE(window->OpenFile(LARKSPUR_SOURCE_DIR "/examples/dialog.json"));
  ClickOn("OK");
  // Lets pending updates and repaints finish before the picture is taken.
  QCoreApplication::processEvents();
  const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  testing::Image image{shot.width(), shot.height(), {}};
  // Pixels are appended row by row from the top, with red in the lowest byte: red 255 alone
  // becomes 0x000000FF, and blue 128 alone becomes 0x00800000.
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb c = shot.pixel(x, y);
      image.pixels.push_back(uint32_t(qRed(c)) | uint32_t(qGreen(c)) << 8 |
                             uint32_t(qBlue(c)) << 16);
    }
  EXPECT_TRUE(testing::MatchesGolden("designer_window", image));
}

// In tab order mode each click gives the clicked button the next place. Starting from 1, 2, 3, the
// click on Command3 makes the order 3, 1, 2, and the next two clicks find their buttons already in
// place.
TEST_F(Designer, TheTabOrderIsTheOrderTheButtonsAreClickedIn) {
  DragNewButton({16, 16}, {96, 40});
  DragNewButton({16, 48}, {96, 72});
  DragNewButton({16, 80}, {96, 104});
  const int steps = window->undoStack().count();
  Shortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  ASSERT_TRUE(canvas->TabOrderMode());
  for (const char* name : {"Command3", "Command1", "Command2"}) ClickOn(name);
  QTest::keyClick(canvas, Qt::Key_Escape);
  EXPECT_FALSE(canvas->TabOrderMode());
  // Only the first click changed the order (Command1 and Command2 were next already).
  EXPECT_EQ(window->undoStack().count(), steps + 1);
  // Clicks in tab order mode only number the buttons: nothing moved or got selected.
  EXPECT_EQ(BoundsOf("Command3"), (Rect{16, 80, 80, 24}));

  const json saved = Saved("tabs.json");
  // Keyed by name, so the check does not depend on the order of the controls in the file. The
  // saved places count from 0.
  std::map<std::string, int> places;
  for (const json& c : saved["controls"]) places[c["name"]] = c["tabIndex"];
  EXPECT_EQ(places, (std::map<std::string, int>{{"Command1", 1}, {"Command2", 2}, {"Command3", 0}}));

  // Saving in between does not empty the undo stack, so the single step can still be taken back.
  Shortcut(QKeySequence::Undo);
  std::vector<std::string> order;
  for (headless::Site* site : window->document().form().TabOrder()) order.push_back(site->Name());
  EXPECT_EQ(order, (std::vector<std::string>{"Command1", "Command2", "Command3"}));
}

// The button selected first is the primary one: it stays put and the other moves or resizes to
// match it. Command1's centre is (56, 28), so Centers puts the 48 wide button at 56 - 24 = 32 and
// Middles puts the 40 high one at 28 - 20 = 8. Rights gives 96 - 48 = 48, and Bottoms gives 40 -
// 40 = 0.
TEST_F(Designer, AlignAndSameSizeFollowThePrimaryButton) {
  DragNewButton({16, 16}, {96, 40});     // Command1: (16, 16) 80 x 24, the primary one
  DragNewButton({128, 64}, {176, 104});  // Command2: (128, 64) 48 x 40
  ClickOn("Command1");
  ClickWith("Command2", Qt::ControlModifier);
  ASSERT_EQ(canvas->Selection(), (std::vector<std::string>{"Command1", "Command2"}));
  struct Case {
    const char* command;
    Rect second;
  };
  for (const Case& c : {Case{"&Lefts", {16, 64, 48, 40}}, Case{"&Centers", {32, 64, 48, 40}},
                        Case{"&Rights", {48, 64, 48, 40}}, Case{"&Tops", {128, 16, 48, 40}},
                        Case{"&Middles", {128, 8, 48, 40}}, Case{"&Bottoms", {128, 0, 48, 40}},
                        Case{"&Width", {128, 64, 80, 40}}, Case{"&Height", {128, 64, 48, 24}},
                        Case{"&Both", {128, 64, 80, 24}}}) {
    // The index is compared, not the count. After an undo the undone step still counts, and the
    // next command replaces it, so from the second case on the count would not grow.
    const int steps = window->undoStack().index();
    Trigger(c.command);
    EXPECT_EQ(BoundsOf("Command2"), c.second) << c.command;
    EXPECT_EQ(BoundsOf("Command1"), (Rect{16, 16, 80, 24})) << c.command;
    EXPECT_EQ(window->undoStack().index(), steps + 1) << c.command;
    // Puts Command2 back so that each case starts from the same place and size.
    Shortcut(QKeySequence::Undo);
    EXPECT_EQ(BoundsOf("Command2"), (Rect{128, 64, 48, 40})) << c.command;
  }
}

// The README's walk-through, step by step as it tells it: the example dialog with a picture on
// OK, no JSON written by hand, in fewer actions than a row of the browser each.
TEST_F(Designer, TheReadmeWalkThroughMakesTheExampleDialogWithAPicture) {
  // Started in a folder that holds the picture, as the README starts it in the checkout.
  const auto picture = dir.path() / "pictures" / "new.png";
  // The picture lies below the folder the form is saved in, which is what lets the file name it by
  // a relative path at the end.
  std::filesystem::create_directories(picture.parent_path());
  std::filesystem::copy_file(LARKSPUR_SOURCE_DIR "/examples/pictures/new.png", picture);
  // The current folder belongs to the whole process, so it must be put back for the tests that
  // follow. The destructor below does that even when an ASSERT leaves the test early.
  const auto started = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  struct Back {
    std::filesystem::path to;
    ~Back() { std::filesystem::current_path(to); }
  } back{started};
  // 1. Two buttons, the second's top on the first's line.
  DragNewButton({32, 56}, {112, 80});
  DragNewButton({130, 58}, {210, 82});
  // The second drag starts at 58, which snaps to 56, the first button's top.
  EXPECT_EQ(BoundsOf("Command2").top, 56);
  // 2. Captions typed on the buttons.
  ASSERT_EQ(canvas->Selection(), (std::vector<std::string>{"Command2"}));
  canvas->setFocus();
  // The first letter typed on the canvas opens the caption editor, and Return goes to that editor
  // to set the caption.
  QTest::keyClicks(canvas, "Cancel");
  QTest::keyClick(canvas->CaptionEditor(), Qt::Key_Return);
  ClickOn("Command1");
  QTest::keyClicks(canvas, "OK");
  QTest::keyClick(canvas->CaptionEditor(), Qt::Key_Return);
  // 3. Names.
  TypeInto("(Name)", "OK");
  Drain();  // the selection follows the new name
  ClickOn("Command2");
  TypeInto("(Name)", "Cancel");
  Drain();
  // 4. One style for both.
  ClickWith("OK", Qt::ShiftModifier);
  // Shift adds to the selection, so the single pick that follows sets the style of both buttons.
  ASSERT_EQ(canvas->Selection().size(), 2u);
  Pick("Appearance", "2");
  // 5. A picture on OK, which shows in every state.
  ClickOn("OK");
  // Triggering the action is what opens the file dialog, so it is passed in as a callback and runs
  // once the choice has been prepared.
  ChooseFile(picture, {}, [&] { PictureAction("Picture", "Choose a File...")->trigger(); });
  EXPECT_TRUE(browser->NoticeText().contains("every state"));
  // 6. The form: its default and cancel buttons, and its size.
  QTest::keyClick(canvas, Qt::Key_Escape);
  // Escape on the canvas has emptied the selection, so the rows are now the form's own. In the
  // line after this one, "Cancel" is first the row and then the button's name.
  Pick("Default", "OK");
  Pick("Cancel", "Cancel");
  // Takes the form's handle at its bottom-right corner, 320 by 240. The buttons reach only to
  // (208, 80), so the form can shrink to 240 by 96 without being stopped by them.
  QTest::mousePress(canvas, Qt::LeftButton, {}, {320, 240});
  // Built by hand so that it carries the held left button, which makes the move a drag.
  QMouseEvent drag(QEvent::MouseMove, QPointF(240, 96), canvas->mapToGlobal(QPointF(240, 96)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &drag);
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, {240, 96});
  // 7. Run: Enter clicks OK, Escape clicks Cancel; Shift+F5 stops.
  window->StartRun();
  ASSERT_TRUE(window->Running());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->RunningForm()));
  auto* ok = window->RunningForm()->findChild<qt::ButtonWidget*>("OK");
  ASSERT_NE(ok, nullptr);
  ok->setFocus();
  // Focus stays on OK for both keys, so the click on Cancel can only come from the form's handling
  // of Escape.
  QTest::keyClick(ok, Qt::Key_Return);
  QTest::keyClick(ok, Qt::Key_Escape);
  const QString events = window->eventsPane()->text()->toPlainText();
  EXPECT_TRUE(events.contains("OK  Click")) << events.toStdString();
  EXPECT_TRUE(events.contains("Cancel  Click")) << events.toStdString();
  QTest::keyClick(ok, Qt::Key_F5, Qt::ShiftModifier);
  // Lets the stop asked for by the key take effect. The pointer to the live button is not used
  // after this.
  Drain();
  EXPECT_FALSE(window->Running());
  // 8. Ctrl+S, a name without ".json".
  WhenDialogShows([&](QWidget* modal) {
    // The cast works only for a dialog drawn by Qt, and its Save button is then found among the
    // dialog's children.
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString((dir.path() / "dialog").string()));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
  });
  // The dialog is modal, so this does not return until it is closed. That is why the answer above
  // is set up first.
  Shortcut(QKeySequence::Save);
  const json saved = json::parse(Read(dir.path() / "dialog.json"));
  EXPECT_EQ(saved["form"]["width"], 240);
  EXPECT_EQ(saved["form"]["height"], 96);
  EXPECT_EQ(saved["form"]["default"], "OK");
  EXPECT_EQ(saved["form"]["cancel"], "Cancel");
  ASSERT_EQ(saved["controls"].size(), 2u);
  EXPECT_EQ(saved["controls"][0]["properties"]["Caption"], "OK");
  // The path is relative to the form's folder. Only Picture is stored, although the picture shows
  // in every state, so the file has no entry for PictureOver.
  EXPECT_EQ(saved["controls"][0]["properties"]["Picture"], "pictures/new.png");
  EXPECT_FALSE(saved["controls"][0]["properties"].contains("PictureOver"));
  EXPECT_EQ(saved["controls"][1]["properties"]["Caption"], "Cancel");
  for (const json& c : saved["controls"]) EXPECT_EQ(c["properties"]["Appearance"], 2) << c["name"];
  // The command-line program draws it.
  const std::string command = std::string(LARKSPUR_CLI) + " render '" +
                              (dir.path() / "dialog.json").string() + "' -o '" +
                              (dir.path() / "dialog.png").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// Several buttons edited at once, and the form's own properties, through the browser.
TEST_F(Designer, TheBrowserEditsSeveralButtonsAtOnceAndTheFormsProperties) {
  DragNewButton({32, 56}, {112, 80});
  DragNewButton({128, 56}, {208, 80});
  ClickOn("Command1");
  TypeInto("(Name)", "OK");
  QCoreApplication::processEvents();  // the selection follows the new name
  TypeInto("Caption", "OK");
  ClickOn("Command2");
  TypeInto("(Name)", "Cancel");
  QCoreApplication::processEvents();
  TypeInto("Caption", "Cancel");

  // Both selected: rows they share show the shared value, others are blank, and an edit goes to
  // both as one step.
  ClickOn("OK");
  ClickWith("Cancel", Qt::ShiftModifier);
  ASSERT_EQ(canvas->Selection().size(), 2u);
  EXPECT_EQ(browser->ValueText("(Name)").toStdString(), "") << "no name row for two";
  // The two captions differ, OK and Cancel, so the row is blank, while both tops are 56 and are
  // shown.
  EXPECT_EQ(browser->ValueText("Caption").toStdString(), "");
  EXPECT_EQ(browser->ValueText("Top").toStdString(), "56");
  const int steps = window->undoStack().count();
  Pick("Appearance", "2");
  EXPECT_EQ(browser->ValueText("Appearance").toStdString(), "2 - XP Standard");
  EXPECT_EQ(window->undoStack().count(), steps + 1);
  // Remembers the place in the undo stack just before the shared width edit. The loop at the end
  // undoes until it is back here, through the form's edits as well, and gives up after 20 tries so
  // that an undo that does nothing cannot hang the test.
  const int beforeWidth = window->undoStack().index();
  TypeInto("Width", "84");
  EXPECT_EQ(BoundsOf("OK").width, 84);
  EXPECT_EQ(BoundsOf("Cancel").width, 84);

  // Nothing selected: the form's own properties.
  QTest::keyClick(canvas, Qt::Key_Escape);
  ASSERT_TRUE(canvas->Selection().empty());
  // The same row name now means the form's width, because nothing is selected.
  TypeInto("Width", "240");
  TypeInto("Height", "96");
  TypeInto("BackColor", "&H00E0E0E0&");
  Pick("Default", "OK");
  Pick("Cancel", "Cancel");
  TypeInto("Width", "5");  // below the smallest form
  // 5 is below the lower limit of 16, so the put is refused and the 240 entered earlier stays.
  EXPECT_EQ(browser->ErrorText().toStdString(), "The value must be between 16 and 16384.");
  EXPECT_EQ(browser->ValueText("Width").toStdString(), "240");

  const json saved = Saved("dialog.json");
  EXPECT_EQ(saved["form"]["width"], 240);
  EXPECT_EQ(saved["form"]["height"], 96);
  // The colour typed as hexadecimal digits between &H and & is saved as a plain number.
  EXPECT_EQ(saved["form"]["backColor"], 0xE0E0E0);
  EXPECT_EQ(saved["form"]["default"], "OK");
  EXPECT_EQ(saved["form"]["cancel"], "Cancel");
  ASSERT_EQ(saved["controls"].size(), 2u);
  for (const json& c : saved["controls"]) {
    EXPECT_EQ(c["properties"]["Appearance"], 2) << c["name"];
    EXPECT_EQ(c["properties"]["Caption"], c["name"]);
    EXPECT_EQ(c["width"], 84);
  }

  // Run: Enter reaches the default button, Escape the cancel button.
  window->StartRun();
  ASSERT_TRUE(window->Running());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->RunningForm()));
  auto* ok = window->RunningForm()->findChild<qt::ButtonWidget*>("OK");
  ASSERT_NE(ok, nullptr);
  QTest::keyClick(ok, Qt::Key_Return);
  QTest::keyClick(ok, Qt::Key_Escape);
  const QString events = window->eventsPane()->text()->toPlainText();
  EXPECT_TRUE(events.contains("OK  Click")) << events.toStdString();
  EXPECT_TRUE(events.contains("Cancel  Click")) << events.toStdString();
  window->StopRun();
  // Keyboard shortcuts only work in the active window, so the undo below would do nothing while
  // the closed run form still had the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())) << "the designer has the keyboard again";

  // Undoing the shared edit takes it back from both.
  for (int i = 0; i < 20 && window->undoStack().index() > beforeWidth; ++i)
    Shortcut(QKeySequence::Undo);
  // Both are back at the width they were drawn with: 112 - 32 and 208 - 128 are each 80.
  EXPECT_EQ(BoundsOf("OK").width, 80);
  EXPECT_EQ(BoundsOf("Cancel").width, 80);
}

// The target's parent is an ordinary file, so the form cannot be written there whatever the user's
// rights are. The message must name the path, and the document must stay modified and without a
// file.
TEST_F(Designer, AFailedSaveSaysWhyAndKeepsTheChangesUnsaved) {
  DragNewButton({16, 16}, {96, 40});
  const auto blocker = dir.path() / "not-a-folder";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // save is tried.
  std::ofstream(blocker) << "a file where the form's folder should be";
  QString said;
  // Scheduled before SaveAs, because the message box keeps SaveAs from returning until it is
  // accepted.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    said = box->text();
    box->accept();
  });
  EXPECT_FALSE(window->SaveAs(QString::fromStdString((blocker / "form.json").string())));
  EXPECT_FALSE(said.isEmpty());
  EXPECT_TRUE(said.contains("not-a-folder")) << said.toStdString();
  EXPECT_TRUE(window->isWindowModified());
  EXPECT_TRUE(window->document().File().empty()) << "the form keeps no file it could not write";
  EXPECT_EQ(Read(blocker), "a file where the form's folder should be");
}

TEST_F(Designer, RecentFilesListTheLastSavedOrOpenedFirstAndOpenThem) {
  // The list is kept in the settings and outlives a window, so names left by an earlier test would
  // spoil the exact comparison below.
  QSettings().remove("recentFiles");
  DragNewButton({16, 16}, {96, 40});
  Saved("first.json");
  DragNewButton({16, 48}, {96, 72});
  Saved("second.json");
  // After the two saves second.json is first in the list. Opening first.json moves it to the front
  // without listing it twice.
  ASSERT_TRUE(window->OpenFile(QString::fromStdString((dir.path() / "first.json").string())));
  EXPECT_EQ(window->document().Buttons().size(), 1u);

  QMenu* recent = nullptr;
  for (QMenu* menu : window->findChildren<QMenu*>())
    if (menu->title() == "Open &Recent") recent = menu;
  ASSERT_NE(recent, nullptr);
  std::vector<std::string> names;
  for (QAction* a : recent->actions()) names.push_back(a->text().toStdString());
  EXPECT_EQ(names, (std::vector<std::string>{"first.json", "second.json"}));
  // Entry 1 is second.json. Its two buttons, against one in first.json, show that the file was
  // really loaded.
  recent->actions().at(1)->trigger();
  EXPECT_EQ(window->document().File(), dir.path() / "second.json");
  EXPECT_EQ(window->document().Buttons().size(), 2u);
}

}  // namespace
}  // namespace larkspur::designer
