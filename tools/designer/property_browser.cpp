/*
 * Shows the properties of the selected buttons, or of the form, as rows of a two-column grid and
 * carries edits back into the document. Rebuild makes the rows and their items, Reload fills in
 * values, icons and bold type, and ValueDelegate opens an editor in the value column. The editors
 * call ApplyText, ApplyValue, ApplyRole or a chooser, which lead to Apply; that runs the edit as
 * one labelled change, shows a failure under the grid and refreshes it. Selected buttons are kept
 * by name and looked up anew through Sites for each use. Row pointers point into rows_ and last
 * only until the next Rebuild.
 */
#include "tools/designer/property_browser.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include <larkspur/button.h>
#include <larkspur/dispatch.h>

#include "tools/designer/color_chooser.h"
#include "tools/designer/font_chooser.h"
#include "tools/designer/picture_chooser.h"
#include "tools/designer/property_editors.h"
#include "tools/designer/values.h"

namespace larkspur::designer {
namespace {

using typelib::ValueType;

// A refused entry leaves the change through the editor, which then puts everything back.
struct Refused {};

// The colour a value names; where it draws in another, the lower right half shows that one.
QIcon Swatch(const QColor& shown, std::optional<COLORREF> drawn) {
  QPixmap pixmap(12, 12);
  pixmap.fill(shown.isValid() ? shown : QColor(Qt::transparent));
  QPainter p(&pixmap);
  if (drawn) {
    const QPoint corner[] = {{12, 0}, {12, 12}, {0, 12}};
    p.setPen(Qt::NoPen);
    // A COLORREF has red in its lowest byte, so 0x000080FF gives red 255, green 128, blue 0.
    p.setBrush(QColor(int(*drawn & 0xFF), int((*drawn >> 8) & 0xFF), int((*drawn >> 16) & 0xFF)));
    p.drawPolygon(corner, 3);
  }
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  // The one-pixel outline of an 11 by 11 rectangle covers pixels 0 to 11, the edge of the 12-pixel
  // icon; a size of 12 would lose the right and bottom lines.
  p.drawRect(0, 0, 11, 11);
  return QIcon(pixmap);
}

// Returns the message to show, or an empty string when the text is a whole number within low and
// high, both included. Only then is *out written. Blanks around the number are accepted; "12.5"
// and empty text get the type mismatch message.
QString NumberFailure(const QString& text, int low, int high, int* out) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  if (!ok) return DispatchMessage(DISP_E_TYPEMISMATCH, {});
  if (n < low || n > high) return QObject::tr("The value must be between %1 and %2.").arg(low).arg(high);
  *out = n;
  return {};
}

}  // namespace

PropertyBrowser::PropertyBrowser(QWidget* parent) : QWidget(parent) {
  setObjectName("properties");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  filter_ = new QLineEdit(this);
  filter_->setObjectName("propertyFilter");
  filter_->setPlaceholderText(tr("Filter properties"));
  filter_->setClearButtonEnabled(true);
  // A PropertyGrid, not a plain QTreeWidget: its closeEditor tells the delegate to let go of an
  // editor before the view closes it, which keeps the delegate's record of the open editor right.
  tree_ = new PropertyGrid(this);
  tree_->setObjectName("propertyGrid");
  tree_->setColumnCount(2);
  tree_->setHeaderLabels({tr("Property"), tr("Value")});
  tree_->setRootIsDecorated(false);
  tree_->setAlternatingRowColors(true);
  tree_->setUniformRowHeights(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Editors open on one click, on either column, by the handlers below.
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  tree_->header()->setStretchLastSection(true);
  // The browser is the delegate's parent and so deletes it; setItemDelegate does not take
  // ownership.
  delegate_ = new ValueDelegate(*this);
  tree_->setItemDelegate(delegate_);
  error_ = new QLabel(this);
  error_->setObjectName("propertyError");
  error_->setWordWrap(true);
  error_->setStyleSheet("color: #b00000");
  error_->hide();
  notice_ = new QLabel(this);
  notice_->setObjectName("propertyNotice");
  notice_->setWordWrap(true);
  notice_->setStyleSheet("color: #004a9f");
  notice_->hide();
  help_ = new QLabel(this);
  help_->setObjectName("propertyHelp");
  help_->setWordWrap(true);
  help_->setMinimumHeight(help_->fontMetrics().lineSpacing() * 3 + 8);
  help_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  help_->setFrameShape(QFrame::StyledPanel);
  help_->setTextFormat(Qt::RichText);
  layout->addWidget(filter_);
  layout->addWidget(tree_, 1);
  layout->addWidget(error_);
  layout->addWidget(notice_);
  layout->addWidget(help_);

  connect(filter_, &QLineEdit::textChanged, this, &PropertyBrowser::ApplyFilter);
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    ShowHelp();
    // The keyboard or the pointer in the grid moved to the row: its editor opens. A row made
    // current by a new selection on the canvas leaves the keyboard there.
    if (current && tree_->hasFocus()) EditCurrent();
  });
  // A press on the row that is already current changes no current item, so the handler above stays
  // silent and this one opens the editor. On a new row both may run; EditCurrent does nothing the
  // second time because the editor is already open at that index.
  connect(tree_, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* item, int column) {
    if (item == tree_->currentItem()) EditCurrent();
    // A list opens at once under a click on its value: one click to the choices.
    if (ValueEditor* editor = CurrentEditor(); editor && column == 1)
      if (auto* box = qobject_cast<QComboBox*>(editor->field()))
        QTimer::singleShot(0, box, [box] { box->showPopup(); });
  });
}

