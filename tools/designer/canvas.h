// The form canvas: the form at its size, its buttons painted by the buttons themselves, a dot
// grid, selection handles, and every mouse and keyboard gesture of design mode (the buttons get
// no input: the canvas takes it all).
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "tools/designer/document.h"
#include "tools/designer/history.h"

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

class Canvas : public QWidget {
  Q_OBJECT

 public:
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

  // ---- Tools and grid ------------------------------------------------------------------------
  void SetTool(Tool tool) { tool_ = tool; }
  Tool CurrentTool() const { return tool_; }
  void SetGrid(int pixels, bool snap, bool visible);
  int GridSize() const { return grid_; }
  bool Snap() const { return snap_; }
  bool GridVisible() const { return gridVisible_; }
  // Places a new button of the default size at the next free spot (the tool's double click).
  void PlaceDefaultButton();

  // ---- Tab order view ------------------------------------------------------------------------
  // While on, every button shows its place in the tab order, and clicking buttons one after the
  // other gives them places 0, 1, 2, ...
  void SetTabOrderMode(bool on);
  bool TabOrderMode() const { return tabOrderMode_; }

  // Redraws the form after a change made elsewhere (undo, the property browser).
  void Refresh();
  QSize sizeHint() const override;

 signals:
  void selectionChanged();
  // The tool went back to the pointer after placing a button.
  void toolReset();
  // The user typed text with one button selected: it goes to the button's caption.
  void typed(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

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
};

}  // namespace larkspur::designer
