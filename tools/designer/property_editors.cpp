#include "tools/designer/property_editors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include <larkspur/button.h>

#include "tools/designer/property_browser.h"
#include "tools/designer/values.h"

namespace larkspur::designer {
namespace {

using typelib::ValueType;

// Runs `action` once the event that asked for it is over: a chooser's dialog, or an edit that
// rebuilds the grid, must not run inside the editor it may take away.
void Later(PropertyBrowser& browser, std::function<void()> action) {
  QTimer::singleShot(0, &browser, std::move(action));
}

QLineEdit* MakeLine(const QString& value, bool editable) {
  auto* line = new QLineEdit(value);
  line->setFrame(false);
  line->setReadOnly(!editable);
  return line;
}

// ---- One factory per kind of value --------------------------------------------------------
// Strings and numbers, typed; the text is applied when it changed.
ValueEditor* TextEditor(PropertyBrowser& browser, const Row& row, const QString& value,
                        QWidget* parent) {
  QLineEdit* line = MakeLine(value, true);
  auto* editor = new ValueEditor(parent, line);
  editor->SetCommit([&browser, row, line, value] {
    if (line->text() != value) browser.ApplyText(row, line->text());
  });
  return editor;
}

// Enumerations and yes/no values, from a list; a choice applies at once.
ValueEditor* ChoiceEditor(PropertyBrowser& browser, const Row& row, const QString& value,
                          QWidget* parent) {
  auto* box = new QComboBox;
  if (row.Type() == ValueType::Enumeration) {
    for (const EnumMember& m : row.member->enumeration->members)
      box->addItem(ChoiceText(m), QVariant::fromValue(m.value));
  } else {
    box->addItem("True", true);
    box->addItem("False", false);
  }
  box->setCurrentIndex(box->findText(value));
  auto* editor = new ValueEditor(parent, box);
  QObject::connect(box, &QComboBox::activated, editor, [&browser, row, box](int index) {
    const QVariant data = box->itemData(index);
    const Variant v = row.Type() == ValueType::Enumeration ? Variant(int32_t(data.toInt()))
                                                           : Variant(VBool{ToBool16(data.toBool())});
    if (box->itemText(index) != browser.ValueText(row.name)) browser.ApplyValue(row, v);
  });
  return editor;
}

// The form's default and cancel buttons: one of its buttons, or none.
ValueEditor* ButtonEditor(PropertyBrowser& browser, const Row& row, const QString& value,
                          QWidget* parent) {
  auto* box = new QComboBox;
  box->addItem("(None)", QString());
  for (headless::Site* site : browser.document()->Buttons())
    box->addItem(ToQString(site->Name()), ToQString(site->Name()));
  box->setCurrentIndex(box->findText(value));
  auto* editor = new ValueEditor(parent, box);
  QObject::connect(box, &QComboBox::activated, editor, [&browser, row, box](int index) {
    if (box->itemText(index) != browser.ValueText(row.name))
      browser.ApplyRole(row, box->itemData(index).toString().toStdString());
  });
  return editor;
}

// Colours: typed ("&H8000000F&", "0x00FF00FF"), or from the chooser.
ValueEditor* ColorEditor(PropertyBrowser& browser, const Row& row, const QString& value,
                         QWidget* parent) {
  ValueEditor* editor = TextEditor(browser, row, value, parent);
  QObject::connect(editor->AddMore(), &QToolButton::clicked, editor,
                   [&browser, row] { Later(browser, [&browser, row] { browser.ChooseColor(row); }); });
  return editor;
}

// Fonts, from the chooser.
ValueEditor* FontEditor(PropertyBrowser& browser, const Row& row, const QString& value,
                        QWidget* parent) {
  auto* editor = new ValueEditor(parent, MakeLine(value, false));
  QObject::connect(editor->AddMore(), &QToolButton::clicked, editor,
                   [&browser, row] { Later(browser, [&browser, row] { browser.ChooseFont(row); }); });
  return editor;
}

// Pictures: a file, or one of the two kinds of no picture, named for what they do.
ValueEditor* PictureEditor(PropertyBrowser& browser, const Row& row, const QString& value,
                           QWidget* parent) {
  auto* editor = new ValueEditor(parent, MakeLine(value, false));
  QToolButton* more = editor->AddMore();
  auto* menu = new QMenu(more);
  const bool state = IsStatePicture(row.member->name);
  const auto put = [&browser, row](Variant v) {
    return [&browser, row, v] { Later(browser, [&browser, row, v] { browser.ApplyValue(row, v); }); };
  };
  menu->addAction(QObject::tr("Choose a File..."), editor, [&browser, row] {
    Later(browser, [&browser, row] { browser.ChoosePicture(row); });
  });
  menu->addSeparator();
  menu->addAction(state ? QObject::tr("(use Picture)") : QObject::tr("(None)"), editor,
                  put(Variant(NoObject{})));
  menu->addAction(state ? QObject::tr("(no picture in this state)") : QObject::tr("(Empty)"),
                  editor, put(Variant(MakeEmptyPicture())));
  more->setMenu(menu);
  more->setPopupMode(QToolButton::InstantPopup);
  return editor;
}

using Factory = ValueEditor* (*)(PropertyBrowser&, const Row&, const QString&, QWidget*);

Factory FactoryFor(const Row& row) {
  if (row.kind == RowKind::FormDefault || row.kind == RowKind::FormCancel) return ButtonEditor;
  switch (row.Type()) {
    case ValueType::Enumeration:
    case ValueType::Boolean: return ChoiceEditor;
    case ValueType::Color: return ColorEditor;
    case ValueType::Font: return FontEditor;
    case ValueType::Picture: return PictureEditor;
    default: return TextEditor;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ValueEditor
// ---------------------------------------------------------------------------------------------
ValueEditor::ValueEditor(QWidget* parent, QWidget* field) : QWidget(parent), field_(field) {
  setObjectName("valueEditor");
  setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(field, 1);
  field->setObjectName("valueField");
  setFocusProxy(field);
  field->installEventFilter(this);
}

QToolButton* ValueEditor::AddMore() {
  more_ = new QToolButton(this);
  more_->setObjectName("more");
  more_->setText("...");
  more_->setFocusPolicy(Qt::NoFocus);
  layout()->addWidget(more_);
  return more_;
}

QToolButton* ValueEditor::AddReset() {
  reset_ = new QToolButton(this);
  reset_->setObjectName("reset");
  reset_->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
  reset_->setToolTip(tr("Reset to the default"));
  reset_->setFocusPolicy(Qt::NoFocus);
  reset_->setAutoRaise(true);
  layout()->addWidget(reset_);
  return reset_;
}

bool ValueEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched != field_ || released_) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const auto* box = qobject_cast<QComboBox*>(field_);
    if (box && box->view() && box->view()->isVisible()) return false;  // the list takes it
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      emit commitRequested();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      emit cancelRequested();
      return true;
    }
  } else if (event->type() == QEvent::FocusOut) {
    // A list that drops down, or a menu, keeps the editor; anything else leaving it commits.
    // Looked at once the event is over: a view that closes the editor itself takes the focus
    // back first, and has let go of the editor by then.
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
      QTimer::singleShot(0, this, [this] {
        QWidget* now = QApplication::focusWidget();
        if (!released_ && (!now || !isAncestorOf(now)) && now != this) emit commitRequested();
      });
  }
  return false;
}