// A null document leaves the grid empty. Messages about the previous target are hidden, since they
// would not fit the new one.
void PropertyBrowser::SetTarget(Document* document, Editor* editor,
                                std::vector<std::string> buttons) {
  document_ = document;
  editor_ = editor;
  buttons_ = std::move(buttons);
  error_->hide();
  notice_->hide();
  Rebuild();
}

void PropertyBrowser::SetAlphabetical(bool alphabetical) {
  alphabetical_ = alphabetical;
  Rebuild();
}

// Names that no longer belong to a button are skipped, so the result can be shorter than buttons_.
// An empty result means the form is the target, and also that there is no document.
std::vector<headless::Site*> PropertyBrowser::Sites() const {
  std::vector<headless::Site*> sites;
  if (!document_) return sites;
  for (const std::string& name : buttons_)
    if (headless::Site* site = document_->Find(name)) sites.push_back(site);
  return sites;
}

// Several requests before the event loop runs give one rebuild: exchange returns the old flag, so
// only the first starts the timer. The wait matters because Apply can be called from an open
// editor's commit, and clearing the grid would take that editor away beneath it.
void PropertyBrowser::RebuildLater() {
  if (std::exchange(rebuildPending_, true)) return;
  QTimer::singleShot(0, this, [this] {
    rebuildPending_ = false;
    Rebuild();
  });
}

// The current row is remembered by name, because its item is deleted and its position may differ
// in the new list.
void PropertyBrowser::Rebuild() {
  const QString current = tree_->currentItem() ? tree_->currentItem()->text(0) : QString();
  // Without this, clearing the tree would run the current-item handler, and with it ShowHelp and
  // perhaps EditCurrent, while items and rows_ do not match.
  tree_->blockSignals(true);
  tree_->clear();
  rows_.clear();
  if (document_) {
    rows_ = RowsFor(Sites().size());
    if (alphabetical_)
      std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
      });
    for (size_t i = 0; i < rows_.size(); ++i) {
      auto* item = new QTreeWidgetItem(tree_, {rows_[i].name, QString()});
      // Links the item to its entry in rows_ for RowAt. It has to follow the sort, which moves the
      // entries.
      item->setData(0, Qt::UserRole, qulonglong(i));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                     (rows_[i].ReadOnly() ? Qt::NoItemFlags : Qt::ItemIsEditable));
    }
  }
  tree_->blockSignals(false);
  // New items have no value and are not hidden, so both the values and the filter must be applied
  // again.
  Reload();
  ApplyFilter();
  // The row shown before stays current; for a button, the member a user edits by default.
  if (!SelectRow(current) && !Sites().empty()) SelectRow(ToQString(typelib::kUserInterfaceDefault));
  // Called directly because the current row may not have changed by signal, or there may be none;
  // then the help is cleared.
  ShowHelp();
}

