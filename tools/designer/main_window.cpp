/*
 * Ties the designer's window together: the canvas, the property browser and the undo history work
 * on the one `document_`. The editing commands take the canvas's selection and go through
 * `Change`, which runs the edit, records the difference as a step and rolls a failed edit back.
 * Undo and redo arrive at `Undone` and then `Restore`, which loads the whole form from its text. A
 * new or opened form goes through `SetDocument`, which stops a running form and points the views
 * at the new document; New, Open and the recent files ask `MaybeSave` first.
 */
#include "tools/designer/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUndoView>
#include <algorithm>
#include <cstdio>

#include <larkspur/resources.h>

#include "tools/designer/events_pane.h"
#include "tools/designer/property_browser.h"
#include "tools/designer/property_pages.h"
#include "tools/designer/run_window.h"
#include "tools/designer/values.h"

namespace larkspur::designer {
namespace {

constexpr int kMaxRecent = 8;

// The control's own toolbox image, its transparent colour left out, scaled by whole pixels so it
// stays crisp on high-resolution screens.
QIcon ToolboxIcon(qreal ratio) {
  const resources::IndexedImage& image = resources::ToolboxImage();
  QImage out(image.width, image.height, QImage::Format_ARGB32);
  const uint8_t transparent = image.TransparentIndex();
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint8_t index = image.indices[size_t(y * image.width + x)];
      const COLORREF c = image.PixelColor(x, y);
      // The transparent index becomes 0, fully clear in ARGB. A COLORREF has red in its lowest
      // byte: 0x00FF8000 is red 0, green 128, blue 255.
      out.setPixel(x, y, index == transparent ? 0
                                              : qRgb(int(c & 0xFF), int((c >> 8) & 0xFF),
                                                     int((c >> 16) & 0xFF)));
    }
  // The scale is twice the rounded screen ratio, and the pixmap's own ratio is half the scale, so
  // the icon takes twice the image's size in logical pixels on every screen. A ratio of 1.5 gives
  // a scale of 4 and a pixmap ratio of 2.
  const int scale = std::max(1, int(ratio + 0.5)) * 2;
  QPixmap pixmap = QPixmap::fromImage(out.scaled(image.width * scale, image.height * scale,
                                                 Qt::IgnoreAspectRatio, Qt::FastTransformation));
  pixmap.setDevicePixelRatio(scale / 2.0 > 0 ? qreal(scale) / 2 : 1);
  return QIcon(pixmap);
}

QIcon PointerIcon() {
  QPixmap pixmap(32, 30);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF arrow[] = {{9, 3}, {9, 25}, {14, 20}, {18, 28}, {21, 27}, {17, 19}, {24, 19}};
  p.setBrush(Qt::white);
  p.setPen(QPen(Qt::black, 1.5));
  p.drawPolygon(arrow, 7);
  return QIcon(pixmap);
}

// A double click on the button tool places a button, as form designers do.
class DoubleClickFilter : public QObject {
 public:
  DoubleClickFilter(QObject* parent, std::function<void()> action)
      : QObject(parent), action_(std::move(action)) {}
  // Returning true keeps the double click from the tool button, which would otherwise take it as
  // one more press. The click before it has already gone through, so the button tool is chosen by
  // the time `action_` runs.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) {
      action_();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

}  // namespace

// The order matters: the docks come before `BuildActions`, which looks up the history dock by its
// object name, and the document comes after the views and connections, since `SetDocument` updates
// them. Until then `document_` is null.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("designer");
  // Steps call this when they are undone or redone; the result tells the history whether to move
  // its own text along.
  history_ = std::make_unique<History>(undo_, [this](const FormText& text) { return Undone(text); });
  canvas_ = new Canvas;
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("canvasArea");
  scroll->setWidget(canvas_);
  scroll->setBackgroundRole(QPalette::Dark);
  scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setCentralWidget(scroll);

  browser_ = new PropertyBrowser;
  auto* propertiesDock = new QDockWidget(tr("Properties"), this);
  propertiesDock->setObjectName("propertiesDock");
  propertiesDock->setWidget(browser_);
  propertiesDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  addDockWidget(Qt::RightDockWidgetArea, propertiesDock);

  events_ = new EventsPane;
  auto* eventsDock = new QDockWidget(tr("Events"), this);
  eventsDock->setObjectName("eventsDock");
  eventsDock->setWidget(events_);
  eventsDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  addDockWidget(Qt::BottomDockWidgetArea, eventsDock);

