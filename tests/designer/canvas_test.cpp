// The canvas as a form author uses it: the caption typed in place, the place and size in the
// status bar while dragging, snap lines, centring and distributing, Tab through the tab order,
// context menus, tab-order badges, and a form that does not shrink past its buttons.
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include "tests/designer/fixture.h"

namespace larkspur::designer {
namespace {

class CanvasTest : public Designer {
 protected:
  void Press(QPoint at) { QTest::mousePress(canvas, Qt::LeftButton, {}, at); }
  void MoveTo(QPoint at) {
    // QTest's move sends no buttons; a drag is a move with the left button held.
    QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
  }
  void Release(QPoint at) { QTest::mouseRelease(canvas, Qt::LeftButton, {}, at); }
  QPoint Centre(const std::string& name) {
    const Rect r = BoundsOf(name);
    return {r.left + r.width / 2, r.top + r.height / 2};
  }
  QString Status() {
    for (QLabel* label : window->statusBar()->findChildren<QLabel*>())
      if (!label->text().isEmpty()) return label->text();
    return {};
  }
  std::vector<std::string> Texts(QMenu* menu) {
    std::vector<std::string> texts;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) texts.push_back(a->text().toStdString());
    return texts;
  }
};

TEST_F(CanvasTest, TypingOnASelectedButtonEditsItsCaptionWhereItIs) {
  DragNewButton({16, 16}, {96, 40});
  canvas->setFocus();
  const int steps = window->undoStack().count();
  QTest::keyClicks(canvas, "Hi there");
  QLineEdit* editor = canvas->CaptionEditor();
  ASSERT_TRUE(editor->isVisible()) << "the caption is edited on the canvas";
  EXPECT_TRUE(QRect(editor->geometry()).contains(QRect(16, 16, 80, 24)));
  EXPECT_EQ(editor->text().toStdString(), "Hi there");
  EXPECT_EQ(ButtonNamed("Command1").get_Caption(), u"Command1") << "nothing set before Enter";
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(ButtonNamed("Command1").get_Caption(), u"Hi there");
  EXPECT_EQ(window->undoStack().count(), steps + 1);
  EXPECT_EQ(browser->ValueText("Caption").toStdString(), "Hi there");
  EXPECT_TRUE(canvas->hasFocus()) << "the keys are the canvas's again";

  // Escape leaves the caption as it was; F2 starts from the caption as it is.
  QTest::keyClicks(canvas, "Gone");
  QTest::keyClick(canvas->CaptionEditor(), Qt::Key_Escape);
  EXPECT_EQ(ButtonNamed("Command1").get_Caption(), u"Hi there");
  QTest::keyClick(canvas, Qt::Key_F2);
  ASSERT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->selectedText().toStdString(), "Hi there");
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClicks(editor, "!");
  QTest::keyClick(editor, Qt::Key_Enter);
  EXPECT_EQ(ButtonNamed("Command1").get_Caption(), u"Hi there!");
  // A double click opens it too.
  QTest::mouseDClick(canvas, Qt::LeftButton, {}, Centre("Command1"));
  EXPECT_TRUE(editor->isVisible());
}

TEST_F(CanvasTest, TheStatusBarShowsWhereWhatIsDraggedIsAndItsSize) {
  DragNewButton({16, 16}, {96, 40});
  Press(Centre("Command1"));
  MoveTo(Centre("Command1") + QPoint(17, 9));
  EXPECT_EQ(Status().toStdString(), "Command1: 32, 24, 80 x 24");
  Release(Centre("Command1"));
  // The bottom-right handle.
  const Rect r = BoundsOf("Command1");
  Press({r.right(), r.bottom()});
  MoveTo({r.right() + 16, r.bottom() + 8});
  EXPECT_EQ(Status().toStdString(), "Command1: 32, 24, 96 x 32");
  Release({r.right() + 16, r.bottom() + 8});
  // The form's own handle.
  Press({320, 240});
  MoveTo({304, 232});
  EXPECT_EQ(Status().toStdString(), "Form: 304 x 232");
  Release({304, 232});
}