// Updates the existing items in place. An open editor keeps what was typed in it, because the
// delegate's setEditorData does nothing.
void PropertyBrowser::Reload() {
  if (!document_) return;
  const std::vector<headless::Site*> sites = Sites();
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tree_->topLevelItem(i);
    const Row* row = RowAt(tree_->indexFromItem(item));
    if (!row) continue;
    const RowShown shown = ShowRow(*row, *document_, sites);
    const QString& text = shown.text;
    item->setText(1, text);
    if (row->Type() == ValueType::Color) {
      bool ok = false;
      // Skips the two-character prefix and reads up to eight hex digits: "&H8000000F&" gives
      // "8000000F", thus 0x8000000F. Text that does not parse gets neither icon nor note.
      const uint32_t bits = text.mid(2, 8).toUInt(&ok, 16);
      const QString note = ok ? DrawnColorNote(*row, bits) : QString();
      item->setIcon(1, ok ? Swatch(ShownColor(bits), row->member ? DrawnOtherwise(row->member->name, bits)
                                                                  : std::nullopt)
                          : QIcon());
      // ShowHelp reads the note back from this tooltip, so an empty one must be set too, to drop
      // the note of an earlier colour.
      item->setToolTip(1, note);
    }
    // Bold: the value a save writes, as Qt Designer marks a changed property.
    const bool bold = shown.bold;
    QFont font = tree_->font();
    font.setBold(bold);
    item->setFont(0, font);
    item->setFont(1, font);
    // The same role holds the row index in column 0. RowAt always goes to column 0 first, so this
    // flag is not mistaken for an index.
    item->setData(1, Qt::UserRole, bold);
  }
  ShowHelp();
}

// Rows are hidden, not removed, so the indexes into rows_ stay valid. The match is anywhere in the
// name and ignores case: "back" keeps BackColor. A blank filter shows every row.
void PropertyBrowser::ApplyFilter() {
  const QString text = filter_->text().trimmed();
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tree_->topLevelItem(i);
    item->setHidden(!text.isEmpty() && !item->text(0).contains(text, Qt::CaseInsensitive));
  }
}

void PropertyBrowser::ShowHelp() {
  const Row* row = RowAt(tree_->currentIndex());
  if (!row) {
    help_->clear();
    return;
  }
  QString text = designer::HelpText(*row);
  if (row->Type() == ValueType::Color) {
    const QString note = tree_->currentItem()->toolTip(1);
    // The help label is rich text, so the plain note is escaped before it is joined to the markup.
    if (!note.isEmpty()) text += "<br><b>" + note.toHtmlEscaped() + "</b>";
  }
  help_->setText(text);
}

// Accepts an index of either column. Null for an invalid index, an item without a stored number or
// a number past the end of rows_.
const Row* PropertyBrowser::RowAt(const QModelIndex& index) const {
  if (!index.isValid()) return nullptr;
  const QVariant data = index.sibling(index.row(), 0).data(Qt::UserRole);
  if (!data.isValid()) return nullptr;
  const size_t i = size_t(data.toULongLong());
  return i < rows_.size() ? &rows_[i] : nullptr;
}

const Row* PropertyBrowser::RowNamed(const QString& name) const {
  for (const Row& row : rows_)
    if (row.name == name) return &row;
  return nullptr;
}

// Compares the exact name, and finds rows hidden by the filter as well. Making the row current
// runs the current-item handler, which opens an editor only when the grid has the keyboard.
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

ValueEditor* PropertyBrowser::OpenEditor(const QString& name) {
  if (!SelectRow(name)) return nullptr;
  EditCurrent();
  return CurrentEditor();
}

void PropertyBrowser::EditCurrent() {
  QTreeWidgetItem* item = tree_->currentItem();
  // Read-only rows lack the editable flag that Rebuild gives the others, so they never open an
  // editor.
  if (!item || !(item->flags() & Qt::ItemIsEditable)) return;
  const QModelIndex value = tree_->model()->index(tree_->indexOfTopLevelItem(item), 1);
  if (delegate_->OpenIndex() == value) return;
  // The editor of the row before is committed first: one editor is open at a time.
  delegate_->Finish();
  tree_->editItem(item, 1);
}

ValueEditor* PropertyBrowser::CurrentEditor() const {
  ValueEditor* editor = delegate_->Open();
  return editor && editor->isVisible() ? editor : nullptr;
}

// Reads the document, not the text in the grid. The list editors compare a choice with this value
// to tell whether there is anything to apply.
QString PropertyBrowser::ValueText(const QString& name) const {
  const Row* row = RowNamed(name);
  return row && document_ ? designer::ValueText(*row, *document_, Sites()) : QString();
}

bool PropertyBrowser::IsBold(const QString& name) const {
  const Row* row = RowNamed(name);
  // DiffersFromDefault may give no answer; the row then counts as not bold, and MakeEditor adds no
  // reset button.
  return row && document_ && DiffersFromDefault(*row, *document_, Sites()).value_or(false);
}

