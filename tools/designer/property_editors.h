// The editors of the property grid: one factory per kind of value, each making the editor a
// value cell opens on one click, and the item delegate that places them in the cell (the row
// keeps its height) and commits them: Enter or leaving the editor commits, Escape cancels.
#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QWidget>
#include <functional>

#include "tools/designer/property_rows.h"

class QToolButton;

namespace larkspur::designer {

class PropertyBrowser;

// An open editor: the field that takes the keys, a "..." button for the values chosen in a
// dialog, and a reset button when the value differs from its default.
class ValueEditor : public QWidget {
  Q_OBJECT

 public:
  ValueEditor(QWidget* parent, QWidget* field);
  QWidget* field() const { return field_; }
  QToolButton* more() const { return more_; }    // null when the value has no chooser
  QToolButton* reset() const { return reset_; }  // null when the value is its default
  QToolButton* AddMore();
  QToolButton* AddReset();
  // What committing the typed value does (nothing for values that are chosen).
  void SetCommit(std::function<void()> commit) { commit_ = std::move(commit); }
  void Commit() {
    if (commit_) commit_();
  }
  // The view let go of the editor: nothing it does from now on commits or cancels.
  void Release() {
    released_ = true;
    commit_ = {};
  }

 signals:
  // Enter: commit and close. Escape: close, the value as it was. Leaving the editor: commit.
  void commitRequested();
  void cancelRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* field_;
  QToolButton* more_ = nullptr;
  QToolButton* reset_ = nullptr;
  std::function<void()> commit_;
  bool released_ = false;
};

// Makes the editor of a row, filled with its value, through the factory of the row's kind of
// value.
ValueEditor* MakeEditor(PropertyBrowser& browser, const Row& row, QWidget* parent);

// The delegate of the value column: editors from MakeEditor, sized to the cell, and one row
// height for every row, open editor or not.
class ValueDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit ValueDelegate(PropertyBrowser& browser);
  // The height of every row: an editor's field fits in it.
  int RowHeight() const;
  // The open editor, and the row it edits.
  ValueEditor* Open() const { return open_; }
  // Commits the open editor and closes it.
  void Finish();
  // The view closes `editor`: it is no longer the open one.
  void Closing(QWidget* editor);
  QModelIndex OpenIndex() const { return open_ ? QModelIndex(openIndex_) : QModelIndex(); }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

 private:
  PropertyBrowser& browser_;
  mutable QPointer<ValueEditor> open_;
  mutable QPersistentModelIndex openIndex_;
};

}  // namespace larkspur::designer

namespace larkspur::designer {

// The grid: a tree widget that tells its delegate when it closes an editor itself (the current
// row moved, the rows were made anew), so that one editor is open at a time.
class PropertyGrid : public QTreeWidget {
  Q_OBJECT

 public:
  using QTreeWidget::QTreeWidget;

 protected:
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};

}  // namespace larkspur::designer