ValueEditor* MakeEditor(PropertyBrowser& browser, const Row& row, QWidget* parent) {
  const QString value = browser.ValueText(row.name);
  ValueEditor* editor = FactoryFor(row)(browser, row, value, parent);
  if (browser.IsBold(row.name))
    QObject::connect(editor->AddReset(), &QToolButton::clicked, editor,
                     [&browser, row] { Later(browser, [&browser, row] { browser.Reset(row); }); });
  return editor;
}

// ---------------------------------------------------------------------------------------------
// ValueDelegate
// ---------------------------------------------------------------------------------------------
ValueDelegate::ValueDelegate(PropertyBrowser& browser) : QStyledItemDelegate(&browser), browser_(browser) {}

int ValueDelegate::RowHeight() const {
  // As tall as a list field needs, so an editor opening leaves every row where it was.
  static const int height = [] {
    QComboBox box;
    QLineEdit line;
    line.setFrame(false);
    return std::max({box.minimumSizeHint().height() - 4, line.sizeHint().height(),
                     QFontMetrics(QApplication::font()).height() + 6});
  }();
  return height;
}

QWidget* ValueDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                     const QModelIndex& index) const {
  const Row* row = browser_.RowAt(index);
  if (!row || row->ReadOnly() || index.column() != 1) return nullptr;
  ValueEditor* editor = MakeEditor(browser_, *row, parent);
  auto* self = const_cast<ValueDelegate*>(this);
  connect(editor, &ValueEditor::commitRequested, self, [self, editor] {
    if (editor == self->open_) self->Finish();
  });
  connect(editor, &ValueEditor::cancelRequested, self, [self, editor] {
    editor->SetCommit({});
    emit self->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
  });
  open_ = editor;
  openIndex_ = index;
  return editor;
}

void ValueDelegate::setEditorData(QWidget*, const QModelIndex&) const {
  // Each editor is made with its value, and a value that changes while it is open (undo, a
  // chooser) makes the grid anew.
}

void ValueDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const {
  if (auto* value = qobject_cast<ValueEditor*>(editor)) {
    // Committed once: leaving the editor after Enter commits nothing more.
    value->Commit();
    value->SetCommit({});
  }
}

void ValueDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                         const QModelIndex&) const {
  editor->setGeometry(option.rect);
}

void ValueDelegate::Finish() {
  ValueEditor* editor = open_;
  if (!editor) return;
  emit commitData(editor);
  // The commit may have made the grid anew, which let go of the editor already.
  if (open_ == editor) emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ValueDelegate::Closing(QWidget* editor) {
  if (auto* value = qobject_cast<ValueEditor*>(editor)) value->Release();
  if (editor == open_) {
    open_ = nullptr;
    openIndex_ = QPersistentModelIndex();
  }
}

void ValueDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  const_cast<ValueDelegate*>(this)->Closing(editor);
  QStyledItemDelegate::destroyEditor(editor, index);
}

void PropertyGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (auto* delegate = qobject_cast<ValueDelegate*>(itemDelegate())) delegate->Closing(editor);
  QTreeWidget::closeEditor(editor, hint);
}

QSize ValueDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(RowHeight());
  return size;
}

}  // namespace larkspur::designer
