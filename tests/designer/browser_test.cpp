// The property browser as a form author uses it: one click opens a value's editor, Enter
// commits and Escape cancels, every row has help, defaults are plain and changes bold with a
// reset, the filter, colours that draw otherwise, pictures by file name and the two kinds of
// "no picture", a Picture that shows in every state, and fonts.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QTabWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <larkspur/dispatch.h>

#include "tests/designer/fixture.h"
#include "tools/designer/font_chooser.h"
#include "tools/designer/picture_chooser.h"
#include "tools/designer/property_pages.h"
#include "tools/designer/values.h"

namespace larkspur::designer {
namespace {

// Drives the designer's property browser with clicks, keys and dialogs, then compares what the
// browser shows with the button, the form, the undo stack and the saved JSON. Most tests start
// with DragNewButton, after which the browser lists the new button's rows; canvas->Select({})
// switches it to the form's own rows. Row positions and names come from the tree widget itself, so
// the helpers here click where a user would. Tests that count undo steps take the count just
// before the action under test, so that setup does not enter into it. Drain() comes between an
// action and the checks that depend on it.
class Browser : public Designer {
 protected:
  // Compares the name column exactly, including case, and gives null when no such row is listed. A
  // row hidden by the filter is still found, which the filter test relies on when it asks
  // Item("Caption") whether it is hidden.
  QTreeWidgetItem* Item(const QString& row) {
    for (int i = 0; i < browser->tree()->topLevelItemCount(); ++i)
      if (browser->tree()->topLevelItem(i)->text(0) == row) return browser->tree()->topLevelItem(i);
    return nullptr;
  }
  // A click on a row where a user clicks: on its name, or on its value.
  void ClickRow(const QString& row, int column) {
    QTreeWidgetItem* item = Item(row);
    // A fatal assertion in a helper returns from the helper alone and the calling test runs on, so
    // callers still have to check that an editor opened.
    ASSERT_NE(item, nullptr) << row.toStdString();
    // The rectangle below is in viewport coordinates. A row scrolled out of view would lie outside
    // the viewport and the click would miss it, so scrolling has to come first.
    browser->tree()->scrollToItem(item);
    const QRect cell = browser->tree()->visualItemRect(item);
    // Column 0 means the name; any other number means the value. The point lies 10 pixels inside
    // the column: a value column starting at x = 120 is clicked at x = 130.
    const int x = column == 0 ? cell.left() + 10 : browser->tree()->columnViewportPosition(1) + 10;
    QTest::mouseClick(browser->tree()->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
  }
};

// ---- One click, Enter, Escape ---------------------------------------------------------------------
TEST_F(Browser, OneClickOpensTheEditorAndEveryRowKeepsItsPlace) {
  DragNewButton({16, 16}, {96, 40});
  for (const char* row : {"BorderWidth", "Appearance", "BackColor", "Font"}) {
    SCOPED_TRACE(row);
    // Scrolled before the positions are recorded, so that the scrolling inside ClickRow has
    // nothing left to move. Otherwise a plain scroll would look like rows that lost their place.
    browser->tree()->scrollToItem(Item(row));
    std::vector<QRect> before;
    for (int i = 0; i < browser->tree()->topLevelItemCount(); ++i)
      before.push_back(browser->tree()->visualItemRect(browser->tree()->topLevelItem(i)));
    ClickRow(row, 0);
    ValueEditor* editor = browser->CurrentEditor();
    ASSERT_NE(editor, nullptr) << "one click on the name opens the value's editor";
    // Equal only if the editor lies wholly inside its row. An editor of 180 x 24 over a row 20
    // high would be cut to 180 x 20 by the intersection and differ from its own geometry.
    EXPECT_EQ(editor->geometry(), browser->tree()->visualItemRect(Item(row)).intersected(editor->geometry()));
    // Opening the editor must not push or resize rows, so every rectangle is compared with the one
    // taken before the click.
    for (int i = 0; i < browser->tree()->topLevelItemCount(); ++i)
      EXPECT_EQ(browser->tree()->visualItemRect(browser->tree()->topLevelItem(i)), before[size_t(i)])
          << browser->tree()->topLevelItem(i)->text(0).toStdString();
  }
  ClickRow("Caption", 1);
  ASSERT_NE(browser->CurrentEditor(), nullptr);
  EXPECT_TRUE(browser->CurrentEditor()->field()->hasFocus()) << "the keys go to the value";
}

TEST_F(Browser, EnterCommitsAndEscapeCancels) {
  DragNewButton({16, 16}, {96, 40});
  // Taken after the drag, so creating the button does not count towards the steps below.
  const int steps = window->undoStack().count();
  auto* line = EditorOf<QLineEdit>("Caption");
  ASSERT_NE(line, nullptr);
  line->selectAll();
  QTest::keyClicks(line, "Not this");
  QTest::keyClick(line, Qt::Key_Escape);
  Drain();
  EXPECT_EQ(ButtonNamed("Command1").get_Caption(), u"Command1");
  // Cancelled typing must leave no undo step behind, not even one that changes nothing.
  EXPECT_EQ(window->undoStack().count(), steps);
  EXPECT_EQ(browser->CurrentEditor(), nullptr) << "Escape closes the editor";

  TypeInto("Caption", "This");
  EXPECT_EQ(ButtonNamed("Command1").get_Caption(), u"This");
  EXPECT_EQ(window->undoStack().count(), steps + 1);
  // Leaving a field commits it too, once.
  line = EditorOf<QLineEdit>("Caption");
  ASSERT_NE(line, nullptr);
  line->selectAll();
  QTest::keyClicks(line, "That");
  // Clicking another row takes the focus away from the caption without Enter, which is the other
  // way to commit.
  ClickRow("BorderWidth", 0);
  Drain();
  EXPECT_EQ(ButtonNamed("Command1").get_Caption(), u"That");
  // One step for "This" and one for "That". If leaving the field committed both on losing focus
  // and on closing the editor, a third could appear here.
  EXPECT_EQ(window->undoStack().count(), steps + 2);
}

// ---- Rows, help, defaults, the filter --------------------------------------------------------------
TEST_F(Browser, EveryRowHasHelpAndOnlyDesignTimeRowsAreListed) {
  DragNewButton({16, 16}, {96, 40});
  EXPECT_FALSE(browser->SelectRow("hwnd")) << "a running button's window handle";
  const auto everyRowHasHelp = [&] {
    for (int i = 0; i < browser->tree()->topLevelItemCount(); ++i) {
      const QString row = browser->tree()->topLevelItem(i)->text(0);
      ASSERT_TRUE(browser->SelectRow(row));
      const QString help = browser->HelpText();
      // Help that merely repeats the row's name fails: "Caption" has 7 characters, so its help
      // needs at least 38.
      EXPECT_GT(help.size(), row.size() + 30) << row.toStdString() << ": " << help.toStdString();
    }
  };
  everyRowHasHelp();
  canvas->Select({});
  // Makes sure the form's rows have replaced the button's before they are walked; otherwise the
  // second pass could check the same rows again.
  ASSERT_TRUE(browser->SelectRow("Default"));
  everyRowHasHelp();
  ASSERT_TRUE(browser->SelectRow("Font"));
  EXPECT_TRUE(browser->HelpText().contains("new button")) << browser->HelpText().toStdString();
}

TEST_F(Browser, ValuesThatASaveWritesAreBoldAndResetToTheirDefault) {
  DragNewButton({16, 16}, {96, 40});
  EXPECT_FALSE(browser->IsBold("BorderWidth"));
  EXPECT_FALSE(browser->IsBold("BackColor"));
  EXPECT_TRUE(browser->IsBold("Caption")) << "a new button's caption is its name, not \"\"";
  EXPECT_FALSE(browser->IsBold("Left")) << "the host's geometry has no default";
  // The reset button is a sibling of the field, so it is looked for by object name under the
  // field's parent. A value at its default has none.
  EXPECT_EQ(EditorOf<QLineEdit>("BorderWidth")->parentWidget()->findChild<QToolButton*>("reset"),
            nullptr);

  TypeInto("BorderWidth", "3");
  EXPECT_TRUE(browser->IsBold("BorderWidth"));
  EXPECT_TRUE(Item("BorderWidth")->font(0).bold());
  // Counted after the typing, so the one further step below belongs to the reset alone. A reset is
  // thus an ordinary change that can be undone.
  const int steps = window->undoStack().count();
  ValueEditor* editor = browser->OpenEditor("BorderWidth");
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(editor->reset(), nullptr);
  QTest::mouseClick(editor->reset(), Qt::LeftButton);
  Drain();
  EXPECT_EQ(ButtonNamed("Command1").get_BorderWidth(), 1);
  EXPECT_FALSE(browser->IsBold("BorderWidth"));
  EXPECT_EQ(window->undoStack().count(), steps + 1);

  // The form's own rows: its background, and its default button.
  canvas->Select({});
  EXPECT_FALSE(browser->IsBold("BackColor"));
  TypeInto("BackColor", "&H00E0E0E0&");
  EXPECT_TRUE(browser->IsBold("BackColor"));
  browser->Reset("BackColor");
  // The form's background returns to the system colour it started with, not to a plain RGB value.
  EXPECT_EQ(window->document().form().BackColor(), 0x8000000Fu);
  EXPECT_FALSE(browser->IsBold("Default"));
}

TEST_F(Browser, TheFilterNarrowsTheList) {
  DragNewButton({16, 16}, {96, 40});
  // Typed in lower case on purpose: the rows that remain are spelled "Border", so matching has to
  // ignore case.
  QTest::keyClicks(browser->filter(), "border");
  int shown = 0;
  for (int i = 0; i < browser->tree()->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = browser->tree()->topLevelItem(i);
    if (item->isHidden()) continue;
    ++shown;
    EXPECT_TRUE(item->text(0).contains("Border")) << item->text(0).toStdString();
  }
  // The loop checks just the rows that are shown and would pass with none. Six are expected at
  // least: BorderColor, its Dark, Medium and Light variants, BorderDrawEvent and BorderWidth.
  EXPECT_GE(shown, 6);
  // It stays while the selection changes.
  canvas->Select({});
  // Going to the form and back changes the listed rows, and the filter text has to be applied to
  // the new ones as well.
  canvas->Select({"Command1"});
  EXPECT_TRUE(Item("Caption")->isHidden());
  browser->filter()->clear();
  EXPECT_FALSE(Item("Caption")->isHidden());
}

TEST_F(Browser, AColourThatDrawsOtherwiseThanItsSwatchSaysSo) {
  DragNewButton({16, 16}, {96, 40});
  ASSERT_EQ(browser->ValueText("ForeColor").toStdString(), "&H80000014&");
  const QString note = Item("ForeColor")->toolTip(1);
  // The stored value is a system colour, but drawing takes its low bytes as a plain colour. Red is
  // the lowest byte, so &H80000014& gives red 0x14 = 20, with green and blue 0.
  EXPECT_TRUE(note.contains("red 20, green 0, blue 0")) << note.toStdString();
  ASSERT_TRUE(browser->SelectRow("ForeColor"));
  EXPECT_TRUE(browser->HelpText().contains("red 20, green 0, blue 0"));
  EXPECT_EQ(Item("BackColor")->toolTip(1), "") << "the back colour is looked up";
  // Without the high bit the value is already a plain colour, here red 255, so swatch and drawing
  // agree and the note has to go.
  TypeInto("ForeColor", "&H000000FF&");
  EXPECT_EQ(Item("ForeColor")->toolTip(1), "") << "a plain colour draws as its swatch";
}

// The Color page shows each colour as a colour, beside its property and in the value.
TEST_F(Browser, TheColorPageShowsColoursAsColours) {
  DragNewButton({16, 16}, {96, 40});
  PropertyPages pages(window.get(), &window->document(), window.get(), {"Command1"});
  QListWidget* list = nullptr;
  QLabel* value = nullptr;
  // The page is found by its tab title. If no tab has that title, both pointers stay null and the
  // assertions after the loop stop the test.
  for (int i = 0; i < pages.tabs()->count(); ++i)
    if (pages.tabs()->tabText(i) == "Color") {
      list = pages.tabs()->widget(i)->findChild<QListWidget*>();
      value = pages.tabs()->widget(i)->findChild<QLabel*>();
    }
  ASSERT_NE(list, nullptr);
  ASSERT_NE(value, nullptr);
  for (int i = 0; i < list->count(); ++i) {
    SCOPED_TRACE(list->item(i)->text().toStdString());
    Variant v;
    ASSERT_EQ(dispatch::GetProperty(ButtonNamed("Command1"), list->item(i)->text().toStdString(), &v), S_OK);
    const QImage swatch = list->item(i)->icon().pixmap(16, 16).toImage();
    ASSERT_FALSE(swatch.isNull());
    // Dispatch hands colours over as signed 32-bit integers, so &H80000014& arrives as -2147483628
    // and is cast back before use. The sample is taken at the centre of the 16 x 16 icon, clear of
    // any outline.
    EXPECT_EQ(swatch.pixelColor(8, 8).rgb(), ShownColor(uint32_t(std::get<int32_t>(v))).rgb());
  }
  const auto fore = list->findItems("ForeColor", Qt::MatchExactly);
  ASSERT_EQ(fore.size(), 1);
  list->setCurrentItem(fore.front());
  EXPECT_TRUE(value->text().contains("draws as red 20, green 0, blue 0")) << value->text().toStdString();
}

// ---- Pictures --------------------------------------------------------------------------------------
TEST_F(Browser, APictureShowsInEveryStateOnceSetOnANewButton) {
  const auto file = dir.path() / "pictured.json";
  WritePicture(dir.path() / "mark.png", {12, 10});
  DragNewButton({16, 16}, {96, 40});
  // Saving first gives the form a folder. The picture lies in that same folder, so no answer about
  // copying or embedding is passed to ChooseFile below.
  ASSERT_TRUE(window->SaveAs(QString::fromStdString(file.string())));
  EXPECT_EQ(browser->ValueText("Picture").toStdString(), "(Empty)");
  EXPECT_EQ(browser->ValueText("PictureOver").toStdString(), "(no picture in this state)");
  const int steps = window->undoStack().count();
  ChooseFile(dir.path() / "mark.png", {}, [&] {
    QAction* choose = PictureAction("Picture", "Choose a File...");
    ASSERT_NE(choose, nullptr);
    choose->trigger();
  });
  EXPECT_EQ(browser->ValueText("Picture").toStdString(), "mark.png") << "its file's name";
  for (const char* state : {"PictureOver", "PictureDown", "PictureFocus", "PictureDisabled"})
    EXPECT_EQ(browser->ValueText(state).toStdString(), "(use Picture)") << state;
  EXPECT_TRUE(browser->NoticeText().contains("every state")) << browser->NoticeText().toStdString();
  // The picture and the four states that switched to "(use Picture)" form a single step, which is
  // why the one Undo further down brings back both "(Empty)" and "(no picture in this state)".
  EXPECT_EQ(window->undoStack().count(), steps + 1);

  // Saved, hovered and pressed, the picture is there.
  const json saved = Saved("pictured.json");
  EXPECT_EQ(saved["controls"][0]["properties"]["Picture"], "mark.png");
  // A state that uses Picture is at its default, so the save leaves it out.
  EXPECT_FALSE(saved["controls"][0]["properties"].contains("PictureOver"));

  Shortcut(QKeySequence::Undo);
  EXPECT_EQ(browser->ValueText("PictureOver").toStdString(), "(no picture in this state)");
  EXPECT_EQ(browser->ValueText("Picture").toStdString(), "(Empty)");

  // A state picture set on purpose is left as it is.
  WritePicture(dir.path() / "over.png", {8, 8});
  ChooseFile(dir.path() / "over.png", {}, [&] { PictureAction("PictureOver", "Choose a File...")->trigger(); });
  ChooseFile(dir.path() / "mark.png", {}, [&] { PictureAction("Picture", "Choose a File...")->trigger(); });
  EXPECT_EQ(browser->ValueText("PictureOver").toStdString(), "over.png");
  // One state picture set by hand is enough to stop the automatic switch for the others too:
  // PictureDown keeps its value, and no notice claims otherwise.
  EXPECT_EQ(browser->ValueText("PictureDown").toStdString(), "(no picture in this state)");
  EXPECT_EQ(browser->NoticeText(), "");
}

TEST_F(Browser, TheTwoKindsOfNoPictureAreNamedInPlainWords) {
  DragNewButton({16, 16}, {96, 40});
  ASSERT_NE(PictureAction("PictureDown", "(use Picture)"), nullptr);
  ASSERT_NE(PictureAction("PictureDown", "(no picture in this state)"), nullptr);
  ASSERT_TRUE(browser->SelectRow("PictureDown"));
  EXPECT_TRUE(browser->HelpText().contains("(use Picture)"));
  EXPECT_TRUE(browser->HelpText().contains("(no picture in this state)"));
  // A new button starts with "(no picture in this state)" here, so this choice is a real change.
  PictureAction("PictureDown", "(use Picture)")->trigger();
  Drain();
  EXPECT_EQ(browser->ValueText("PictureDown").toStdString(), "(use Picture)");
  // Looks behind the wording: read through dispatch, "(use Picture)" is a property that holds no
  // object.
  EXPECT_TRUE(IsNoObject([&] {
    Variant v;
    dispatch::GetProperty(ButtonNamed("Command1"), "PictureDown", &v);
    return v;
  }()));
  ASSERT_NE(PictureAction("Picture", "(None)"), nullptr);
}

// A picture from outside the form's folder, through the file chooser: copied in by the save
// (under a free name when the folder has another file of that name) or embedded; either way the
// form loads. A copy that is taken back before the save leaves no file behind.
TEST_F(Browser, APictureFromOutsideTheFormsFolderIsCopiedInOrEmbedded) {
  const auto folder = dir.path() / "form";
  const auto elsewhere = dir.path() / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  WritePicture(elsewhere / "mark.png", {12, 10});
  // savedPicture is what the saved file should hold: a file name for a copy, or null for embedded
  // data. In the undone case the property must be missing altogether.
  struct Case {
    const char* answer;
    bool nameTaken;  // the form's folder already has a different mark.png
    bool undone;     // the picture is taken back before the save
    json savedPicture;
  };
  for (const Case& c : {Case{"Copy into the folder", false, false, "mark.png"},
                        Case{"Copy into the folder", true, false, "mark-2.png"},
                        Case{"Copy into the folder", false, true, ""},
                        Case{"Embed", false, false, nullptr}}) {
    SCOPED_TRACE(std::string(c.answer) + (c.nameTaken ? ", name taken" : "") +
                 (c.undone ? ", undone" : ""));
    // Each case starts with an empty folder, since the list of files in it is compared as a whole
    // at the end.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (c.nameTaken) WritePicture(folder / "mark.png", {4, 4});
    // Opening the example again replaces the form left by the case before. SaveAs then moves it
    // into the test's folder, so the later Save does not write to the example.
    ASSERT_TRUE(window->OpenFile(LARKSPUR_SOURCE_DIR "/examples/dialog.json"));
    const auto file = folder / "pictured.json";
    ASSERT_TRUE(window->SaveAs(QString::fromStdString(file.string())));
    canvas->Select({"OK"});
    bool previewed = false;
    ChooseFile(elsewhere / "mark.png", c.answer,
               [&] { PictureAction("Picture", "Choose a File...")->trigger(); }, &previewed);
    EXPECT_TRUE(previewed) << "the chooser shows the picture under the cursor";
    // Before the save a copied picture still goes by its own name, even where that name is taken;
    // mark-2.png appears only in the saved file.
    ASSERT_EQ(browser->ValueText("Picture").toStdString(),
              c.savedPicture.is_null() ? "(embedded bitmap, 12 x 10)" : "mark.png");
    if (c.undone) Shortcut(QKeySequence::Undo);

    ASSERT_TRUE(window->Save());
    const json saved = json::parse(Read(file));
    const json& properties = saved["controls"][0]["properties"];
    // A missing property yields null here instead of an error, so the undone case can be checked
    // below.
    const json picture = properties.value("Picture", json());
    if (c.savedPicture.is_null()) {
      EXPECT_TRUE(picture.is_object() && picture.contains("base64")) << picture.dump();
    } else if (c.undone) {
      EXPECT_FALSE(properties.contains("Picture")) << picture.dump();
    } else {
      EXPECT_EQ(picture, c.savedPicture);
    }
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      files.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so both lists are sorted. With the name taken they
    // read mark-2.png, mark.png, pictured.json, as '-' sorts before '.'.
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected{"pictured.json"};
    if (c.nameTaken) expected.insert(expected.begin(), "mark.png");
    if (c.savedPicture.is_string() && c.savedPicture != "") expected.push_back(c.savedPicture);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
    if (c.nameTaken) {  // the file that was there is untouched
      EXPECT_EQ(QImage(QString::fromStdString((folder / "mark.png").string())).size(), QSize(4, 4));
    }
    if (c.undone) continue;
    // Loaded from disk into a separate document, so nothing held by the open window can help the
    // picture along.
    Document loaded(file);
    ASSERT_NE(loaded.Find("OK"), nullptr);
    const PictureRef shown = loaded.Find("OK")->As<Button>().get_Picture();
    ASSERT_NE(shown, nullptr);
    // The chosen picture is 12 pixels wide and the one already in the folder is 4, so a reference
    // to the wrong file would show.
    EXPECT_EQ(shown->PixelWidth(), 12);
  }
}

// ---- Fonts -----------------------------------------------------------------------------------------
TEST_F(Browser, TheFontChooserOpensOnTheFontAsItIsNamed) {
  FontChooser chooser(window.get(), Font());
  EXPECT_EQ(chooser.face()->currentText().toStdString(), "MS Sans Serif");
  EXPECT_EQ(chooser.size()->currentText().toStdString(), "8.25");
  ASSERT_TRUE(chooser.Chosen().has_value());
  // Accepting the chooser untouched must give back the same font, with no rounding of 8.25.
  EXPECT_EQ(*chooser.Chosen(), Font());
  chooser.size()->setCurrentText("big");
  EXPECT_FALSE(chooser.Chosen().has_value());
  // With an unusable size the preview label carries text in place of the sample. A QLabel holds
  // either text or a pixmap, so the pixmap check below also proves that the text is gone.
  EXPECT_FALSE(chooser.preview()->text().isEmpty());
  chooser.size()->setCurrentText("10.5");
  ASSERT_TRUE(chooser.Chosen().has_value());
  EXPECT_EQ(chooser.Chosen()->Size, 10.5);
  EXPECT_FALSE(chooser.preview()->pixmap().isNull());
}

// Fonts come from the font chooser, for the form (nothing selected) as for a button. The form's
// font changes the buttons that have its old one when the author says so, in the same step.
TEST_F(Browser, TheFormsFontIsOfferedToTheButtonsThatHaveTheOldOne) {
  DragNewButton({16, 16}, {96, 40});
  DragNewButton({16, 48}, {96, 72});
  // Leave answer empty when no question should follow; asked may be null only then, because it is
  // written just in the inner handler.
  const auto choose = [&](double size, const QString& answer, QString* asked) {
    WhenDialogShows([=, this](QWidget* modal) {
      auto* chooser = qobject_cast<FontChooser*>(modal);
      ASSERT_NE(chooser, nullptr);
      chooser->size()->setCurrentText(QString::number(size));
      if (!answer.isEmpty())
        WhenDialogShows([=](QWidget* box) {
          *asked = qobject_cast<QMessageBox*>(box)->text();
          for (QAbstractButton* b : qobject_cast<QMessageBox*>(box)->buttons())
            if (b->text() == answer) b->click();
        });
      // Accepting brings up the question, so the handler that answers it must already be waiting
      // by now.
      chooser->accept();
    });
    auto* more = EditorOf<QToolButton>("Font");
    ASSERT_NE(more, nullptr);
    QTest::mouseClick(more, Qt::LeftButton);
    Drain();
  };
  // Command2 gets a font of its own first.
  canvas->Select({"Command2"});
  choose(11, {}, nullptr);
  EXPECT_EQ(ButtonNamed("Command2").get_Font()->Size, 11);

  canvas->Select({});
  QString asked;
  const int steps = window->undoStack().count();
  choose(14, "Give Them the New Font", &asked);
  // Command1 alone still has the form's old 8.25 font; Command2 was given 11 above.
  EXPECT_TRUE(asked.contains("1 button")) << asked.toStdString();
  EXPECT_EQ(window->document().form().Font()->Size, 14);
  EXPECT_EQ(ButtonNamed("Command1").get_Font()->Size, 14);
  EXPECT_EQ(ButtonNamed("Command2").get_Font()->Size, 11) << "a font of its own stays";
  // The form's font and Command1's change together in one step, so a single Undo returns both to
  // 8.25.
  EXPECT_EQ(window->undoStack().count(), steps + 1);
  Shortcut(QKeySequence::Undo);
  EXPECT_EQ(ButtonNamed("Command1").get_Font()->Size, 8.25);
  EXPECT_EQ(window->document().form().Font()->Size, 8.25);

  canvas->Select({});
  choose(16, "Only the Form", &asked);
  EXPECT_EQ(window->document().form().Font()->Size, 16);
  EXPECT_EQ(ButtonNamed("Command1").get_Font()->Size, 8.25);
  // Later, the command gives it to the selected buttons.
  canvas->Select({"Command2"});
  // Acts on the selection: Command2 goes from 11 to the form's 16, while Command1 keeps its font.
  // The & is Qt's mnemonic marker and part of the action's text.
  Trigger("Apply Form &Font");
  EXPECT_EQ(ButtonNamed("Command2").get_Font()->Size, 16);
  EXPECT_EQ(ButtonNamed("Command1").get_Font()->Size, 8.25);

  // A font equal to the form's is the ambient one, which a save leaves out.
  const json saved = Saved("fonts.json");
  EXPECT_EQ(saved["form"]["font"]["size"], 16) << saved.dump();
  // Command1 stayed at 8.25 while the form went to 16, so its font now differs from the form's and
  // has to be written out.
  EXPECT_EQ(saved["controls"][0]["properties"]["Font"]["size"], 8.25) << saved.dump();
  EXPECT_FALSE(saved["controls"][1]["properties"].contains("Font")) << saved.dump();
}

// ---- The form's size -------------------------------------------------------------------------------
TEST_F(Browser, TheFormIsNeverMadeSmallerThanItsButtonsReach) {
  // The two buttons set different limits: Command1 reaches furthest right, to x = 200, and
  // Command2 furthest down, to y = 184. Each refusal can therefore be traced to the button it
  // names.
  DragNewButton({16, 16}, {200, 40});
  DragNewButton({16, 160}, {96, 184});
  canvas->Select({});
  TypeInto("Width", "150");
  EXPECT_TRUE(browser->ErrorText().contains("Command1 reaches that far")) << browser->ErrorText().toStdString();
  // A refused value leaves the form at its earlier width instead of being moved to the nearest one
  // allowed.
  EXPECT_EQ(window->document().form().Width(), 320);
  TypeInto("Height", "100");
  EXPECT_TRUE(browser->ErrorText().contains("Command2")) << browser->ErrorText().toStdString();
  // Exactly 200 is accepted, since a button may touch the form's edge, and the accepted value
  // clears the earlier error.
  TypeInto("Width", "200");
  EXPECT_EQ(browser->ErrorText(), "");
  EXPECT_EQ(window->document().form().Width(), 200);
}

}  // namespace
}  // namespace larkspur::designer