TEST_F(CanvasTest, SnapLinesCatchTheOtherButtonsEdgesAndCentresAndTheFormsMargins) {
  DragNewButton({40, 40}, {120, 64});    // Command1: (40, 40) 80 x 24
  DragNewButton({160, 120}, {200, 144});  // Command2: (160, 120) 40 x 24
  canvas->SetGrid(8, false, true);
  struct Case {
    QPoint by;        // how far the pointer drags Command2
    QPoint lands;     // where its top-left lands
    Guide guide;      // one of the lines it shows
  };
  for (const Case& c : {Case{{-117, 0}, {40, 120}, {Qt::Vertical, 40}},      // left on left
                        Case{{-98, 0}, {60, 120}, {Qt::Vertical, 80}},       // centres
                        Case{{-150, 0}, {8, 120}, {Qt::Vertical, 8}},        // the form's margin
                        Case{{0, -78}, {160, 40}, {Qt::Horizontal, 40}}}) {  // top on top
    SCOPED_TRACE(::testing::Message() << c.lands.x() << "," << c.lands.y());
    canvas->Select({"Command2"});
    const QPoint from = Centre("Command2");
    Press(from);
    MoveTo(from + c.by);
    const Rect r = BoundsOf("Command2");
    if (c.guide.at == 80) {
      EXPECT_EQ(r.left + r.width / 2, 80);
    } else {
      EXPECT_EQ(QPoint(r.left, r.top), c.lands);
    }
    const auto& guides = canvas->Guides();
    EXPECT_NE(std::find(guides.begin(), guides.end(), c.guide), guides.end());
    Release(from + c.by);
    EXPECT_TRUE(canvas->Guides().empty()) << "the lines go with the drag";
    Shortcut(QKeySequence::Undo);
  }
  // Far from every line, the button goes where the pointer takes it.
  canvas->Select({"Command2"});
  Press(Centre("Command2"));
  MoveTo(Centre("Command2") + QPoint(-31, -33));
  EXPECT_EQ(BoundsOf("Command2"), (Rect{129, 87, 40, 24}));
  EXPECT_TRUE(canvas->Guides().empty());
  Release(Centre("Command2"));
}

TEST_F(CanvasTest, CenteringInTheFormAndDistributingKeepTheSelectionTogether) {
  DragNewButton({16, 16}, {96, 40});     // 80 wide
  DragNewButton({104, 16}, {144, 40});   // 40 wide
  DragNewButton({200, 16}, {296, 40});   // 96 wide
  canvas->SelectAll();
  Trigger("&Horizontally");  // Center in Form
  // The three span 16 to 296: 280 wide, so they start at (320 - 280) / 2.
  EXPECT_EQ(BoundsOf("Command1").left, 20);
  EXPECT_EQ(BoundsOf("Command3").right(), 300);
  Shortcut(QKeySequence::Undo);
  for (QAction* a : window->findChildren<QAction*>())
    if (a->text() == "&Horizontally" && a->parent() && qobject_cast<QMenu*>(a->parent()) &&
        qobject_cast<QMenu*>(a->parent())->title() == "&Distribute")
      a->trigger();
  // 280 less 216 of buttons leaves 64: two gaps of 32.
  EXPECT_EQ(BoundsOf("Command1").left, 16);
  EXPECT_EQ(BoundsOf("Command2").left, 16 + 80 + 32);
  EXPECT_EQ(BoundsOf("Command3").left, 200);
}

