// FormWidget: a container of ButtonWidgets with the ambient properties and keys of a form.
#include "larkspur/qt/form_widget.h"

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

namespace larkspur::qt {

namespace {

QColor ToQColor(OLE_COLOR color) {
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
};

FormWidget::FormWidget(QWidget* parent) : QWidget(parent), d_(std::make_unique<Private>(*this)) {
  resize(240, 80);
  setAttribute(Qt::WA_OpaquePaintEvent);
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
  resize(scaled(description.width), scaled(description.height));
  d_->font = description.font;
  d_->backColor = description.backColor;
  for (const formfile::ControlDescription& c : description.controls) {
    MemoryPropertyBag properties = c.PropertiesToLoad();
    AddButton(c.name, scaled(c.left), scaled(c.top), scaled(c.width), scaled(c.height),
              &properties);
  }
  std::vector<ButtonWidget*>& order = d_->tabOrder;
  order.clear();
  for (size_t i : description.TabOrder()) order.push_back(d_->buttons[i]);
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  SetDefault(Find(description.defaultButton));
  SetCancel(Find(description.cancelButton));
}

ButtonWidget& FormWidget::AddButton(const std::string& name, int left, int top, int width,
                                    int height, PropertyBag* store) {
  auto* b = new ButtonWidget(name, this, store);
  b->setGeometry(left, top, width, height);
  b->show();  // with the form: a child of a hidden form shows when the form does
  return *b;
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

ButtonWidget* FormWidget::Find(std::string_view name) const {
  for (ButtonWidget* b : d_->buttons)
    if (b->name() == name) return b;
  return nullptr;
}

const std::vector<ButtonWidget*>& FormWidget::Buttons() const {
  return d_->buttons;
}
const std::vector<ButtonWidget*>& FormWidget::TabOrder() const {
  return d_->tabOrder;
}

Button& FormWidget::button(std::string_view name) const {
  ButtonWidget* b = Find(name);
  if (!b) throw std::out_of_range("the form has no control named " + std::string(name));
  return b->button();
}

void FormWidget::SetDefault(ButtonWidget* button) {
  if (button == d_->byDefault) return;
  ButtonWidget* old = d_->byDefault;
  d_->byDefault = button;
  if (old) old->AmbientChanged("DisplayAsDefault");
  if (button) button->AmbientChanged("DisplayAsDefault");
}

void FormWidget::SetCancel(ButtonWidget* button) {
  d_->cancel = button;
}
ButtonWidget* FormWidget::Default() const {
  return d_->byDefault;
}
ButtonWidget* FormWidget::Cancel() const {
  return d_->cancel;
}

void FormWidget::SetFont(FontRef font) {
  d_->font = std::move(font);
  for (ButtonWidget* b : d_->buttons) b->AmbientChanged("Font");
}

const FontRef& FormWidget::Font() const {
  return d_->font;
}

void FormWidget::SetBackColor(OLE_COLOR color) {
  d_->backColor = color;
  update();
}

OLE_COLOR FormWidget::BackColor() const {
  return d_->backColor;
}

void FormWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Below a ratio of 1 the painter draws logical pixels on device pixels: the whole form covers
  // every device pixel, and the paint's clip keeps it to the exposed ones.
  painter.fillRect(PaintsUnscaled(devicePixelRatioF()) ? rect() : event->rect(),
                   ToQColor(d_->backColor));
}

bool FormWidget::TakeKey(int16_t keyCode, int16_t shift) {
  return d_->router.KeyDown(*d_, keyCode, shift);
}

bool FormWidget::AltKey(char16_t character) {
  return d_->router.AccessKey(*d_, character);
}

// Keys that reach the form itself (no button has the focus): access keys and Enter/Escape.
void FormWidget::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  if ((event->modifiers() & Qt::AltModifier) && !text.isEmpty() &&
      AltKey(char16_t(text.at(0).unicode())))
    return;
  const int16_t code = KeyCodeOf(*event);
  if ((code == kKeyEnter || code == kKeyEscape) && TakeKey(code, ShiftState(event->modifiers())))
    return;
  QWidget::keyPressEvent(event);
}

}  // namespace larkspur::qt
