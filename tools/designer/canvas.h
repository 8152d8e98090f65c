// The form canvas: the form at its size, its buttons painted by the buttons themselves, a dot
// grid, selection handles, and every mouse and keyboard gesture of design mode (the buttons get
// no input: the canvas takes it all). While a drag goes on, snap lines show where the buttons
// line up with the others and with the form's margins, and the canvas reports the place and
// size of what moves.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "tools/designer/document.h"
#include "tools/designer/history.h"

class QLineEdit;

namespace larkspur::designer {

enum class Tool { Pointer, Button };

// Where edits become undoable steps (the main window).
class Editor {
 public:
  virtual ~Editor() = default;
  // Runs `change` as one undoable step named `label`; steps in a row with the same non-empty
  // `merge` key become one (repeated nudges of the same buttons).
  virtual void Change(const QString& label, const std::function<void()>& change,
                      const QString& merge = {}) = 0;
  // The document's text as the last step left it.
  virtual const FormText& Current() = 0;
  // Records a step from `before` to the document as it is now, for gestures that change the
  // document while they go on (a drag).
  virtual void Changed(const QString& label, const FormText& before) = 0;
};

// A snap line: a vertical one at x = `at` (or a horizontal one at y = `at`), across the form.
struct Guide {
  Qt::Orientation orientation;
  int at;
  friend bool operator==(const Guide&, const Guide&) = default;
};

class Canvas : public QWidget {
  Q_OBJECT

 public:
  // Snap lines catch an edge or a centre this close, in pixels; the form's margins lie this far
  // inside its edges.
  static constexpr int kSnapDistance = 4;
  static constexpr int kFormMargin = 8;

  explicit Canvas(QWidget* parent = nullptr);

  // The document and the editor belong to the window.
  void SetDocument(Document* document, Editor* editor);
  Document* document() const { return document_; }

  // ---- Selection -----------------------------------------------------------------------------
  // Names in the order they were selected; the first is the primary one (its handles are
  // filled, and alignment follows it).
  const std::vector<std::string>& Selection() const { return selection_; }
  void Select(std::vector<std::string> names);
  void SelectAll();
  std::vector<headless::Site*> SelectedSites() const;
  // The next (or previous) button in tab order after the primary one, as Tab and Shift+Tab do.
  void SelectNextInTabOrder(bool backward);

  // ---- Tools and grid ------------------------------------------------------------------------
  void SetTool(Tool tool) { tool_ = tool; }
  Tool CurrentTool() const { return tool_; }
  void SetGrid(int pixels, bool snap, bool visible);
  int GridSize() const { return grid_; }
  bool Snap() const { return snap_; }
  bool GridVisible() const { return gridVisible_; }
  // Places a new button of the default size at the next free spot (the tool's double click).
  void PlaceDefaultButton();
  // The snap lines of the drag going on (none when there is none).
  const std::vector<Guide>& Guides() const { return guides_; }

  // ---- The caption, edited in place ----------------------------------------------------------
  // Opens an editor over the selected button with `text` typed into it, or with its caption
  // selected when `text` is empty. Enter or leaving it sets the caption, Escape cancels.
  void EditCaption(const QString& text = {});
  QLineEdit* CaptionEditor() const { return captionEditor_; }

  // ---- Tab order view ------------------------------------------------------------------------
  // While on, every button shows its place in the tab order counted from 1, beside it, and
  // clicking buttons one after the other gives them places 1, 2, 3, ...
  void SetTabOrderMode(bool on);
  bool TabOrderMode() const { return tabOrderMode_; }
  // Where a button's place in the tab order is shown: outside the button, so its caption stays
  // in view.
  QRect BadgeRect(const headless::Site& site, const QString& number) const;

  // Redraws the form after a change made elsewhere (undo, the property browser).
  void Refresh();
  QSize sizeHint() const override;

 signals:
  void selectionChanged();
  // The tool went back to the pointer after placing a button.
  void toolReset();
  // The place and size of what is moved or resized, while it is: for the status bar.
  void geometryShown(const QString& text);
  // A context menu was asked for, on the selected buttons or (none selected) on the form.
  void contextMenuRequested(const QPoint& globalPosition);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Tab and Shift+Tab move the selection, not the keyboard focus.
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Drag { None, Move, Resize, Rubber, Place, FormResize };
  // Handles: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left,
  // 7 left.
  static QRect HandleRect(const QRect& bounds, int handle);
  int HandleAt(QPoint point) const;
  headless::Site* SiteAt(QPoint point) const;
  QPoint SnapPoint(QPoint point) const;
  int SnapValue(int value) const;
  QRect FormResizeHandle() const;
  void RebuildImage();
  // The lines a moving edge or centre snaps to: the other buttons' edges and centres and the
  // form's margins and centre, along one axis.
  std::vector<int> SnapLines(Qt::Orientation orientation) const;
  void ShowGeometry();
  void FinishCaption(bool commit);

  Document* document_ = nullptr;
  Editor* editor_ = nullptr;
  std::vector<std::string> selection_;
  Tool tool_ = Tool::Pointer;
  int grid_ = 8;
  bool snap_ = true;
  bool gridVisible_ = true;
  bool tabOrderMode_ = false;
  int nextTabIndex_ = 0;

  QImage image_;
  std::vector<uint32_t> pixels_;

  Drag drag_ = Drag::None;
  QPoint dragStart_;
  QPoint dragNow_;
  int dragHandle_ = -1;
  std::vector<Rect> dragOrigins_;  // bounds of the selected buttons when the drag began
  FormText dragBefore_;            // the document's text when the drag began
  std::vector<Guide> guides_;

  QLineEdit* captionEditor_;
  std::string captionOf_;  // the button whose caption the editor edits
};

}  // namespace larkspur::designer