TEST_F(CanvasTest, TabAndShiftTabSelectTheNextAndPreviousButtonInTabOrder) {
  DragNewButton({16, 16}, {96, 40});
  DragNewButton({16, 48}, {96, 72});
  DragNewButton({16, 80}, {96, 104});
  window->Change("Tab order", [&] {
    window->document().form().SetTabIndex(*window->document().Find("Command3"), 0);
  });
  canvas->Select({});
  canvas->setFocus();
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(canvas, Qt::Key_Tab);
    seen.push_back(canvas->Selection().front());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Command3", "Command1", "Command2", "Command3"}));
  QTest::keyClick(canvas, Qt::Key_Backtab);
  EXPECT_EQ(canvas->Selection().front(), "Command2");
  EXPECT_TRUE(canvas->hasFocus()) << "Tab stays on the canvas";
}

TEST_F(CanvasTest, ContextMenusOfferWhatButtonsAndTheFormCanDo) {
  DragNewButton({16, 16}, {96, 40});
  DragNewButton({16, 48}, {96, 72});
  canvas->Select({"Command1"});
  // A right click on another button selects it and shows the buttons' menu.
  QString shownFor;
  std::vector<std::string> shown;
  auto* poll = new QTimer(window.get());
  QObject::connect(poll, &QTimer::timeout, [&, poll] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      shown = Texts(menu);
      menu->close();
      poll->stop();
    }
  });
  poll->start(5);
  QContextMenuEvent event(QContextMenuEvent::Mouse, Centre("Command2"), canvas->mapToGlobal(Centre("Command2")));
  QApplication::sendEvent(canvas, &event);
  EXPECT_EQ(canvas->Selection(), (std::vector<std::string>{"Command2"}));
  EXPECT_EQ(shown, (std::vector<std::string>{"Cu&t", "&Copy", "&Paste", "&Delete", "Bring to &Front",
                                             "Send to &Back", "&Align", "&Tab Order",
                                             "Propert&ies Window", "P&roperty Pages..."}));
  canvas->Select({});
  std::unique_ptr<QMenu> form(window->ContextMenu());
  EXPECT_EQ(Texts(form.get()), (std::vector<std::string>{"&Paste", "Select &All", "&Tab Order",
                                                         "Grid &Settings...", "Propert&ies Window"}));
}

TEST_F(CanvasTest, TabOrderBadgesCountFromOneBesideTheButtons) {
  DragNewButton({16, 24}, {96, 48});
  DragNewButton({16, 0}, {96, 16});   // no room above: its badge goes to its left... or inside
  DragNewButton({120, 24}, {200, 48});
  Shortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  ASSERT_TRUE(canvas->TabOrderMode());
  const QImage shot = canvas->grab().toImage();
  const std::vector<headless::Site*> order = window->document().form().TabOrder();
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]->Name());
    const QRect badge = canvas->BadgeRect(*order[i], QString::number(i + 1));
    const Rect r = Document::Bounds(*order[i]);
    if (r.top >= badge.height() || r.left >= badge.width()) {
      EXPECT_FALSE(badge.intersects(QRect(r.left, r.top, r.width, r.height))) << "the caption stays in view";
    }
    EXPECT_EQ(shot.pixelColor(badge.topLeft() + QPoint(1, 1)), QColor(0, 0, 128));
  }
  // Clicked in order, they are numbered 1, 2, 3 and saved as places 0, 1, 2.
  for (const char* name : {"Command3", "Command1", "Command2"}) ClickOn(name);
  QTest::keyClick(canvas, Qt::Key_Escape);
  EXPECT_EQ(window->document().form().TabOrder().front()->Name(), "Command3");
}

TEST_F(CanvasTest, TheFormsHandleStopsWhereItsButtonsReach) {
  DragNewButton({16, 16}, {200, 40});
  DragNewButton({16, 120}, {96, 152});
  canvas->Select({});
  Press({320, 240});
  MoveTo({40, 40});
  EXPECT_EQ(window->document().form().Width(), 200);
  EXPECT_EQ(window->document().form().Height(), 152);
  Release({40, 40});
  EXPECT_EQ(window->document().form().Width(), 200) << "no button is hidden";
}

}  // namespace
}  // namespace larkspur::designer
