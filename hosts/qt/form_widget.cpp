// FormWidget: a container of ButtonWidgets with the ambient properties and keys of a form.
#include "larkspur/qt/form_widget.h"

#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <stdexcept>

#include <larkspur/form_keys.h>
#include <larkspur/formfile/description.h>
#include <larkspur/property_bag.h>
#include <larkspur/resolution.h>

#include "hosts/qt/button_site.h"
#include "hosts/qt/input.h"
#include "larkspur/qt/conversions.h"

namespace larkspur::qt {

namespace {

// The colour the background is painted in.
QColor Shown(OLE_COLOR color) {
  COLORREF rgb = 0xC0C0C0;
  if (OleTranslateColor(color, gdi::HPALETTE{}, &rgb) != S_OK) rgb = 0xC0C0C0;
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

}  // namespace

// The form's state, and the form as the keyboard router sees it.
class FormWidget::Private final : public KeyboardForm {
 public:
  explicit Private(FormWidget& form) : form_(form), font(MakeFont(u"MS Sans Serif", 8.25)) {}

  size_t TabCount() override { return tabOrder.size(); }
  SiteBase& TabSite(size_t index) override { return ButtonSite::Of(*tabOrder[index]); }
  SiteBase* FocusedSite() override {
    for (ButtonWidget* b : buttons)
      if (b->hasFocus()) return &ButtonSite::Of(*b);
    return nullptr;
  }
  SiteBase* DefaultSite() override { return byDefault ? &ButtonSite::Of(*byDefault) : nullptr; }
  SiteBase* CancelSite() override { return cancel ? &ButtonSite::Of(*cancel) : nullptr; }
  bool TakesKeys(SiteBase& site) override {
    ButtonWidget& b = static_cast<ButtonSite&>(site).Widget();
    return b.isVisible() && b.isEnabled();
  }
  void FocusForAccessKey(SiteBase& site) override {
    ButtonWidget& b = static_cast<ButtonSite&>(site).Widget();
    if (!b.hasFocus()) b.setFocus(Qt::ShortcutFocusReason);
  }
  void MoveFocus(bool backward) override { form_.focusNextPrevChild(!backward); }

  std::vector<ButtonWidget*> buttons;  // children, bottom first
  std::vector<ButtonWidget*> tabOrder;
  ButtonWidget* byDefault = nullptr;
  ButtonWidget* cancel = nullptr;
  KeyboardRouter router;

 private:
  FormWidget& form_;

