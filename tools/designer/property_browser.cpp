#include "tools/designer/property_browser.h"

#include <QComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include <larkspur/button.h>
#include <larkspur/dispatch.h>

#include "platform/picture_io.h"
#include "tools/designer/color_chooser.h"
#include "tools/designer/picture_chooser.h"
#include "tools/designer/values.h"

namespace larkspur::designer {
namespace {

using typelib::Access;
using typelib::Member;
using typelib::ValueType;

// A refused entry leaves the change through the editor, which then puts everything back.
struct Refused {};

const Member& MemberOf(const void* member) {
  return *static_cast<const Member*>(member);
}

QIcon Swatch(const QColor& color) {
  QPixmap pixmap(12, 12);
  pixmap.fill(color.isValid() ? color : QColor(Qt::transparent));
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.drawRect(0, 0, 11, 11);
  return QIcon(pixmap);
}

// A value cell: a text and a "..." button.
struct Chooser {
  QWidget* widget;
  QLineEdit* text;
  QToolButton* more;
};
Chooser MakeChooser(QWidget* parent, const QString& value, bool editable) {
  auto* widget = new QWidget(parent);
  auto* layout = new QHBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* text = new QLineEdit(value, widget);
  text->setReadOnly(!editable);
  text->setFrame(false);
  auto* more = new QToolButton(widget);
  more->setText("...");
  more->setObjectName("more");
  layout->addWidget(text, 1);
  layout->addWidget(more);
  widget->setFocusProxy(text);
  return {widget, text, more};
}

}  // namespace

PropertyBrowser::PropertyBrowser(QWidget* parent) : QWidget(parent) {
  setObjectName("properties");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("propertyGrid");
  tree_->setColumnCount(2);
  tree_->setHeaderLabels({tr("Property"), tr("Value")});
  tree_->setRootIsDecorated(false);
  tree_->setAlternatingRowColors(true);
  tree_->setUniformRowHeights(true);
  tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  tree_->header()->setStretchLastSection(true);
  error_ = new QLabel(this);
  error_->setObjectName("propertyError");
  error_->setWordWrap(true);
  error_->setStyleSheet("color: #b00000");
  error_->hide();
  help_ = new QLabel(this);
  help_->setObjectName("propertyHelp");
  help_->setWordWrap(true);
  help_->setMinimumHeight(48);
  help_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  help_->setFrameShape(QFrame::StyledPanel);
  layout->addWidget(tree_, 1);
  layout->addWidget(error_);
  layout->addWidget(help_);

  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
            if (previous) tree_->removeItemWidget(previous, 1);
            OpenEditor(current);
          });
}

void PropertyBrowser::SetTarget(Document* document, Editor* editor,
                                std::vector<std::string> buttons) {
  document_ = document;
  editor_ = editor;
  buttons_ = std::move(buttons);
  error_->hide();
  Rebuild();
}

void PropertyBrowser::SetAlphabetical(bool alphabetical) {
  alphabetical_ = alphabetical;
  Rebuild();
}

std::vector<headless::Site*> PropertyBrowser::Sites() const {
  std::vector<headless::Site*> sites;
  if (!document_) return sites;
  for (const std::string& name : buttons_)
    if (headless::Site* site = document_->Find(name)) sites.push_back(site);
  return sites;
}

