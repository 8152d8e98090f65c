// Run mode: the events pane (which events it shows, Clear), the keys that stop a run, and
// where the running form's window goes.
#include <QDockWidget>
#include <QMenu>
#include <QPlainTextEdit>

#include <larkspur/qt/button_widget.h>

#include "tests/designer/fixture.h"
#include "tools/designer/events_pane.h"
#include "tools/designer/run_window.h"

namespace larkspur::designer {
namespace {

class Run : public Designer {
 protected:
  qt::ButtonWidget* Start() {
    DragNewButton({16, 16}, {96, 40});
    window->StartRun();
    EXPECT_TRUE(window->Running());
    if (!window->Running()) return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window->RunningForm()));
    return window->RunningForm()->findChild<qt::ButtonWidget*>("Command1");
  }
  QString Events() { return window->eventsPane()->text()->toPlainText(); }
};

TEST_F(Run, TheEventsPaneLeavesHoverOutAtFirstShowsItOnAskingAndClears) {
  // A quarter of the window's height, room for a dozen lines.
  EXPECT_GE(window->findChild<QDockWidget*>("eventsDock")->height(), window->height() / 4 - 8);
  qt::ButtonWidget* live = Start();
  ASSERT_NE(live, nullptr);
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), live->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(live, &move);
  QTest::mouseClick(live, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::qWait(60);  // hover polls of 10 ms: MouseOver, hidden
  EXPECT_TRUE(Events().contains("Command1  Click")) << Events().toStdString();
  EXPECT_FALSE(Events().contains("MouseMove")) << Events().toStdString();
  EXPECT_FALSE(Events().contains("MouseOver")) << Events().toStdString();

  // Asked for, the events kept all along show, in their places.
  EventsPane* pane = window->eventsPane();
  for (QAction* a : pane->choice()->menu()->actions())
    if (a->text() == "MouseMove") a->trigger();
  EXPECT_TRUE(pane->Shows("MouseMove"));
  const QString shown = Events();
  ASSERT_TRUE(shown.contains("Command1  MouseMove  Button=0 Shift=0 X=5 Y=5")) << shown.toStdString();
  EXPECT_LT(shown.indexOf("MouseMove"), shown.indexOf("Click"));
  EXPECT_FALSE(shown.contains("MouseOver"));

  QTest::mouseClick(pane->findChild<QToolButton*>("clearEvents"), Qt::LeftButton);
  EXPECT_EQ(Events(), "");
  window->StopRun();
}

// Shift+F5 in the running form stops the run as it does in the designer, and the form never
// hears of it as a key.
TEST_F(Run, ShiftF5InTheRunningFormStopsItAndIsNoKeyOfTheForm) {
  qt::ButtonWidget* live = Start();
  ASSERT_NE(live, nullptr);
  live->setFocus();
  QTest::keyClick(live, Qt::Key_A);
  ASSERT_TRUE(Events().contains("KeyDown  KeyCode=65")) << Events().toStdString();
  QTest::keyClick(live, Qt::Key_F5, Qt::ShiftModifier);
  Drain();
  EXPECT_FALSE(window->Running());
  EXPECT_FALSE(Events().contains("KeyCode=116")) << Events().toStdString();
}

TEST(RunWindowPlace, BesideTheDesignerWhereThereIsRoomElseInTheScreensCorner) {
  const QRect screen(0, 0, 1920, 1080);
  const QSize size(300, 200);
  struct Case {
    QRect designer;
    QPoint at;
  };
  for (const Case& c : {Case{{0, 0, 1000, 700}, {1008, 0}},        // to its right
                        Case{{900, 100, 1000, 700}, {592, 100}},   // to its left
                        Case{{0, 0, 1900, 700}, {0, 708}},         // below
                        Case{{0, 300, 1900, 700}, {0, 92}},        // above
                        Case{{0, 0, 1920, 1080}, {1620, 0}}}) {    // in the corner
    SCOPED_TRACE(::testing::Message() << c.at.x() << "," << c.at.y());
    const QPoint at = RunWindow::Beside(c.designer, size, screen);
    EXPECT_EQ(at, c.at);
    EXPECT_TRUE(screen.contains(QRect(at, size)));
  }
}

}  // namespace
}  // namespace larkspur::designer
