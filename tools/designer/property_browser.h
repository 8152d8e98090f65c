// The property browser: every property of the selected buttons in the type library's order (or
// alphabetically), each shown and edited as the type library describes it, the help string of
// the current one under the grid, and the message of a refused entry.
//
// With nothing selected it shows the form's own properties. With several buttons selected a
// value is shown when they all share it, and an edit goes to all of them.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/designer/canvas.h"
#include "tools/designer/document.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace larkspur::designer {

class PropertyBrowser : public QWidget {
  Q_OBJECT

 public:
  explicit PropertyBrowser(QWidget* parent = nullptr);

  // The buttons to show (none: the form). The document and editor belong to the window.
  void SetTarget(Document* document, Editor* editor, std::vector<std::string> buttons);
  // Shows the values again after a change made elsewhere.
  void Reload();
  void SetAlphabetical(bool alphabetical);
  bool Alphabetical() const { return alphabetical_; }

  // Makes a row current, which opens its editor; false when there is no such row.
  bool SelectRow(const QString& name);
  // Opens the editor of a text row with `text` typed into it, the focus in the editor.
  void StartTyping(const QString& name, const QString& text);
  // The text shown for a row's value, and the message of the last refused entry ("" if none).
  QString ValueText(const QString& name) const;
  QString ErrorText() const;
  QString HelpText() const;
  QTreeWidget* tree() const { return tree_; }

 signals:
  // The document changed through the browser.
  void changed();
  // A button got a new name.
  void renamed(const QString& from, const QString& to);

 private:
  enum class Kind { Name, Left, Top, Width, Height, FormWidth, FormHeight, FormFont, FormBackColor,
                    FormDefault, FormCancel, Member };
  struct Row {
    QString name;
    Kind kind;
    const void* member;  // typelib::Member for Kind::Member
  };

  void Rebuild();
  QString Text(const Row& row) const;
  // The same for the given buttons (the selection's sites, looked up once for many rows).
  QString Text(const Row& row, const std::vector<headless::Site*>& sites) const;
  void OpenEditor(QTreeWidgetItem* item);
  // Applies a new value: `apply` changes one button (or the form) and returns a failure message,
  // or "" on success. On any failure nothing changes and the message is shown.
  void Apply(const QString& label, const std::function<QString(headless::Site*)>& apply);
  void ShowError(const QString& message);
  const Row* RowOf(QTreeWidgetItem* item) const;
  std::vector<headless::Site*> Sites() const;

  Document* document_ = nullptr;
  Editor* editor_ = nullptr;
  std::vector<std::string> buttons_;
  std::vector<Row> rows_;
  bool alphabetical_ = false;

  QTreeWidget* tree_;
  QLabel* help_;
  QLabel* error_;
};

}  // namespace larkspur::designer