void PropertyBrowser::Rebuild() {
  const QString current = tree_->currentItem() ? tree_->currentItem()->text(0) : QString();
  // Editors going away report nothing: their edit belongs to what was shown before.
  if (QTreeWidgetItem* item = tree_->currentItem())
    if (QWidget* editor = tree_->itemWidget(item, 1)) {
      editor->blockSignals(true);
      for (QObject* child : editor->findChildren<QObject*>()) child->blockSignals(true);
    }
  rows_.clear();
  tree_->clear();
  if (!document_) return;
  if (Sites().empty()) {
    rows_ = {{"Width", Kind::FormWidth, nullptr},   {"Height", Kind::FormHeight, nullptr},
             {"Font", Kind::FormFont, nullptr},     {"BackColor", Kind::FormBackColor, nullptr},
             {"Default", Kind::FormDefault, nullptr}, {"Cancel", Kind::FormCancel, nullptr}};
  } else {
    // The host's own properties of a button first, then the button's in interface order.
    if (Sites().size() == 1) rows_.push_back({"(Name)", Kind::Name, nullptr});
    rows_.push_back({"Left", Kind::Left, nullptr});
    rows_.push_back({"Top", Kind::Top, nullptr});
    rows_.push_back({"Width", Kind::Width, nullptr});
    rows_.push_back({"Height", Kind::Height, nullptr});
    for (const Member& m : typelib::Interface())
      if (m.access != Access::Method) rows_.push_back({ToQString(m.name), Kind::Member, &m});
  }
  if (alphabetical_)
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
      return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });

  tree_->blockSignals(true);
  tree_->clear();
  for (const Row& row : rows_) {
    auto* item = new QTreeWidgetItem(tree_, {row.name, QString()});
    item->setData(0, Qt::UserRole, row.name);
    if (row.kind == Kind::Member && MemberOf(row.member).access == Access::ReadOnly) {
      item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
      item->setForeground(1, palette().brush(QPalette::Disabled, QPalette::Text));
    }
  }
  tree_->blockSignals(false);
  Reload();
  // The row shown before stays current; for a button, the member a user edits by default.
  if (!SelectRow(current) && !Sites().empty()) SelectRow(ToQString(typelib::kUserInterfaceDefault));
}

void PropertyBrowser::Reload() {
  // Values change in place: an edit's own editor may be the one reporting it.
  const std::vector<headless::Site*> sites = Sites();
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tree_->topLevelItem(i);
    const Row* row = RowOf(item);
    if (!row) continue;
    const QString text = Text(*row, sites);
    item->setText(1, text);
    const bool color = row->kind == Kind::FormBackColor ||
                       (row->kind == Kind::Member && MemberOf(row->member).type == ValueType::Color);
    if (color) {
      bool ok = false;
      const uint32_t bits = text.mid(2, 8).toUInt(&ok, 16);
      item->setIcon(1, ok ? Swatch(ShownColor(bits)) : QIcon());
    }
    if (QWidget* editor = tree_->itemWidget(item, 1)) {
      if (auto* box = qobject_cast<QComboBox*>(editor)) {
        box->setCurrentIndex(box->findText(text));
      } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
      } else if (auto* inner = editor->findChild<QLineEdit*>()) {
        inner->setText(text);
      }
    }
  }
}

const PropertyBrowser::Row* PropertyBrowser::RowOf(QTreeWidgetItem* item) const {
  if (!item) return nullptr;
  const QString name = item->data(0, Qt::UserRole).toString();
  for (const Row& row : rows_)
    if (row.name == name) return &row;
  return nullptr;
}

bool PropertyBrowser::SelectRow(const QString& name) {
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tree_->topLevelItem(i);
    if (item->text(0) == name) {
      tree_->setCurrentItem(item, 1);
      return true;
    }
  }
  return false;
}

void PropertyBrowser::StartTyping(const QString& name, const QString& text) {
  if (!SelectRow(name)) return;
  if (auto* line = qobject_cast<QLineEdit*>(tree_->itemWidget(tree_->currentItem(), 1))) {
    line->setText(text);
    line->setFocus(Qt::OtherFocusReason);
  }
}

QString PropertyBrowser::ValueText(const QString& name) const {
  for (const Row& row : rows_)
    if (row.name == name) return Text(row);
  return {};
}

QString PropertyBrowser::ErrorText() const {
  return error_->isVisible() || !error_->isHidden() ? error_->text() : QString();
}

QString PropertyBrowser::HelpText() const {
  return help_->text();
}

QString PropertyBrowser::Text(const Row& row) const {
  return Text(row, Sites());
}