QString PropertyBrowser::ErrorText() const {
  // isHidden tells whether the label itself was hidden, so a message is also returned while the
  // window around the browser is not on screen.
  return error_->isHidden() ? QString() : error_->text();
}

QString PropertyBrowser::NoticeText() const {
  return notice_->isHidden() ? QString() : notice_->text();
}

QString PropertyBrowser::HelpText() const {
  return help_->text();
}

void PropertyBrowser::ShowError(const QString& message) {
  error_->setText(message);
  error_->setVisible(!message.isEmpty());
}

void PropertyBrowser::ShowNotice(const QString& message) {
  notice_->setText(message);
  notice_->setVisible(!message.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Applying values
// ---------------------------------------------------------------------------------------------
bool PropertyBrowser::Apply(const QString& label,
                            const std::function<QString(headless::Site*)>& apply) {
  // Runs `apply` once for each selected button, or once with null when there is none, which is how
  // the form's rows use it. If the second of three buttons refuses, the third is not tried and the
  // exception carries the refusal out of Change.
  if (!document_) return false;
  QString failure;
  try {
    editor_->Change(label, [&] {
      // Looked up inside the change, and again by Reload afterwards, so that a rename made by
      // `apply` is followed through buttons_.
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
    // Refused needs no handling because the message is already in `failure`; other standard
    // exceptions supply theirs here.
    failure = QString::fromUtf8(e.what());
  }
  // An empty message hides the label, so success removes an earlier error. The notice is always
  // cleared here, so a caller with something to tell must call ShowNotice after Apply, as
  // PutMember does.
  ShowError(failure);
  ShowNotice({});
  Reload();
  if (failure.isEmpty()) emit changed();
  // Bold and the reset button follow the value: the open editor is made anew.
  RebuildLater();
  return failure.isEmpty();
}

void PropertyBrowser::PutMember(const Row& row, const Variant& value) {
  const auto* picture = std::get_if<PictureRef>(&value);
  // True only for a Picture value that holds a picture object with content; a null reference or
  // the empty picture leaves the state pictures alone.
  const bool realPicture = row.member->name == "Picture" && picture && *picture &&
                           (*picture)->Type() != PICTYPE_NONE;
  int cleared = 0;
  Apply(tr("Set %1").arg(row.name), [&](headless::Site* site) -> QString {
    dispatch::ExcepInfo excep;
    Button& button = site->As<Button>();
    const HRESULT hr = dispatch::PutProperty(button, row.member->name, value, &excep);
    // Anything but S_OK counts as a refusal, including other success codes. The description from
    // the button goes into the message.
    if (hr != S_OK) return DispatchMessage(hr, excep.description);
    // Done in the same change as the Picture itself, so one undo step takes both back.
    if (realPicture && ClearNewStatePictures(button)) ++cleared;
    return {};
  });
  if (cleared > 0)
    ShowNotice(tr("Picture now shows in every state: the state pictures held a new button's empty "
                  "pictures, which hide it when hovered, pressed, focused or disabled, and were "
                  "set to (use Picture). Undo takes both back."));
}

void PropertyBrowser::ApplyValue(const Row& row, const Variant& value) {
  // Rows without a member, such as the form's own, are ignored here; they have their own paths.
  if (row.member) PutMember(row, value);
}

void PropertyBrowser::ApplyRole(const Row& row, const std::string& button) {
  Apply(tr("Set %1").arg(row.name), [&](headless::Site*) -> QString {
    // The "(None)" entry of the list carries an empty name, which becomes null and takes the role
    // from whichever button had it.
    headless::Site* target = button.empty() ? nullptr : document_->Find(button);
    if (row.kind == RowKind::FormDefault)
      document_->SetDefault(target);
    else
      document_->SetCancel(target);
    return {};
  });
}

void PropertyBrowser::ApplyText(const Row& row, const QString& text) {
  switch (row.kind) {
    case RowKind::Member:
      // Dispatch converts the text as a host's browser hands it over.
      PutMember(row, Variant(ToString16(text)));
      return;
    case RowKind::Name: {
      QString old;
      bool done = false;
      Apply(tr("Rename"), [&](headless::Site* site) -> QString {
        old = QString::fromStdString(site->Name());
        if (!document_->Rename(site->Name(), text.toStdString()))
          return tr("\"%1\" is empty or already the name of a button.").arg(text);
        // Must be set within the change: Apply reloads the grid right after, and Sites would no
        // longer find the button under its old name.
        buttons_ = {text.toStdString()};
        done = true;
        return {};
      });
      // Later: the selection that follows the new name rebuilds the grid.
      if (done)
        QMetaObject::invokeMethod(
            this, [this, old, text] { emit renamed(old, text); }, Qt::QueuedConnection);
      return;
    }
    case RowKind::FormBackColor: {
      Variant v;
      // Converted before Apply, so text that is no colour starts no change; Reload then puts the
      // old value back in the grid.
      if (dispatch::ChangeType(Variant(ToString16(text)), ValueType::Color, &v) != S_OK) {
        ShowError(DispatchMessage(DISP_E_TYPEMISMATCH, {}));
        Reload();
        return;
      }
      Apply(tr("Set BackColor"), [&](headless::Site*) -> QString {
        // The variant holds colours as signed numbers. The cast keeps the bits: -2147483633
        // becomes 0x8000000F again.
        document_->SetFormBackColor(uint32_t(std::get<int32_t>(v)));
        return {};
      });
      return;
    }
    case RowKind::FormWidth:
    case RowKind::FormHeight:
      Apply(tr("Resize form"), [&](headless::Site*) -> QString {
        int n = 0;
        if (QString failure = NumberFailure(text, kMinFormSide, kMaxSide, &n); !failure.isEmpty())
          return failure;
        // The form does not hide its buttons: it is at least as large as they reach.
        const Document::Extent extent = document_->ButtonsExtent();
        headless::Form& form = document_->form();
        // Only the side being edited is checked. If the rightmost button ends at 300, a width of
        // 300 is accepted and 299 is refused with that button's name.
        if (row.kind == RowKind::FormWidth && n < extent.right)
          return tr("The form cannot be narrower than %1 pixels: %2 reaches that far. Move or "
                    "resize it first.")
              .arg(extent.right)
              .arg(ToQString(extent.rightmost->Name()));
        if (row.kind == RowKind::FormHeight && n < extent.bottom)
          return tr("The form cannot be lower than %1 pixels: %2 reaches that far. Move or "
                    "resize it first.")
              .arg(extent.bottom)
              .arg(ToQString(extent.lowest->Name()));
        if (row.kind == RowKind::FormWidth)
          document_->SetFormSize(n, form.Height());
        else
          document_->SetFormSize(form.Width(), n);
        return {};
      });
      return;
    default: {
      // Positions may be negative, down to -kMaxPlace, while sizes start at 1 and end at kMaxSide.
      const bool place = row.kind == RowKind::Left || row.kind == RowKind::Top;
      Apply(place ? tr("Move") : tr("Resize"), [&](headless::Site* site) -> QString {
        int n = 0;
        if (QString failure = NumberFailure(text, place ? -kMaxPlace : 1, place ? kMaxPlace : kMaxSide, &n);
            !failure.isEmpty())
          return failure;
        // Starts from each button's own bounds and replaces one number. Setting Left to 10 for
        // buttons with tops 5 and 40 lines up their left edges and leaves the tops as they are.
        Rect r = Document::Bounds(*site);
        if (row.kind == RowKind::Left) r.left = n;
        if (row.kind == RowKind::Top) r.top = n;
        if (row.kind == RowKind::Width) r.width = n;
        if (row.kind == RowKind::Height) r.height = n;
        // Width and height can each be within range and still make too large a surface together,
        // so their combination is checked as well.
        if (!SurfaceSizeFits(r.width, r.height))
          return tr("A button of %1 x %2 pixels cannot be drawn: at most %3 pixels in all.")
              .arg(r.width)
              .arg(r.height)
              .arg(kMaxSurfacePixels);
        document_->SetBounds(*site, r);
        return {};
      });
      return;
    }
  }
}

void PropertyBrowser::ChooseColor(const Row& row) {
  bool ok = false;
  const uint32_t current = ValueText(row.name).mid(2, 8).toUInt(&ok, 16);
  // When the shown text holds no hex number, the chooser starts from a fixed colour instead of
  // from 0.
  const std::optional<OLE_COLOR> chosen = ColorChooser::Choose(this, ok ? current : 0x8000000F);
  if (!chosen) return;
  if (row.kind == RowKind::FormBackColor) {
    Apply(tr("Set BackColor"), [&](headless::Site*) -> QString {
      document_->SetFormBackColor(*chosen);
      return {};
    });
  } else {
    // Members take colours as signed 32-bit values; the cast keeps the bits.
    PutMember(row, Variant(int32_t(*chosen)));
  }
}

void PropertyBrowser::ChooseFont(const Row& row) {
  if (!document_) return;
  FontRef base;
  if (row.kind == RowKind::FormFont)
    base = document_->form().Font();
  else if (!Sites().empty())
    base = Sites().front()->As<Button>().get_Font();
  // With several buttons selected the chooser starts from the first one's font; without any font
  // it starts from a default Font.
  const std::optional<Font> chosen = FontChooser::Choose(this, base ? *base : Font());
  if (!chosen) return;
  if (row.kind == RowKind::FormFont) {
    SetFormFont(std::make_shared<Font>(*chosen));
    return;
  }
  Apply(tr("Set Font"), [&](headless::Site* site) -> QString {
    // Each button gets a font object of its own, as a property page gives it.
    dispatch::ExcepInfo excep;
    const HRESULT hr = dispatch::PutProperty(site->As<Button>(), "Font",
                                             Variant(std::make_shared<Font>(*chosen)), &excep);
    return hr == S_OK ? QString() : DispatchMessage(hr, excep.description);
  });
}

// The form's font is each new button's; the buttons that still have the old one are offered
// the new one too, in the same step.
void PropertyBrowser::SetFormFont(FontRef font) {
  // Read before the change, since afterwards the old font could not be compared. Fonts are
  // compared by value, as each button may have an object of its own.
  const FontRef old = document_->form().Font();
  std::vector<headless::Site*> following;
  for (headless::Site* site : document_->Buttons()) {
    const FontRef own = site->As<Button>().get_Font();
    if (old && own && *own == *old) following.push_back(site);
  }
  bool toButtons = false;
  // No question when the new font equals the old one. A non-empty list also proves that `old` is
  // not null, so it can be dereferenced here and in the message.
  if (!following.empty() && !(*old == *font)) {
    QMessageBox box(QMessageBox::Question, tr("Form font"),
                    tr("%n button(s) of the form have its old font, %1. Give them the new font "
                       "too?", "", int(following.size()))
                        .arg(FontText(*old)),
                    QMessageBox::Cancel, this);
    box.setObjectName("applyFormFont");
    QPushButton* yes = box.addButton(tr("Give Them the New Font"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(tr("Only the Form"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    // Cancel, or closing the box, gives up the whole edit: the question comes before Apply, so the
    // form's font is still untouched.
    if (box.clickedButton() != yes && box.clickedButton() != no) return;
    toButtons = box.clickedButton() == yes;
  }
  Apply(tr("Set Font"), [&](headless::Site*) -> QString {
    document_->SetFormFont(font);
    if (toButtons)
      for (headless::Site* site : following)
        site->As<Button>().putref_Font(std::make_shared<Font>(*font));
    return {};
  });
}

void PropertyBrowser::ApplyFormFont() {
  if (!document_ || !document_->form().Font()) return;
  // A copy of the value, from which each button below gets a separate font object.
  const Font font = *document_->form().Font();
  std::vector<headless::Site*> sites = Sites();
  // Goes through the Editor itself, not Apply: with nothing selected, Apply would make a single
  // call with null, while here all the form's buttons are meant.
  if (sites.empty()) sites = document_->Buttons();
  if (sites.empty()) return;
  QString failure;
  try {
    editor_->Change(tr("Apply form font"), [&] {
      for (headless::Site* site : sites) site->As<Button>().putref_Font(std::make_shared<Font>(font));
    });
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  ShowError(failure);
  Reload();
  if (failure.isEmpty()) emit changed();
}

void PropertyBrowser::ChoosePicture(const Row& row) {
  if (!document_ || !row.member) return;
  // Giving up in the chooser returns null and changes nothing. A chosen file goes through
  // PutMember, so it can also clear the state pictures and show the notice.
  if (PictureRef picture = designer::ChoosePicture(this, *document_)) PutMember(row, Variant(picture));
}

void PropertyBrowser::Reset(const Row& row) {
  Apply(tr("Reset %1").arg(row.name),
        [&](headless::Site* site) { return ResetRow(row, *document_, site); });
}

void PropertyBrowser::Reset(const QString& name) {
  // Passes a copy, because RowNamed points into rows_, which a rebuild during the edit would
  // replace.
  if (const Row* row = RowNamed(name)) Reset(Row(*row));
}

}  // namespace larkspur::designer