  historyView_ = new QUndoView(&undo_);
  historyView_->setObjectName("history");
  historyView_->setEmptyLabel(tr("<as opened>"));
  auto* historyDock = new QDockWidget(tr("History"), this);
  historyDock->setObjectName("historyDock");
  historyDock->setWidget(historyView_);
  historyDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                           QDockWidget::DockWidgetClosable);
  addDockWidget(Qt::RightDockWidgetArea, historyDock);
  tabifyDockWidget(propertiesDock, historyDock);
  propertiesDock->raise();
  // The budget is in bytes and a shift by 20 turns it into MB, so the default of 32 << 20 shows as
  // 32.
  connect(history_.get(), &History::droppedChanged, this, [this](int dropped) {
    // The first row stands for where the history now starts.
    historyView_->setEmptyLabel(
        dropped == 0 ? tr("<as opened>")
                     : tr("<%n older step(s) dropped to keep the history within %1 MB>", "", dropped)
                           .arg(history_->Budget() >> 20));
  });

  status_ = new QLabel(this);
  statusBar()->addWidget(status_, 1);

  BuildToolbox();
  BuildActions();
  connect(canvas_, &Canvas::selectionChanged, this, &MainWindow::UpdateSelection);
  connect(canvas_, &Canvas::geometryShown, status_, &QLabel::setText);
  connect(canvas_, &Canvas::contextMenuRequested, this, [this](const QPoint& at) {
    std::unique_ptr<QMenu> menu(ContextMenu());
    menu->exec(at);
  });
  // Checking an action in code emits `toggled` but not `triggered`, so this does not call
  // `SetTool` on the canvas again.
  connect(canvas_, &Canvas::toolReset, this, [this] { pointerTool_->setChecked(true); });
  connect(browser_, &PropertyBrowser::changed, this, [this] { canvas_->Refresh(); });
  // The canvas selects by name, so its selection has to follow a rename.
  connect(browser_, &PropertyBrowser::renamed, this, [this](const QString&, const QString& to) {
    canvas_->Select({to.toStdString()});
  });
  connect(&undo_, &QUndoStack::cleanChanged, this, &MainWindow::UpdateTitle);

  SetDocument(std::make_unique<Document>());
  // The size a designer wants, within the screen it opens on (whatever its scale).
  const QSize wanted(1000, 680);
  // At most nine tenths of the free screen area: with 1024 x 768 free, the window gets 921 x 680.
  const QRect room = screen()->availableGeometry();
  resize(wanted.boundedTo(QSize(room.width() * 9 / 10, room.height() * 9 / 10)));
}

// Members are destroyed before the child widgets, which the base class deletes, so the views are
// detached here by hand while the document and the stack still exist.
MainWindow::~MainWindow() {
  run_.reset();
  // The views let go of the document before it goes.
  canvas_->blockSignals(true);
  canvas_->SetDocument(nullptr, this);
  browser_->SetTarget(nullptr, this, {});
  historyView_->setStack(nullptr);
  // The steps hold a reference to the history, so the stack is emptied before the history goes.
  undo_.clear();
  history_.reset();
}

// ---------------------------------------------------------------------------------------------
// Menus, shortcuts and the toolbox
// ---------------------------------------------------------------------------------------------
void MainWindow::BuildToolbox() {
  auto* toolbox = new QToolBar(tr("Toolbox"), this);
  toolbox->setObjectName("toolbox");
  toolbox->setMovable(false);
  toolbox->setOrientation(Qt::Vertical);
  toolbox->setIconSize(QSize(32, 30));
  addToolBar(Qt::LeftToolBarArea, toolbox);
  auto* tools = new QActionGroup(this);
  pointerTool_ = toolbox->addAction(PointerIcon(), tr("Pointer"));
  pointerTool_->setObjectName("pointerTool");
  buttonTool_ = toolbox->addAction(ToolboxIcon(devicePixelRatioF()), tr("Larkspur Button"));
  buttonTool_->setObjectName("buttonTool");
  buttonTool_->setToolTip(tr("Larkspur Button: drag a rectangle on the form, or double-click"));
  for (QAction* a : {pointerTool_, buttonTool_}) {
    a->setCheckable(true);
    tools->addAction(a);
  }
  pointerTool_->setChecked(true);
  connect(pointerTool_, &QAction::triggered, this, [this] { canvas_->SetTool(Tool::Pointer); });
  connect(buttonTool_, &QAction::triggered, this, [this] { canvas_->SetTool(Tool::Button); });
  if (QWidget* widget = toolbox->widgetForAction(buttonTool_)) {
    widget->setObjectName("buttonToolButton");
    widget->installEventFilter(new DoubleClickFilter(widget, [this] {
      // `setChecked` does not emit `triggered`, so the canvas has to be told of the pointer tool
      // separately.
      pointerTool_->setChecked(true);
      canvas_->SetTool(Tool::Pointer);
      canvas_->PlaceDefaultButton();
    }));
  }
}

