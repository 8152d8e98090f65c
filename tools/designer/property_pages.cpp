/*
 * Builds a tabbed dialog in which fonts, colours and pictures of the selected buttons are changed.
 * Each page pairs a list of property names with a value label, and its buttons append choices to
 * the shared pending_ list instead of touching a control. Value() reads that list before the first
 * selected button, so a page shows what was chosen before it is applied. Apply() then writes the
 * whole list to each selected button inside one Editor::Change call and empties it.
 */
#include "tools/designer/property_pages.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <larkspur/button.h>
#include <larkspur/dispatch.h>

#include "tools/designer/color_chooser.h"
#include "tools/designer/font_chooser.h"
#include "tools/designer/picture_chooser.h"
#include "tools/designer/property_rows.h"
#include "tools/designer/values.h"

namespace larkspur::designer {

// document_ and buttons_ have to be set before the pages are made, because each page builder shows
// its first value at once through Value().
PropertyPages::PropertyPages(QWidget* parent, Document* document, Editor* editor,
                             std::vector<std::string> buttons)
    : QDialog(parent), document_(document), editor_(editor), buttons_(std::move(buttons)) {
  setWindowTitle(tr("Property Pages"));
  setObjectName("propertyPages");
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  // The type library decides which tabs appear and in what order; a page name not matched here
  // gets no tab.
  for (std::string_view page : typelib::PropertyPages()) {
    if (page == "StandardFont") tabs_->addTab(FontPage(), tr("Font"));
    if (page == "StandardColor") tabs_->addTab(ColorPage(), tr("Color"));
    if (page == "StandardPicture") tabs_->addTab(PicturePage(), tr("Picture"));
  }
  layout->addWidget(tabs_);
  auto* box = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
  layout->addWidget(box);
  connect(box, &QDialogButtonBox::accepted, this, [this] {
    Apply();
    accept();
  });
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The Apply button does not make the box emit accepted(), so its click is connected directly and
  // the dialog stays open.
  connect(box->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &PropertyPages::Apply);
}

std::vector<std::string> PropertyPages::PropertiesOf(typelib::ValueType type) {
  std::vector<std::string> names;
  for (const typelib::Member& m : typelib::Interface())
    if (m.type == type && m.access != typelib::Access::ReadOnly) names.emplace_back(m.name);
  return names;
}

// The pending list is searched from its end, so with two font choices for one property the later
// one is returned. Otherwise the value comes from the first selected button alone, even when the
// others differ. With no button to ask, the Variant stays as constructed and the pages show it as
// having no value.
Variant PropertyPages::Value(const std::string& property) const {
  for (auto it = pending_.rbegin(); it != pending_.rend(); ++it)
    if (it->property == property) return it->value;
  Variant v;
  if (headless::Site* site = buttons_.empty() ? nullptr : document_->Find(buttons_.front()))
    dispatch::GetProperty(site->As<Button>(), property, &v);
  return v;
}

// One page: the properties of a kind on the left, the value and the ways to change it right.
namespace {
// Plain pointers into one widget tree, owned by their Qt parents. The struct is copied into the
// pages' lambdas, which run long after the page function has returned.
struct Page {
  QWidget* widget;
  QListWidget* list;
  QLabel* value;
  QHBoxLayout* actions;
};
// The widget starts without a parent; QTabWidget::addTab takes it over.
Page MakePage(const std::vector<std::string>& names) {
  auto* widget = new QWidget;
  auto* layout = new QHBoxLayout(widget);
  auto* list = new QListWidget(widget);
  for (const std::string& n : names) list->addItem(QString::fromStdString(n));
  // This happens before a page connects currentRowChanged, so each page calls show() once itself
  // at the end. With no names there is no current item, and show() returns early.
  list->setCurrentRow(0);
  layout->addWidget(list, 1);
  auto* right = new QVBoxLayout;
  auto* value = new QLabel(widget);
  value->setMinimumWidth(180);
  value->setMinimumHeight(64);
  value->setFrameShape(QFrame::StyledPanel);
  value->setAlignment(Qt::AlignCenter);
  right->addWidget(value, 1);
  auto* actions = new QHBoxLayout;
  right->addLayout(actions);
  layout->addLayout(right, 1);
  return {widget, list, value, actions};
}
}  // namespace

QWidget* PropertyPages::FontPage() {
  Page page = MakePage(PropertiesOf(typelib::ValueType::Font));
  const auto show = [this, page] {
    if (!page.list->currentItem()) return;
    const Variant v = Value(page.list->currentItem()->text().toStdString());
    const FontRef* f = std::get_if<FontRef>(&v);
    // Two cases end as "(None)": the variant holds no font reference, or it holds a null one.
    if (f && *f) {
      page.value->setFont(ToQFont(**f));
      page.value->setText(FontText(**f));
    } else {
      page.value->setText("(None)");
    }
  };
  auto* choose = new QPushButton(tr("Choose..."), page.widget);
  page.actions->addWidget(choose);
  connect(page.list, &QListWidget::currentRowChanged, this, show);
  connect(choose, &QPushButton::clicked, this, [this, page, show] {
    const std::string property = page.list->currentItem()->text().toStdString();
    const Variant v = Value(property);
    const FontRef* f = std::get_if<FontRef>(&v);
    // The chooser opens on the current font, or on a default Font when there is none. Cancelling
    // gives no value, and nothing is added to pending_.
    if (const std::optional<Font> chosen = FontChooser::Choose(this, f && *f ? **f : Font())) {
      pending_.push_back({property, Variant(std::make_shared<Font>(*chosen))});
      show();
    }
  });
  show();
  return page.widget;
}

// Each colour as a colour: a swatch beside every property of the list and the value shown in
// it, with what the button draws where that is another colour.
QWidget* PropertyPages::ColorPage() {
  Page page = MakePage(PropertiesOf(typelib::ValueType::Color));
  page.value->setWordWrap(true);
  // Repaints the icon of each row, not just the current one. The values come through Value(), so a
  // pending colour already shows in its swatch.
  const auto swatches = [this, page] {
    for (int i = 0; i < page.list->count(); ++i) {
      QListWidgetItem* item = page.list->item(i);
      const Variant v = Value(item->text().toStdString());
      // Colours travel as signed 32-bit values but are read as unsigned: 0x8000000F is held as
      // -2147483633, and the cast brings the same bits back.
      const int32_t* c = std::get_if<int32_t>(&v);
      QPixmap swatch(16, 16);
      const QColor shown = c ? ShownColor(uint32_t(*c)) : QColor();
      // A new pixmap has undefined content, so it is filled even when there is no valid colour to
      // show.
      swatch.fill(shown.isValid() ? shown : QColor(Qt::transparent));
      // The temporary painter ends with this statement, before the pixmap is copied into the icon.
      // The one-pixel outline runs from 0 to 15 and so just fits the 16 pixels.
      QPainter(&swatch).drawRect(0, 0, 15, 15);
      item->setIcon(QIcon(swatch));
    }
  };
  const auto show = [this, page, swatches] {
    swatches();
    if (!page.list->currentItem()) return;
    const std::string property = page.list->currentItem()->text().toStdString();
    const Variant v = Value(property);
    const int32_t* c = std::get_if<int32_t>(&v);
    const QColor shown = c ? ShownColor(uint32_t(*c)) : QColor();
    QString text = c ? ColorText(uint32_t(*c)) : QString();
    // Red is the lowest byte of the drawn colour: 0xFF8040 reads as red 64, green 128, blue 255.
    if (c)
      if (const auto drawn = DrawnOtherwise(property, uint32_t(*c)))
        text += "\n" + tr("draws as red %1, green %2, blue %3")
                           .arg(*drawn & 0xFF)
                           .arg((*drawn >> 8) & 0xFF)
                           .arg((*drawn >> 16) & 0xFF);
    page.value->setText(text);
    // Text is white on a background with lightness below 128 and black from 128 up. An empty style
    // sheet removes the background left by the row shown before.
    page.value->setStyleSheet(shown.isValid() ? QString("background: %1; color: %2")
                                                    .arg(shown.name(),
                                                         shown.lightness() < 128 ? "white" : "black")
                                              : QString());
  };
  auto* choose = new QPushButton(tr("Choose..."), page.widget);
  page.actions->addWidget(choose);
  connect(page.list, &QListWidget::currentRowChanged, this, show);
  connect(choose, &QPushButton::clicked, this, [this, page, show] {
    const std::string property = page.list->currentItem()->text().toStdString();
    const Variant v = Value(property);
    const int32_t* c = std::get_if<int32_t>(&v);
    if (auto chosen = ColorChooser::Choose(this, c ? uint32_t(*c) : 0x8000000F)) {
      pending_.push_back({property, Variant(int32_t(*chosen))});
      show();
    }
  });
  show();
  return page.widget;
}

QWidget* PropertyPages::PicturePage() {
  Page page = MakePage(PropertiesOf(typelib::ValueType::Picture));
  const auto show = [this, page] {
    if (!page.list->currentItem()) return;
    const std::string property = page.list->currentItem()->text().toStdString();
    const Variant v = Value(property);
    const PictureRef* p = std::get_if<PictureRef>(&v);
    QString text = designer::ValueText(*typelib::FindMember(property), v);
    // An empty picture is a real object of type PICTYPE_NONE, so a non-null reference alone does
    // not mean there is a size to show.
    if (p && *p && (*p)->Type() != PICTYPE_NONE)
      text += "\n" + tr("%1 x %2 pixels").arg((*p)->PixelWidth()).arg((*p)->PixelHeight());
    page.value->setText(text);
  };
  auto* browse = new QPushButton(tr("Browse..."), page.widget);
  auto* clear = new QPushButton(tr("Clear"), page.widget);
  clear->setToolTip(tr("No picture: a state picture then shows Picture"));
  page.actions->addWidget(browse);
  page.actions->addWidget(clear);
  connect(page.list, &QListWidget::currentRowChanged, this, show);
  connect(browse, &QPushButton::clicked, this, [this, page, show] {
    if (PictureRef picture = ChoosePicture(this, *document_)) {
      pending_.push_back({page.list->currentItem()->text().toStdString(), Variant(picture)});
      show();
    }
  });
  connect(clear, &QPushButton::clicked, this, [this, page, show] {
    // NoObject means no picture at all, unlike an empty picture object, which would keep a state
    // picture from falling back on Picture.
    pending_.push_back({page.list->currentItem()->text().toStdString(), Variant(NoObject{})});
    show();
  });
  show();
  return page.widget;
}

void PropertyPages::Apply() {
  // Returning here keeps an Apply without changes from entering Editor::Change.
  if (pending_.empty()) return;
  QString failure;
  try {
    editor_->Change(tr("Property pages"), [&] {
      for (const std::string& name : buttons_) {
        headless::Site* site = document_->Find(name);
        if (!site) continue;
        // Changes are put in the order they were made, so of several for one property the last
        // stays in the button.
        for (const Pending& p : pending_) {
          Variant value = p.value;
          // Every button gets a font object of its own.
          if (auto* f = std::get_if<FontRef>(&value); f && *f) value = std::make_shared<Font>(**f);
          dispatch::ExcepInfo excep;
          const HRESULT hr = dispatch::PutProperty(site->As<Button>(), p.property, value, &excep);
          if (hr != S_OK) {
            // The text is kept outside the callback because the handler below shows it; the throw
            // stops the remaining properties and buttons.
            failure = DispatchMessage(hr, excep.description);
            throw std::runtime_error(failure.toStdString());
          }
          // As in the browser: a Picture set on a new button shows in every state.
          const auto* picture = std::get_if<PictureRef>(&value);
          if (p.property == "Picture" && picture && *picture && (*picture)->Type() != PICTYPE_NONE)
            ClearNewStatePictures(site->As<Button>());
        }
      }
    });
  } catch (const std::exception&) {
    QMessageBox::warning(this, tr("Property Pages"), failure);
    return;
  }
  // Reached only when no exception came. After a failure the list is kept, and the pages go on
  // showing the chosen values.
  pending_.clear();
}

}  // namespace larkspur::designer
