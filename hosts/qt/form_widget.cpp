// FormWidget: a container of ButtonWidgets with the ambient properties and keys of a form.
#include "larkspur/qt/form_widget.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <stdexcept>

#include <larkspur/formfile.h>
#include <larkspur/headless/property_bag.h>
#include <larkspur/resolution.h>

namespace larkspur::qt {

namespace {

QColor ToQColor(OLE_COLOR color) {
  COLORREF rgb = 0xC0C0C0;
  if (OleTranslateColor(color, gdi::HPALETTE{}, &rgb) != S_OK) rgb = 0xC0C0C0;
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

}  // namespace

FormWidget::FormWidget(QWidget* parent)
    : QWidget(parent), font_(MakeFont(u"MS Sans Serif", 8.25)) {
  resize(240, 80);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The form holds the keyboard itself until the user moves it (Tab, a click, an access key):
  // Qt would otherwise hand it to the first button as the window opens, and that button would
  // show a focus no user gave it.
  setFocus(Qt::OtherFocusReason);
}

FormWidget::FormWidget(const std::filesystem::path& file, QWidget* parent) : FormWidget(parent) {
  Load(file);
}

FormWidget::~FormWidget() {
  // The buttons go first, each terminated while the form still answers its ambient questions.
  const std::vector<ButtonWidget*> buttons = buttons_;
  for (ButtonWidget* b : buttons) delete b;
}

// The form file is read by the headless form, which checks everything; each control then moves
// into a widget through its saved properties, so both hosts load exactly the same values.
void FormWidget::Load(const std::filesystem::path& file) {
  formfile::LoadOptions options;
  options.show = false;
  // The file's geometry is pixels at 96 dpi; on a screen of another logical resolution the
  // loader scales it as the platform scales twips.
  options.dpi = std::clamp(logicalDpiY() > 0 ? logicalDpiY() : gdi::kDefaultDpi, gdi::kMinDpi,
                           gdi::kMaxDpi);
  formfile::FormDocument doc = formfile::LoadForm(file, options);
  headless::Form& form = *doc.form;
  resize(form.Width(), form.Height());
  font_ = form.Font();
  backColor_ = form.BackColor();
  setWindowTitle(QString::fromStdString(file.filename().string()));
  for (const auto& entry : doc.controls) {
    headless::Site& site = *entry.site;
    headless::MemoryPropertyBag saved;
    site.Save(saved);
    ButtonWidget& b =
        AddButton(site.Name(), site.Left(), site.Top(), site.Width(), site.Height(), &saved);
    b.SetTabStop(site.TabStop());
  }
  auto counterpart = [&](headless::Site* site) { return site ? Find(site->Name()) : nullptr; };
  tabOrder_.clear();
  for (headless::Site* site : form.TabOrder())
    if (ButtonWidget* b = counterpart(site)) tabOrder_.push_back(b);
  for (size_t i = 1; i < tabOrder_.size(); ++i) QWidget::setTabOrder(tabOrder_[i - 1], tabOrder_[i]);
  SetDefault(counterpart(form.Default()));
  SetCancel(counterpart(form.Cancel()));
}

ButtonWidget& FormWidget::AddButton(const std::string& name, int left, int top, int width,
                                    int height, PropertyBag* store) {
  auto* b = new ButtonWidget(name, this, store);
  b->setGeometry(left, top, width, height);
  b->show();  // with the form: a child of a hidden form shows when the form does
  return *b;
}

void FormWidget::Adopt(ButtonWidget& button) {
  if (!tabOrder_.empty()) QWidget::setTabOrder(tabOrder_.back(), &button);
  buttons_.push_back(&button);
  tabOrder_.push_back(&button);
}

void FormWidget::Forget(ButtonWidget& button) {
  buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), &button), buttons_.end());
  tabOrder_.erase(std::remove(tabOrder_.begin(), tabOrder_.end(), &button), tabOrder_.end());
  if (default_ == &button) default_ = nullptr;
  if (cancel_ == &button) cancel_ = nullptr;
}

ButtonWidget* FormWidget::Find(std::string_view name) const {
  for (ButtonWidget* b : buttons_)
    if (b->name() == name) return b;
  return nullptr;
}

Button& FormWidget::button(std::string_view name) const {
  ButtonWidget* b = Find(name);
  if (!b) throw std::out_of_range("the form has no control named " + std::string(name));
  return b->button();
}

void FormWidget::SetDefault(ButtonWidget* button) {
  if (button == default_) return;
  ButtonWidget* old = default_;
  default_ = button;
  if (old) old->AmbientChanged("DisplayAsDefault");
  if (button) button->AmbientChanged("DisplayAsDefault");
}

void FormWidget::SetFont(FontRef font) {
  font_ = std::move(font);
  for (ButtonWidget* b : buttons_) b->AmbientChanged("Font");
}

void FormWidget::SetBackColor(OLE_COLOR color) {
  backColor_ = color;
  update();
}

void FormWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), ToQColor(backColor_));
}

bool FormWidget::TakeKey(ButtonWidget& from, int16_t keyCode) {
  ButtonWidget* to = nullptr;
  if (keyCode == 13 && default_ && default_ != &from) to = default_;
  if (keyCode == 27 && cancel_) to = cancel_;
  if (!to) return false;
  if (to->isVisible() && to->isEnabled()) to->SendAccessKey(keyCode);
  return true;
}

bool FormWidget::AltKey(char16_t character) {
  const QChar wanted = QChar(character).toLower();
  for (ButtonWidget* b : tabOrder_) {
    if (!b->isVisible() || !b->isEnabled()) continue;
    const String& keys = b->Props().accessKeys;
    if (std::none_of(keys.begin(), keys.end(), [&](char16_t c) { return QChar(c).toLower() == wanted; }))
      continue;
    if (!b->hasFocus()) b->setFocus(Qt::ShortcutFocusReason);
    b->SendAccessKey(int16_t(character));
    return true;
  }
  return false;
}

// Keys that reach the form itself (no button has the focus): access keys and Enter/Escape.
void FormWidget::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  if ((event->modifiers() & Qt::AltModifier) && !text.isEmpty() &&
      AltKey(char16_t(text.at(0).unicode())))
    return;
  const int key = event->key();
  ButtonWidget* to = nullptr;
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && default_) to = default_;
  if (key == Qt::Key_Escape && cancel_) to = cancel_;
  if (to && to->isVisible() && to->isEnabled()) {
    to->SendAccessKey(key == Qt::Key_Escape ? 27 : 13);
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace larkspur::qt