QString PropertyBrowser::Text(const Row& row, const std::vector<headless::Site*>& sites) const {
  if (!document_) return {};
  headless::Form& form = document_->form();
  const auto shared = [&](const std::function<QString(headless::Site*)>& text) {
    if (sites.empty()) return QString();
    const QString first = text(sites.front());
    for (headless::Site* site : sites)
      if (text(site) != first) return QString();  // the selected buttons differ
    return first;
  };
  const auto name = [](headless::Site* s) { return s ? ToQString(s->Name()) : QString("(None)"); };
  switch (row.kind) {
    case Kind::Name: return shared([](headless::Site* s) { return ToQString(s->Name()); });
    case Kind::Left: return shared([](headless::Site* s) { return QString::number(s->Left()); });
    case Kind::Top: return shared([](headless::Site* s) { return QString::number(s->Top()); });
    case Kind::Width: return shared([](headless::Site* s) { return QString::number(s->Width()); });
    case Kind::Height: return shared([](headless::Site* s) { return QString::number(s->Height()); });
    case Kind::FormWidth: return QString::number(form.Width());
    case Kind::FormHeight: return QString::number(form.Height());
    case Kind::FormFont: return form.Font() ? FontText(*form.Font()) : QString("(None)");
    case Kind::FormBackColor: return ColorText(form.BackColor());
    case Kind::FormDefault: return name(form.Default());
    case Kind::FormCancel: return name(form.Cancel());
    case Kind::Member: {
      const Member& member = MemberOf(row.member);
      if (sites.empty()) return {};
      Variant first;
      if (dispatch::GetProperty(sites.front()->As<Button>(), member.name, &first) != S_OK)
        return {};
      const QString text = designer::ValueText(member, first);
      for (size_t i = 1; i < sites.size(); ++i) {
        Variant value;
        if (dispatch::GetProperty(sites[i]->As<Button>(), member.name, &value) != S_OK) return {};
        // Equal values show alike without being spelled out; fonts and pictures are objects of
        // each button's own that may still show alike.
        if (value != first && designer::ValueText(member, value) != text) return {};
      }
      return text;
    }
  }
  return {};
}

void PropertyBrowser::ShowError(const QString& message) {
  error_->setText(message);
  error_->setVisible(!message.isEmpty());
}

