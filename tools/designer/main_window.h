// The designer's main window: toolbox, canvas, property browser, events pane, menus, undo and
// redo, files, and run mode.
#pragma once

#include <QMainWindow>
#include <QUndoStack>
#include <memory>
#include <string>

#include "tools/designer/canvas.h"
#include "tools/designer/document.h"
#include "tools/designer/history.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QCheckBox;
class QUndoView;

namespace larkspur::designer {

class EventsPane;
class PropertyBrowser;
class RunWindow;

class MainWindow : public QMainWindow, public Editor {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Opens a form file; on failure says why and keeps the current form. Returns success.
  bool OpenFile(const QString& file);
  // Saves to the document's file (asking for one when it has none); false on failure or cancel.
  bool Save();
  // Saves to `file`; over the document's own file that another program changed since, only
  // after asking (which may reload the file instead).
  bool SaveAs(const QString& file);

  Document& document() { return *document_; }
  Canvas* canvas() const { return canvas_; }
  PropertyBrowser* browser() const { return browser_; }
  QUndoStack& undoStack() { return undo_; }
  History& history() { return *history_; }
  QUndoView* historyView() const { return historyView_; }
  EventsPane* eventsPane() const { return events_; }
  bool Running() const { return run_ != nullptr; }
  QWidget* RunningForm() const { return run_.get(); }

  // ---- Editor --------------------------------------------------------------------------------
  void Change(const QString& label, const std::function<void()>& change,
              const QString& merge = {}) override;
  const FormText& Current() override { return history_->Current(); }
  void Changed(const QString& label, const FormText& before) override;

  // The context menu of the canvas: for the selected buttons, or for the form when none is.
  // The caller owns it.
  QMenu* ContextMenu();

  // Run mode: the form in a window of its own on the desktop host, live.
  void StartRun();
  void StopRun();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildActions();
  void BuildToolbox();
  void SetDocument(std::unique_ptr<Document> document);
  void UpdateTitle();
  void UpdateSelection();
  // Asks whether to save unsaved changes; false when the user cancels.
  bool MaybeSave();
  // Asks where to save, suggesting the form's file or a free name in its folder, and adding
  // ".json" to a name without an extension; empty when the user cancels.
  QString AskSaveName();
  // Puts the document back to a text of its own; throws what loading it throws.
  void Restore(const FormText& text);
  // The same for undo and redo: false, after saying so, when it cannot.
  bool Undone(const FormText& text);
  void AddRecent(const QString& file);
  void UpdateRecent();
  void Align(int how);
  void SameSize(bool width, bool height);
  void CenterInForm(bool horizontally);
  void Distribute(bool horizontally);
  void ZOrder(bool front);
  void CopySelection();
  void Cut();
  void Paste();
  void DeleteSelection(const QString& label);
  void GridSettings();
  void ShowPropertyPages();
  void About();

  std::unique_ptr<Document> document_;
  QUndoStack undo_;
  std::unique_ptr<History> history_;
  QUndoView* historyView_;
  int pasteCount_ = 0;
  bool firstShow_ = true;

  Canvas* canvas_;
  PropertyBrowser* browser_;
  EventsPane* events_;
  QAction* pointerTool_;
  QAction* buttonTool_;
  QAction* snapAction_;
  QAction* gridAction_;
  QAction* tabOrderAction_;
  QAction* cutAction_;
  QAction* copyAction_;
  QAction* pasteAction_;
  QAction* deleteAction_;
  QAction* selectAllAction_;
  QAction* propertiesAction_;
  QAction* pagesAction_;
  QAction* frontAction_;
  QAction* backAction_;
  QAction* gridSettingsAction_;
  QMenu* alignMenu_;
  QAction* runAction_;
  QAction* stopAction_;
  QMenu* recentMenu_;
  QLabel* status_;

  std::unique_ptr<QWidget> run_;
};

}  // namespace larkspur::designer