// Actions that other methods need later, for the context menu, run mode or the grid dialog, are
// kept in members. The history dock must already exist, as its show and hide action is taken from
// it here.
void MainWindow::BuildActions() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(tr("&New"), QKeySequence::New, this, [this] {
    if (MaybeSave()) SetDocument(std::make_unique<Document>());
  });
  file->addAction(tr("&Open..."), QKeySequence::Open, this, [this] {
    // Asked before the file dialog: cancelling here ends the command, and cancelling the dialog
    // after a Discard still leaves the form open with its changes.
    if (!MaybeSave()) return;
    const QString name = QFileDialog::getOpenFileName(this, tr("Open form"), QString(),
                                                      tr("Form files (*.json);;All files (*)"));
    if (!name.isEmpty()) OpenFile(name);
  });
  recentMenu_ = file->addMenu(tr("Open &Recent"));
  file->addAction(tr("&Save"), QKeySequence::Save, this, [this] { Save(); });
  file->addAction(tr("Save &As..."), QKeySequence::SaveAs, this, [this] {
    const QString name = AskSaveName();
    if (!name.isEmpty()) SaveAs(name);
  });
  file->addSeparator();
  file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);
  UpdateRecent();

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  // Actions made by the stack follow it: they enable and disable themselves and add the label of
  // the step to their text.
  QAction* undo = undo_.createUndoAction(this, tr("&Undo"));
  undo->setShortcut(QKeySequence::Undo);
  QAction* redo = undo_.createRedoAction(this, tr("&Redo"));
  // The platform's own redo keys stay, with Ctrl+Y put in front when it is missing; the first
  // shortcut is the one the menu shows.
  QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
  if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
    redoKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Y));
  redo->setShortcuts(redoKeys);
  edit->addAction(undo);
  edit->addAction(redo);
  edit->addSeparator();
  cutAction_ = edit->addAction(tr("Cu&t"), QKeySequence::Cut, this, &MainWindow::Cut);
  copyAction_ = edit->addAction(tr("&Copy"), QKeySequence::Copy, this, &MainWindow::CopySelection);
  pasteAction_ = edit->addAction(tr("&Paste"), QKeySequence::Paste, this, &MainWindow::Paste);
  deleteAction_ = edit->addAction(tr("&Delete"), QKeySequence::Delete, this,
                                  [this] { DeleteSelection(tr("Delete")); });
  selectAllAction_ = edit->addAction(tr("Select &All"), QKeySequence::SelectAll, this,
                                     [this] { canvas_->SelectAll(); });
  edit->addSeparator();
  propertiesAction_ = edit->addAction(tr("Propert&ies Window"), QKeySequence(Qt::Key_F4), this, [this] {
    auto* dock = findChild<QDockWidget*>("propertiesDock");
    dock->show();
    dock->raise();
    browser_->tree()->setFocus(Qt::ShortcutFocusReason);
  });
  pagesAction_ = edit->addAction(tr("P&roperty Pages..."), QKeySequence(Qt::SHIFT | Qt::Key_F4),
                                 this, &MainWindow::ShowPropertyPages);

  QMenu* format = menuBar()->addMenu(tr("F&ormat"));
  alignMenu_ = format->addMenu(tr("&Align"));
  // The position in this array is the code `Align` switches on, so the order here and the cases
  // there have to change together.
  const char* alignNames[] = {"&Lefts", "&Centers", "&Rights", "&Tops", "&Middles", "&Bottoms"};
  for (int i = 0; i < 6; ++i) alignMenu_->addAction(tr(alignNames[i]), this, [this, i] { Align(i); });
  QMenu* same = format->addMenu(tr("Make &Same Size"));
  same->addAction(tr("&Width"), this, [this] { SameSize(true, false); });
  same->addAction(tr("&Height"), this, [this] { SameSize(false, true); });
  same->addAction(tr("&Both"), this, [this] { SameSize(true, true); });
  QMenu* center = format->addMenu(tr("Center in &Form"));
  center->addAction(tr("&Horizontally"), this, [this] { CenterInForm(true); });
  center->addAction(tr("&Vertically"), this, [this] { CenterInForm(false); });
  QMenu* spread = format->addMenu(tr("&Distribute"));
  spread->addAction(tr("&Horizontally"), this, [this] { Distribute(true); });
  spread->addAction(tr("&Vertically"), this, [this] { Distribute(false); });
  format->addSeparator();
  frontAction_ = format->addAction(tr("Bring to &Front"), QKeySequence(Qt::CTRL | Qt::Key_J), this,
                                   [this] { ZOrder(true); });
  backAction_ = format->addAction(tr("Send to &Back"), QKeySequence(Qt::CTRL | Qt::Key_K), this,
                                  [this] { ZOrder(false); });
  format->addAction(tr("Apply Form &Font"), this, [this] { browser_->ApplyFormFont(); })
      ->setToolTip(tr("Give the form's font to the selected buttons, or to all of them"));
  format->addSeparator();
  tabOrderAction_ = format->addAction(tr("&Tab Order"), QKeySequence(Qt::CTRL | Qt::Key_T));
  tabOrderAction_->setCheckable(true);
  connect(tabOrderAction_, &QAction::toggled, this, [this](bool on) {
    canvas_->SetTabOrderMode(on);
    status_->setText(on ? tr("Click the buttons in their tab order; Esc ends.") : QString());
  });
  format->addSeparator();
  snapAction_ = format->addAction(tr("S&nap to Grid"));
  snapAction_->setCheckable(true);
  snapAction_->setChecked(true);
  gridAction_ = format->addAction(tr("Show &Grid"));
  gridAction_->setCheckable(true);
  gridAction_->setChecked(true);
  for (QAction* a : {snapAction_, gridAction_})
    connect(a, &QAction::toggled, this, [this] {
      canvas_->SetGrid(canvas_->GridSize(), snapAction_->isChecked(), gridAction_->isChecked());
    });
  gridSettingsAction_ = format->addAction(tr("Grid &Settings..."), this, &MainWindow::GridSettings);

  QMenu* view = menuBar()->addMenu(tr("&View"));
  view->addAction(findChild<QDockWidget*>("historyDock")->toggleViewAction());
  QAction* alphabetical = view->addAction(tr("Properties &Alphabetically"));
  alphabetical->setCheckable(true);
  connect(alphabetical, &QAction::toggled, this,
          [this](bool on) { browser_->SetAlphabetical(on); });

  QMenu* run = menuBar()->addMenu(tr("&Run"));
  runAction_ = run->addAction(tr("&Start"), QKeySequence(Qt::Key_F5), this, &MainWindow::StartRun);
  stopAction_ = run->addAction(tr("S&top"), QKeySequence(Qt::SHIFT | Qt::Key_F5), this,
                               &MainWindow::StopRun);
  stopAction_->setEnabled(false);

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(tr("&About Larkspur Designer"), this, &MainWindow::About);
}