void PropertyBrowser::Apply(const QString& label,
                            const std::function<QString(headless::Site*)>& apply) {
  if (!document_) return;
  QString failure;
  try {
    editor_->Change(label, [&] {
      const auto sites = Sites();
      if (sites.empty()) {
        failure = apply(nullptr);
        if (!failure.isEmpty()) throw Refused{};
      }
      for (headless::Site* site : sites) {
        failure = apply(site);
        if (!failure.isEmpty()) throw Refused{};
      }
    });
  } catch (const Refused&) {
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  ShowError(failure);
  Reload();
  if (failure.isEmpty()) emit changed();
}

// ---------------------------------------------------------------------------------------------
// Editors, one per kind of value
// ---------------------------------------------------------------------------------------------
void PropertyBrowser::OpenEditor(QTreeWidgetItem* item) {
  const Row* found = RowOf(item);
  if (!found) {
    help_->clear();
    return;
  }
  const Row row = *found;
  const QString value = Text(row);
  const Member* member = row.kind == Kind::Member ? &MemberOf(row.member) : nullptr;
  help_->setText(member ? "<b>" + row.name + "</b><br>" + ToQString(member->helpString)
                        : "<b>" + row.name + "</b>");
  if (member && member->access == Access::ReadOnly) return;

  // Puts a value into every selected button through dispatch, as a host's browser does.
  const auto put = [this, row](const Variant& v) {
    Apply(tr("Set %1").arg(row.name), [&](headless::Site* site) -> QString {
      dispatch::ExcepInfo excep;
      const HRESULT hr =
          dispatch::PutProperty(site->As<Button>(), MemberOf(row.member).name, v, &excep);
      return hr == S_OK ? QString() : DispatchMessage(hr, excep.description);
    });
  };

  QWidget* editor = nullptr;
  const ValueType type = member ? member->type : ValueType::Void;
  if (type == ValueType::Enumeration || type == ValueType::Boolean ||
      row.kind == Kind::FormDefault || row.kind == Kind::FormCancel) {
    auto* box = new QComboBox(tree_);
    if (type == ValueType::Enumeration) {
      for (const EnumMember& m : member->enumeration->members) box->addItem(ChoiceText(m), m.value);
    } else if (type == ValueType::Boolean) {
      box->addItem("True", true);
      box->addItem("False", false);
    } else {
      box->addItem("(None)", QString());
      for (headless::Site* site : document_->Buttons())
        box->addItem(ToQString(site->Name()), ToQString(site->Name()));
    }
    box->setCurrentIndex(box->findText(value));
    connect(box, &QComboBox::activated, this, [this, box, row, type, put](int index) {
      const QVariant data = box->itemData(index);
      if (type == ValueType::Enumeration) {
        put(Variant(int32_t(data.toInt())));
      } else if (type == ValueType::Boolean) {
        put(Variant(VBool{ToBool16(data.toBool())}));
      } else {
        const std::string name = data.toString().toStdString();
        Apply(tr("Set %1").arg(row.name), [&](headless::Site*) -> QString {
          headless::Site* target = name.empty() ? nullptr : document_->Find(name);
          if (row.kind == Kind::FormDefault)
            document_->SetDefault(target);
          else
            document_->SetCancel(target);
          return {};
        });
      }
    });
    editor = box;
  } else if (type == ValueType::Color || row.kind == Kind::FormBackColor) {
    Chooser c = MakeChooser(tree_, value, true);
    const auto apply = [this, row, put](OLE_COLOR color) {
      if (row.kind == Kind::FormBackColor) {
        Apply(tr("Set BackColor"), [&](headless::Site*) -> QString {
          document_->SetFormBackColor(color);
          return {};
        });
      } else {
        put(Variant(int32_t(color)));
      }
    };
    connect(c.text, &QLineEdit::editingFinished, this, [this, text = c.text, row, put] {
      const QString value = Text(row);
      if (text->text() == value) return;
      if (row.kind == Kind::FormBackColor) {
        Variant v;
        if (dispatch::ChangeType(Variant(ToString16(text->text())), ValueType::Color, &v) !=
            S_OK) {
          ShowError(DispatchMessage(DISP_E_TYPEMISMATCH, {}));
          text->setText(value);
          return;
        }
        Apply(tr("Set BackColor"), [&](headless::Site*) -> QString {
          document_->SetFormBackColor(uint32_t(std::get<int32_t>(v)));
          return {};
        });
      } else {
        put(Variant(ToString16(text->text())));
      }
    });
    connect(c.more, &QToolButton::clicked, this, [this, value, apply] {
      bool ok = false;
      const uint32_t current = value.mid(2, 8).toUInt(&ok, 16);
      if (auto chosen = ColorChooser::Choose(this, ok ? current : 0x8000000F)) apply(*chosen);
    });
    editor = c.widget;
  } else if (type == ValueType::Font || row.kind == Kind::FormFont) {
    Chooser c = MakeChooser(tree_, value, false);
    connect(c.more, &QToolButton::clicked, this, [this, row] {
      const FontRef base = row.kind == Kind::FormFont
                               ? document_->form().Font()
                               : (Sites().empty() ? nullptr : Sites().front()->As<Button>().get_Font());
      bool ok = false;
      const QFont chosen = QFontDialog::getFont(&ok, base ? ToQFont(*base) : QFont(), this);
      if (!ok) return;
      FontRef font = FromQFont(chosen, base.get());
      if (row.kind == Kind::FormFont) {
        Apply(tr("Set Font"), [&](headless::Site*) -> QString {
          document_->SetFormFont(font);
          return {};
        });
      } else {
        Apply(tr("Set Font"), [&](headless::Site* site) -> QString {
          // Each button gets a font object of its own, as a property page gives it.
          dispatch::ExcepInfo excep;
          const HRESULT hr = dispatch::PutProperty(site->As<Button>(), "Font",
                                                   Variant(std::make_shared<Font>(*font)), &excep);
          return hr == S_OK ? QString() : DispatchMessage(hr, excep.description);
        });
      }
    });
    editor = c.widget;
  } else if (type == ValueType::Picture) {
    Chooser c = MakeChooser(tree_, value, false);
    auto* menu = new QMenu(c.more);
    menu->addAction("(None)", this, [put] { put(Variant(NoObject{})); });
    menu->addAction("(Empty)", this, [put] { put(Variant(MakeEmptyPicture())); });
    menu->addAction(tr("Choose a file..."), this, [this, put] {
      if (PictureRef picture = ChoosePicture(this, *document_)) put(Variant(picture));
    });
    c.more->setMenu(menu);
    c.more->setPopupMode(QToolButton::InstantPopup);
    editor = c.widget;
  } else {
    auto* line = new QLineEdit(value, tree_);
    line->setFrame(false);
    connect(line, &QLineEdit::editingFinished, this, [this, line, row, put] {
      const QString text = line->text();
      if (text == Text(row)) return;
      const auto number = [&](int low, int high, int* out) -> QString {
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok) return DispatchMessage(DISP_E_TYPEMISMATCH, {});
        if (n < low || n > high)
          return tr("The value must be between %1 and %2.").arg(low).arg(high);
        *out = n;
        return {};
      };
      switch (row.kind) {
        case Kind::Member: put(Variant(ToString16(text))); return;
        case Kind::Name: {
          QString old;
          bool done = false;
          Apply(tr("Rename"), [&](headless::Site* site) -> QString {
            old = QString::fromStdString(site->Name());
            if (!document_->Rename(site->Name(), text.toStdString()))
              return tr("\"%1\" is empty or already the name of a button.").arg(text);
            buttons_ = {text.toStdString()};
            done = true;
            return {};
          });
          // Later: the selection that follows the new name rebuilds the grid, editor included.
          // (The canvas has dropped the old name by now, and with it this browser's target.)
          if (done)
            QMetaObject::invokeMethod(
                this, [this, old, text] { emit renamed(old, text); }, Qt::QueuedConnection);
          return;
        }
        case Kind::FormWidth:
        case Kind::FormHeight:
          Apply(tr("Resize form"), [&](headless::Site*) -> QString {
            int n = 0;
            if (QString failure = number(16, 16384, &n); !failure.isEmpty()) return failure;
            headless::Form& form = document_->form();
            if (row.kind == Kind::FormWidth)
              document_->SetFormSize(n, form.Height());
            else
              document_->SetFormSize(form.Width(), n);
            return {};
          });
          return;
        default:
          Apply(row.kind == Kind::Left || row.kind == Kind::Top ? tr("Move") : tr("Resize"),
                [&](headless::Site* site) -> QString {
                  const bool place = row.kind == Kind::Left || row.kind == Kind::Top;
                  int n = 0;
                  if (QString failure = number(place ? -32767 : 1, place ? 32767 : 16384, &n);
                      !failure.isEmpty())
                    return failure;
                  Rect r = Document::Bounds(*site);
                  if (row.kind == Kind::Left) r.left = n;
                  if (row.kind == Kind::Top) r.top = n;
                  if (row.kind == Kind::Width) r.width = n;
                  if (row.kind == Kind::Height) r.height = n;
                  document_->SetBounds(*site, r);
                  return {};
                });
          return;
      }
    });
    editor = line;
  }
  editor->setObjectName("valueEditor");
  tree_->setItemWidget(item, 1, editor);
  // The editor takes the focus only when the grid has it: selecting on the canvas keeps the
  // keyboard there.
  if (tree_->hasFocus()) editor->setFocus();
}

}  // namespace larkspur::designer