 public:
  FontRef font;
  OLE_COLOR backColor = 0x8000000F;
  QSize size{240, 80};   // the form's own size
  bool syncing = false;  // the widget's font is being set from `font`
};

FormWidget::FormWidget(QWidget* parent) : QWidget(parent), d_(std::make_unique<Private>(*this)) {
  resize(d_->size);
  setAttribute(Qt::WA_OpaquePaintEvent);
  d_->syncing = true;
  setFont(toQFont(d_->font));
  d_->syncing = false;
  // The form holds the keyboard itself until the user moves it (Tab, a click, an access key):
  // Qt would otherwise hand it to the first button as the window opens, and that button would
  // show a focus no user gave it.
  setFocus(Qt::OtherFocusReason);
}

FormWidget::FormWidget(const std::filesystem::path& file, QWidget* parent) : FormWidget(parent) {
  formfile::LoadOptions options;
  options.dpi = Dpi();
  Build(formfile::ReadFormDescription(file, options));
  setWindowTitle(QString::fromStdString(file.filename().string()));
}

// The name in the file system's encoding, as QFile opens it.
FormWidget::FormWidget(const QString& file, QWidget* parent)
    : FormWidget(std::filesystem::path(QFile::encodeName(file).toStdString()), parent) {}

FormWidget::FormWidget(const char* file, QWidget* parent)
    : FormWidget(std::filesystem::path(file ? file : ""), parent) {}

FormWidget::FormWidget(const formfile::FormDescription& description, QWidget* parent)
    : FormWidget(parent) {
  Build(description);
}

FormWidget::~FormWidget() {
  // The buttons go first, each terminated while the form still answers its ambient questions.
  const std::vector<ButtonWidget*> buttons = d_->buttons;
  for (ButtonWidget* b : buttons) delete b;
}

// The file's geometry is pixels at 96 dpi; on a screen of another logical resolution it is
// scaled as the platform scales twips.
int FormWidget::Dpi() const {
  return std::clamp(logicalDpiY() > 0 ? logicalDpiY() : gdi::kDefaultDpi, gdi::kMinFormDpi,
                    gdi::kMaxDpi);
}

// Each button is made once, from the properties the description read and checked.
void FormWidget::Build(const formfile::FormDescription& description) {
  const int dpi = Dpi();
  const auto scaled = [dpi](int length) { return ScaleDesignLength(length, dpi); };
  d_->size = QSize(scaled(description.width), scaled(description.height));
  resize(d_->size);
  updateGeometry();
  d_->font = description.font;
  d_->syncing = true;
  setFont(toQFont(d_->font));
  d_->syncing = false;
  d_->backColor = description.backColor;
  for (const formfile::ControlDescription& c : description.controls) {
    MemoryPropertyBag properties = c.PropertiesToLoad();
    addButton(c.name, scaled(c.left), scaled(c.top), scaled(c.width), scaled(c.height),
              &properties);
  }
  std::vector<ButtonWidget*>& order = d_->tabOrder;
  order.clear();
  for (size_t i : description.TabOrder()) order.push_back(d_->buttons[i]);
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  setDefaultButton(find(description.defaultButton));
  setCancelButton(find(description.cancelButton));
}

ButtonWidget& FormWidget::addButton(const std::string& name, int left, int top, int width,
                                    int height, PropertyBag* store) {
  auto* b = new ButtonWidget(name, this, store);
  b->setGeometry(left, top, width, height);
  b->show();  // with the form: a child of a hidden form shows when the form does
  return *b;
}
ButtonWidget& FormWidget::addButton(const QString& name, int left, int top, int width,
                                    int height, PropertyBag* store) {
  return addButton(name.toStdString(), left, top, width, height, store);
}
ButtonWidget& FormWidget::addButton(const char* name, int left, int top, int width, int height,
                                    PropertyBag* store) {
  return addButton(std::string(name ? name : ""), left, top, width, height, store);
}

void FormWidget::Adopt(ButtonWidget& button) {
  if (!d_->tabOrder.empty()) QWidget::setTabOrder(d_->tabOrder.back(), &button);
  d_->buttons.push_back(&button);
  d_->tabOrder.push_back(&button);
}

void FormWidget::Forget(ButtonWidget& button) {
  std::erase(d_->buttons, &button);
  std::erase(d_->tabOrder, &button);
  if (d_->byDefault == &button) d_->byDefault = nullptr;
  if (d_->cancel == &button) d_->cancel = nullptr;
}

ButtonWidget* FormWidget::find(std::string_view name) const {
  for (ButtonWidget* b : d_->buttons)
    if (b->name() == name) return b;
  return nullptr;
}
ButtonWidget* FormWidget::find(const QString& name) const {
  return find(std::string_view(name.toStdString()));
}
ButtonWidget* FormWidget::find(const char* name) const {
  return find(std::string_view(name ? name : ""));
}

ButtonWidget& FormWidget::at(std::string_view name) const {
  ButtonWidget* b = find(name);
  if (!b) throw std::out_of_range("the form has no control named " + std::string(name));
  return *b;
}
ButtonWidget& FormWidget::at(const QString& name) const {
  return at(std::string_view(name.toStdString()));
}
ButtonWidget& FormWidget::at(const char* name) const {
  return at(std::string_view(name ? name : ""));
}

const std::vector<ButtonWidget*>& FormWidget::buttons() const {
  return d_->buttons;
}
const std::vector<ButtonWidget*>& FormWidget::tabOrder() const {
  return d_->tabOrder;
}

void FormWidget::setDefaultButton(ButtonWidget* button) {
  if (button == d_->byDefault) return;
  ButtonWidget* old = d_->byDefault;
  d_->byDefault = button;
  if (old) old->sendAmbientChanged("DisplayAsDefault");
  if (button) button->sendAmbientChanged("DisplayAsDefault");
}

void FormWidget::setCancelButton(ButtonWidget* button) {
  d_->cancel = button;
}
ButtonWidget* FormWidget::defaultButton() const {
  return d_->byDefault;
}
ButtonWidget* FormWidget::cancelButton() const {
  return d_->cancel;
}

FontRef FormWidget::ambientFont() const {
  return d_->font;
}

void FormWidget::setBackColor(const QColor& color) {
  if (!color.isValid()) return;
  d_->backColor = toOleColor(color);
  update();
}

QColor FormWidget::backColor() const {
  return toQColor(d_->backColor);
}

QSize FormWidget::sizeHint() const {
  return d_->size;
}

QSize FormWidget::minimumSizeHint() const {
  QRect all;
  for (const ButtonWidget* b : d_->buttons) all |= b->geometry();
  return all.isEmpty() ? QSize(0, 0) : QSize(std::max(0, all.right() + 1), std::max(0, all.bottom() + 1));
}

// The widget's font is the ambient font: a new one (the program's setFont, or a parent's) goes to
// every button as the ambient change.
void FormWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::FontChange || d_->syncing || ShowsFont(font(), d_->font)) return;
  d_->font = toFont(font());
  const std::vector<ButtonWidget*> buttons = d_->buttons;
  for (ButtonWidget* b : buttons) b->sendAmbientChanged("Font");
}

void FormWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Below a ratio of 1 the painter draws logical pixels on device pixels: the whole form covers
  // every device pixel, and the paint's clip keeps it to the exposed ones.
  painter.fillRect(PaintsUnscaled(devicePixelRatioF()) ? rect() : event->rect(),
                   Shown(d_->backColor));
}

bool FormWidget::TakeKey(int16_t keyCode, int16_t shift) {
  return d_->router.KeyDown(*d_, keyCode, shift);
}

// Keys that reach the form itself (no button has the focus): Enter and Escape. Access keys are
// the buttons' shortcuts.
void FormWidget::keyPressEvent(QKeyEvent* event) {
  const int16_t code = KeyCodeOf(*event);
  if ((code == kKeyEnter || code == kKeyEscape) && TakeKey(code, ShiftState(event->modifiers())))
    return;
  QWidget::keyPressEvent(event);
}

}  // namespace larkspur::qt