// ---------------------------------------------------------------------------------------------
// The document and undoable steps
// ---------------------------------------------------------------------------------------------
void MainWindow::SetDocument(std::unique_ptr<Document> document) {
  StopRun();
  document_ = std::move(document);
  // The closure holds a bare pointer and may run much later, at the first edit. It stays valid
  // because replacing `document_` is followed by a new `Reset`.
  history_->Reset([document = document_.get()] { return FormText::Split(document->Snapshot()); });
  pasteCount_ = 0;
  canvas_->SetDocument(document_.get(), this);
  UpdateSelection();
  UpdateTitle();
}

// Runs an edit as one undoable step. The history may take its first snapshot only when `Current`
// is called, so it is called before the edit: afterwards it would return the changed text and the
// step would come out empty. An edit that leaves the text the same records nothing and reloads
// nothing.
void MainWindow::Change(const QString& label, const std::function<void()>& change,
                        const QString& merge) {
  const FormText before = history_->Current();
  try {
    change();
  } catch (...) {
    // Whatever part of the change happened is taken back.
    Restore(before);
    throw;
  }
  if (history_->Record(label, before, FormText::Split(document_->Snapshot()), merge)) {
    browser_->Reload();
    UpdateTitle();
  }
}

// For an edit that has already been made: the caller kept `before` from ahead of it, and only the
// step is recorded here. Unlike `Change`, it has no part in taking a failed edit back.
void MainWindow::Changed(const QString& label, const FormText& before) {
  if (history_->Record(label, before, FormText::Split(document_->Snapshot()))) {
    browser_->Reload();
    UpdateTitle();
  }
}

// A step taken back or again. A text the document cannot take (a picture file it names was
// removed or changed since) leaves the form as it is; the history then starts anew from it,
// once the step that failed is over.
bool MainWindow::Undone(const FormText& text) {
  try {
    Restore(text);
    return true;
  } catch (const std::exception& e) {
    const QString why = QString::fromUtf8(e.what());
    // The reset has to wait for the event loop: it clears the stack, which deletes the commands,
    // and one of them is still inside its `undo` or `redo` further up the call. The message is
    // copied because the exception is gone by then.
    QTimer::singleShot(0, this, [this, why] {
      history_->Reset([document = document_.get()] { return FormText::Split(document->Snapshot()); });
      undo_.resetClean();  // what is on disk may differ from the form now
      UpdateTitle();
      QMessageBox::warning(this, tr("Undo"),
                           tr("The form cannot be put back as it was: %1\n\nThe form stays as it "
                              "is, and the history starts again from it.")
                               .arg(why));
    });
    return false;
  }
}

