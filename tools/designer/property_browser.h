// The property browser: every design-time property of the selected buttons in the type
// library's order (or alphabetically), narrowed by a filter; a value opens its editor on one
// click; values that differ from their defaults are bold and can be reset; under the grid the
// help of the current row, a notice of what an edit did besides, and the message of a refused
// entry.
//
// With nothing selected it shows the form's own properties. With several buttons selected a
// value is shown when they all share it, and an edit goes to all of them.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "tools/designer/canvas.h"
#include "tools/designer/document.h"
#include "tools/designer/property_rows.h"

class QLabel;
class QLineEdit;
class QModelIndex;
class QTreeWidget;
class QTreeWidgetItem;

namespace larkspur::designer {

class ValueDelegate;
class ValueEditor;

class PropertyBrowser : public QWidget {
  Q_OBJECT

 public:
  explicit PropertyBrowser(QWidget* parent = nullptr);

  // The buttons to show (none: the form). The document and editor belong to the window.
  void SetTarget(Document* document, Editor* editor, std::vector<std::string> buttons);
  Document* document() const { return document_; }
  // Shows the values again after a change made elsewhere.
  void Reload();
  void SetAlphabetical(bool alphabetical);
  bool Alphabetical() const { return alphabetical_; }

  // Makes a row current (its help shows) without opening its editor; false when there is no
  // such row.
  bool SelectRow(const QString& name);
  // Makes a row current and opens its editor, as a click on it does; null when it has none.
  ValueEditor* OpenEditor(const QString& name);
  ValueEditor* CurrentEditor() const;
  // The text shown for a row's value, whether it is bold (not its default), and the texts
  // under the grid ("" when there is none).
  QString ValueText(const QString& name) const;
  bool IsBold(const QString& name) const;
  QString ErrorText() const;
  QString NoticeText() const;
  QString HelpText() const;
  // Puts a row's default back, as its reset button does.
  void Reset(const QString& name);
  QTreeWidget* tree() const { return tree_; }
  QLineEdit* filter() const { return filter_; }

  // ---- What the editors do ------------------------------------------------------------------
  const Row* RowAt(const QModelIndex& index) const;
  void ApplyText(const Row& row, const QString& text);
  void ApplyValue(const Row& row, const Variant& value);
  void ApplyRole(const Row& row, const std::string& button);  // the form's default or cancel
  void ChooseColor(const Row& row);
  void ChooseFont(const Row& row);
  void ChoosePicture(const Row& row);
  void Reset(const Row& row);
  // Gives the form's font to the buttons (all of them when none are selected), as one step.
  void ApplyFormFont();

 signals:
  // The document changed through the browser.
  void changed();
  // A button got a new name.
  void renamed(const QString& from, const QString& to);

 private:
  void Rebuild();
  void RebuildLater();
  void ShowHelp();
  // Opens the current row's editor unless it is open.
  void EditCurrent();
  void ApplyFilter();
  // Applies a new value: `apply` changes one button (or the form) and returns a failure message,
  // or "" on success. On any failure nothing changes and the message is shown.
  bool Apply(const QString& label, const std::function<QString(headless::Site*)>& apply);
  void PutMember(const Row& row, const Variant& value);
  void SetFormFont(FontRef font);
  void ShowError(const QString& message);
  void ShowNotice(const QString& message);
  const Row* RowNamed(const QString& name) const;
  std::vector<headless::Site*> Sites() const;

  Document* document_ = nullptr;
  Editor* editor_ = nullptr;
  std::vector<std::string> buttons_;
  std::vector<Row> rows_;
  bool alphabetical_ = false;
  bool rebuildPending_ = false;

  QLineEdit* filter_;
  QTreeWidget* tree_;
  ValueDelegate* delegate_;
  QLabel* help_;
  QLabel* notice_;
  QLabel* error_;
};

}  // namespace larkspur::designer