// Loads the whole text, not just the pieces that differ. The selection is read first and
// afterwards narrowed to the names that still exist, so undoing a paste drops the pasted buttons
// from it. When the load throws, the canvas and the browser have not been touched.
void MainWindow::Restore(const FormText& text) {
  const std::vector<std::string> selection = canvas_->Selection();
  document_->Restore(text.Join());
  canvas_->Refresh();
  std::vector<std::string> kept;
  for (const std::string& name : selection)
    if (document_->Find(name)) kept.push_back(name);
  canvas_->Select(kept);
  browser_->Reload();
}

void MainWindow::UpdateTitle() {
  const QString name = document_->File().empty()
                           ? tr("Untitled")
                           : QFileInfo(QString::fromStdString(document_->File().string())).fileName();
  // Qt shows its modified mark in place of `[*]`, or nothing, according to `setWindowModified`.
  setWindowTitle(name + "[*] - " + tr("Larkspur Designer"));
  setWindowModified(!undo_.isClean());
}

void MainWindow::UpdateSelection() {
  if (!document_) return;
  browser_->SetTarget(document_.get(), this, canvas_->Selection());
  const size_t n = canvas_->Selection().size();
  if (!canvas_->TabOrderMode())
    status_->setText(n == 0   ? tr("Form %1 x %2")
                                    .arg(document_->form().Width())
                                    .arg(document_->form().Height())
                     : n == 1 ? QString::fromStdString(canvas_->Selection().front())
                              : tr("%1 buttons").arg(n));
}

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------
bool MainWindow::OpenFile(const QString& file) {
  try {
    // A file that cannot be loaded throws in the constructor, before `SetDocument` is entered, so
    // the form that was open stays. Unsaved changes are not asked about here; that is up to the
    // caller.
    SetDocument(std::make_unique<Document>(std::filesystem::path(file.toStdString())));
  } catch (const std::exception& e) {
    // Standard error hears it too, for a designer started from a shell or a script.
    std::fprintf(stderr, "larkspur-designer: %s\n", e.what());
    std::fflush(stderr);
    QMessageBox::critical(this, tr("Open form"), QString::fromUtf8(e.what()));
    return false;
  }
  AddRecent(file);
  return true;
}

// A form without a file gets a name first. A cancelled dialog counts as not saved, and `MaybeSave`
// passes that on, which stops whatever was about to replace the form.
bool MainWindow::Save() {
  if (document_->File().empty()) {
    const QString name = AskSaveName();
    return !name.isEmpty() && SaveAs(name);
  }
  return SaveAs(QString::fromStdString(document_->File().string()));
}

QString MainWindow::AskSaveName() {
  QString suggested = QString::fromStdString(document_->File().string());
  if (suggested.isEmpty()) {
    // Suggests the first free name: form.json, then form2.json, form3.json and so on.
    const std::filesystem::path folder = document_->Folder();
    std::filesystem::path name = folder / "form.json";
    for (int n = 2; std::filesystem::exists(name); ++n)
      name = folder / ("form" + std::to_string(n) + ".json");
    suggested = QString::fromStdString(name.string());
  }
  QFileDialog dialog(this, tr("Save form"), suggested, tr("Form files (*.json)"));
  dialog.setObjectName("saveDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("json");
  dialog.selectFile(suggested);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

// True only when the file was written. Choosing to reload gives false as well, so a New or Open
// that offered to save first does not go on to replace the form just reloaded.
bool MainWindow::SaveAs(const QString& file) {
  const std::filesystem::path path(file.toStdString());
  std::error_code ec;
  // With an error code, `equivalent` gives false instead of throwing when `path` does not exist
  // yet, so a new name goes straight to saving. The check for changes on disk applies only to the
  // file this form came from.
  if (!document_->File().empty() && std::filesystem::equivalent(path, document_->File(), ec) &&
      document_->ChangedOnDisk()) {
    QMessageBox box(QMessageBox::Warning, tr("Save form"),
                    tr("%1 was changed by another program since it was opened or saved here. "
                       "Saving replaces those changes with this form.")
                        .arg(QFileInfo(file).fileName()),
                    QMessageBox::Cancel, this);
    box.setObjectName("changedOnDisk");
    QPushButton* overwrite = box.addButton(tr("Save over It"), QMessageBox::DestructiveRole);
    QPushButton* reload = box.addButton(tr("Reload It, Losing These Changes"), QMessageBox::ResetRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == reload) {
      OpenFile(QString::fromStdString(document_->File().string()));
      return false;
    }
    // Cancel, or closing the box without a choice, ends here with nothing written.
    if (box.clickedButton() != overwrite) return false;
  }
  try {
    document_->Save(path);
  } catch (const std::exception& e) {
    // The previous file is as it was; the form stays modified.
    QMessageBox::critical(this, tr("Save form"), QString::fromUtf8(e.what()));
    return false;
  }
  // Pictures copied into the form's folder are named from there now: no step to undo.
  history_->Replace(FormText::Split(document_->Snapshot()));
  // The present position in the stack now counts as saved: undoing past it marks the form as
  // modified, and coming back to it clears the mark.
  undo_.setClean();
  AddRecent(file);
  // Called directly because `cleanChanged` is not emitted for a stack that was clean already,
  // while the file name may be new.
  UpdateTitle();
  return true;
}

// True when the caller may go on to replace or close the form: there was nothing to save, it was
// saved, or the user discarded it. Cancel and a save that did not happen both give false.
bool MainWindow::MaybeSave() {
  if (undo_.isClean()) return true;
  const auto answer = QMessageBox::question(
      this, tr("Larkspur Designer"), tr("The form has changes that are not saved. Save them?"),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  if (answer == QMessageBox::Save) return Save();
  return answer == QMessageBox::Discard;
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Docks get their sizes once the window has one: most of it goes to the form.
  if (std::exchange(firstShow_, false)) {
    // In a window of 1000 x 680 the events get 170, a quarter of the height, and the properties
    // 340, as two fifths of the width would be 400. This is done on the first show only, so sizes
    // the user sets later remain.
    resizeDocks({findChild<QDockWidget*>("eventsDock")}, {std::min(180, height() / 4)}, Qt::Vertical);
    resizeDocks({findChild<QDockWidget*>("propertiesDock")}, {std::min(340, width() * 2 / 5)},
                Qt::Horizontal);
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Asked before the run is stopped, so that cancelling leaves the running form as it is.
  if (MaybeSave()) {
    StopRun();
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::AddRecent(const QString& file) {
  // `QSettings` finds its store by the organization and application names, so they must be set
  // before the window is built: its constructor already reads this list through `UpdateRecent`.
  QSettings settings;
  QStringList files = settings.value("recentFiles").toStringList();
  const QString path = QFileInfo(file).absoluteFilePath();
  // The absolute path is the key, so a file opened again moves to the front instead of being
  // listed twice.
  files.removeAll(path);
  files.prepend(path);
  while (files.size() > kMaxRecent) files.removeLast();
  settings.setValue("recentFiles", files);
  UpdateRecent();
}

void MainWindow::UpdateRecent() {
  recentMenu_->clear();
  const QStringList files = QSettings().value("recentFiles").toStringList();
  for (const QString& f : files)
    recentMenu_->addAction(QFileInfo(f).fileName(), this, [this, f] {
      if (MaybeSave()) OpenFile(f);
    })->setToolTip(f);
  recentMenu_->setEnabled(!files.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Editing commands
// ---------------------------------------------------------------------------------------------
void MainWindow::CopySelection() {
  if (canvas_->Selection().empty()) return;
  QApplication::clipboard()->setText(QString::fromStdString(document_->Copy(canvas_->Selection())));
  pasteCount_ = 0;
}

void MainWindow::Cut() {
  if (canvas_->Selection().empty()) return;
  // This sets the paste count to 0, so the -1 below has to come after it.
  CopySelection();
  DeleteSelection(tr("Cut"));
  // What was cut goes back to its own place on the first paste.
  pasteCount_ = -1;
}

// With a grid of 8, pastes of one copy land 8, 16 and 24 pixels away. After a cut the count starts
// at -1, so they land 0, 8 and 16 away. The count goes up only when something was pasted, so a
// failed paste does not use up a place.
void MainWindow::Paste() {
  const std::string text = QApplication::clipboard()->text().toStdString();
  std::optional<std::vector<std::string>> names;
  // Each paste of the same copy lands a grid step further, up to a form's width.
  const int offset = canvas_->GridSize() * std::min(pasteCount_ + 1, kMaxSide / canvas_->GridSize());
  try {
    // `names` stays empty when the text holds no buttons. When pasting throws, `Change` has put
    // the form back before the message below appears.
    Change(tr("Paste"), [&] { names = document_->Paste(text, offset); });
  } catch (const std::exception& e) {
    QMessageBox::warning(this, tr("Paste"),
                         tr("The clipboard holds no buttons that can be pasted: %1").arg(e.what()));
    return;
  }
  if (!names) {
    status_->setText(tr("The clipboard holds no buttons."));
    return;
  }
  ++pasteCount_;
  canvas_->Refresh();
  canvas_->Select(*names);
}

void MainWindow::DeleteSelection(const QString& label) {
  const auto sites = canvas_->SelectedSites();
  if (sites.empty()) return;
  Change(label, [&] {
    for (headless::Site* site : sites) document_->Remove(*site);
  });
  canvas_->Refresh();
}

// The first site of the selection is the reference; the others move to it and keep their sizes.
// Centring a button 60 wide on one at 20 that is 100 wide puts it at 20 + (100 - 60) / 2 = 40.
// With fewer than two there is nothing to align to.
void MainWindow::Align(int how) {
  const auto sites = canvas_->SelectedSites();
  if (sites.size() < 2) return;
  const Rect p = Document::Bounds(*sites.front());
  Change(tr("Align"), [&] {
    for (headless::Site* site : sites) {
      Rect r = Document::Bounds(*site);
      switch (how) {
        case 0: r.left = p.left; break;
        case 1: r.left = p.left + (p.width - r.width) / 2; break;
        case 2: r.left = p.right() - r.width; break;
        case 3: r.top = p.top; break;
        case 4: r.top = p.top + (p.height - r.height) / 2; break;
        default: r.top = p.bottom() - r.height; break;
      }
      document_->SetBounds(*site, r);
    }
  });
  canvas_->Refresh();
}

// The selection as a whole, its distances kept, moved to the middle of the form.
void MainWindow::CenterInForm(bool horizontally) {
  const auto sites = canvas_->SelectedSites();
  if (sites.empty()) return;
  QRect box;
  for (headless::Site* site : sites) {
    const Rect r = Document::Bounds(*site);
    box |= QRect(r.left, r.top, r.width, r.height);
  }
  const headless::Form& form = document_->form();
  // One shift for the whole box keeps the distances: a box 60 wide at 10, in a form 300 wide,
  // moves by (300 - 60) / 2 - 10 = 110.
  const int shift = horizontally ? (form.Width() - box.width()) / 2 - box.left()
                                 : (form.Height() - box.height()) / 2 - box.top();
  Change(tr("Center in form"), [&] {
    for (headless::Site* site : sites) {
      Rect r = Document::Bounds(*site);
      (horizontally ? r.left : r.top) += shift;
      document_->SetBounds(*site, r);
    }
  });
  canvas_->Refresh();
}

// Equal gaps between three or more buttons, the outermost two staying where they are.
void MainWindow::Distribute(bool horizontally) {
  auto sites = canvas_->SelectedSites();
  if (sites.size() < 3) return;
  const auto start = [horizontally](headless::Site* s) { return horizontally ? s->Left() : s->Top(); };
  const auto length = [horizontally](headless::Site* s) {
    return horizontally ? s->Width() : s->Height();
  };
  // The gaps are handed out by position, whatever order the buttons were selected in; those at the
  // same position keep the order they came in.
  std::stable_sort(sites.begin(), sites.end(),
                   [&](headless::Site* a, headless::Site* b) { return start(a) < start(b); });
  int total = 0;
  for (headless::Site* s : sites) total += length(s);
  // Three buttons 50 wide between 0 and 301 leave 301 - 150 = 151 pixels for two gaps, 76 and 75.
  // They start at 0, 126 and 251, and the last still ends at 301.
  const int span = start(sites.back()) + length(sites.back()) - start(sites.front());
  const int gaps = int(sites.size()) - 1;
  const int space = span - total;
  Change(tr("Distribute"), [&] {
    int at = start(sites.front());
    for (size_t i = 0; i < sites.size(); ++i) {
      Rect r = Document::Bounds(*sites[i]);
      // The remainder of an uneven space goes to the first gaps, a pixel each.
      if (i > 0) at += space / gaps + (int(i) <= space % gaps ? 1 : 0);
      (horizontally ? r.left : r.top) = at;
      document_->SetBounds(*sites[i], r);
      at += length(sites[i]);
    }
  });
  canvas_->Refresh();
}

// The caller deletes the menu once it is done with it. The actions and the Align submenu belong to
// the window's own menus and are only shown here too, so they outlive it and keep their enabled
// state in both places.
QMenu* MainWindow::ContextMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName("contextMenu");
  if (!canvas_->Selection().empty()) {
    menu->addActions({cutAction_, copyAction_, pasteAction_, deleteAction_});
    menu->addSeparator();
    menu->addActions({frontAction_, backAction_});
    menu->addMenu(alignMenu_);
    menu->addSeparator();
    menu->addActions({tabOrderAction_, propertiesAction_, pagesAction_});
  } else {
    menu->addActions({pasteAction_, selectAllAction_});
    menu->addSeparator();
    menu->addActions({tabOrderAction_, gridSettingsAction_, propertiesAction_});
  }
  return menu;
}

// The first site of the selection gives the size. The others take its width, its height or both,
// and keep their top left corner.
void MainWindow::SameSize(bool width, bool height) {
  const auto sites = canvas_->SelectedSites();
  if (sites.size() < 2) return;
  const Rect p = Document::Bounds(*sites.front());
  Change(tr("Make same size"), [&] {
    for (headless::Site* site : sites) {
      Rect r = Document::Bounds(*site);
      if (width) r.width = p.width;
      if (height) r.height = p.height;
      document_->SetBounds(*site, r);
    }
  });
  canvas_->Refresh();
}

// A move puts one button at the very front or back, so the one moved last ends outermost. That is
// why the front takes the sorted buttons forwards and the back takes them in reverse.
void MainWindow::ZOrder(bool front) {
  auto sites = canvas_->SelectedSites();
  if (sites.empty()) return;
  // Keep the selected buttons' order among themselves.
  const auto order = document_->Buttons();
  std::sort(sites.begin(), sites.end(), [&](headless::Site* a, headless::Site* b) {
    return std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b);
  });
  Change(front ? tr("Bring to front") : tr("Send to back"), [&] {
    if (front)
      for (headless::Site* s : sites) document_->form().BringToFront(*s);
    else
      for (auto it = sites.rbegin(); it != sites.rend(); ++it) document_->form().SendToBack(**it);
  });
  canvas_->Refresh();
}

void MainWindow::GridSettings() {
  QDialog dialog(this);
  dialog.setWindowTitle(tr("Grid"));
  auto* layout = new QFormLayout(&dialog);
  auto* size = new QSpinBox(&dialog);
  // The lower limit also keeps the size from being zero, as `Paste` divides by it.
  size->setRange(2, 64);
  size->setValue(canvas_->GridSize());
  auto* snap = new QCheckBox(&dialog);
  snap->setChecked(canvas_->Snap());
  auto* show = new QCheckBox(&dialog);
  show->setChecked(canvas_->GridVisible());
  layout->addRow(tr("Grid size (pixels)"), size);
  layout->addRow(tr("Snap to grid"), snap);
  layout->addRow(tr("Show grid"), show);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) return;
  // A box that changes runs its `toggled` handler, which calls `SetGrid` with the old size. The
  // last call brings in the new size, and is the only one when neither box changed.
  snapAction_->setChecked(snap->isChecked());
  gridAction_->setChecked(show->isChecked());
  canvas_->SetGrid(size->value(), snap->isChecked(), show->isChecked());
}

void MainWindow::ShowPropertyPages() {
  if (canvas_->Selection().empty()) return;
  PropertyPages pages(this, document_.get(), this, canvas_->Selection());
  pages.exec();
  canvas_->Refresh();
  browser_->Reload();
}

void MainWindow::About() {
  const resources::VersionRecord& v = resources::Version();
  // The texts go in through a single `arg` call, so a percent sign followed by a digit inside one
  // of them is not taken for a placeholder.
  QMessageBox::about(this, tr("About Larkspur Designer"),
                     tr("<h3>%1 Designer</h3><p>%2</p><p>File version %3<br>Product version %4</p>")
                         .arg(ToQString(v.productName), ToQString(v.fileDescription),
                              ToQString(v.fileVersionText), ToQString(v.productVersionText)));
}

// ---------------------------------------------------------------------------------------------
// Run mode
// ---------------------------------------------------------------------------------------------
void MainWindow::StartRun() {
  if (run_) {
    run_->raise();
    return;
  }
  events_->Clear();
  std::string error;
  // The run window is given a callback that only posts the stop: `StopRun` deletes that window,
  // which must not happen while its own code is still running. When no window comes back, `error`
  // is what the user is shown.
  run_ = RunWindow::Start(*document_, this, events_,
                          [this] { QTimer::singleShot(0, this, &MainWindow::StopRun); }, &error);
  if (!run_) {
    QMessageBox::warning(this, tr("Run"), QString::fromStdString(error));
    return;
  }
  runAction_->setEnabled(false);
  stopAction_->setEnabled(true);
  status_->setText(tr("Running: the form's events appear below. Shift+F5 stops."));
}

// Does nothing without a run, which `SetDocument` and `closeEvent` rely on as they call it
// regardless.
void MainWindow::StopRun() {
  if (!run_) return;
  // The design-time values are the document's: nothing the run changed is kept.
  run_.reset();
  runAction_->setEnabled(true);
  stopAction_->setEnabled(false);
  // Puts the selection's text back in the status line in place of the running hint, unless tab
  // order mode is on.
  UpdateSelection();
  // Back in design mode the keys are the designer's again (its shortcuts, the canvas).
  if (isVisible()) activateWindow();
}

}  // namespace larkspur::designer
