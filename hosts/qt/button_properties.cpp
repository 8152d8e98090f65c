// ButtonWidget's Q_PROPERTYs: the type library's properties in Qt's types, each through the
// button's own accessor (larkspur/qt/conversions.h has the conversions).
#include <QVariant>
#include <algorithm>

#include "hosts/qt/button_site.h"
#include "larkspur/qt/button_widget.h"
#include "larkspur/qt/conversions.h"

namespace larkspur::qt {

namespace {

// A Qt int as the 16-bit value the button stores, the nearest one when out of its range.
int16_t Int16(int value) {
  // The clamp comes before the cast because a bare cast would wrap: 40000 would be stored as
  // -25536, while here it becomes 32767. Values already in range, negative ones included, pass
  // unchanged.
  return int16_t(std::clamp(value, -32768, 32767));
}

// The Button of a const widget: its getters read fields only.
Button& Of(const ButtonWidget& w) {
  // The reference handed back is mutable, so only get_ accessors belong behind it. A put_ called
  // through it would change the button from a const method and without the Hold that the setters
  // take.
  return const_cast<ButtonWidget&>(w).button();
}

}  // namespace

// Guards the setters: a slot of a notify signal may delete the widget.
#define LARKSPUR_SET(call) \
  do {                     \
    const SiteBase::Hold hold(*site_); \
    button().call;         \
  } while (false)


// Read from the button on each call. The widget keeps no copy of its own that could drift from the
// button's value.
QColor ButtonWidget::backColor() const {
  return toQColor(Of(*this).get_BackColor());
}
void ButtonWidget::setBackColor(const QColor& value) {
  // An invalid QColor, such as a default-constructed one, is ignored and the old colour stays; the
  // other colour setters do the same. No signal is emitted here: backColorChanged comes from
  // ButtonSite::PropertyChanged, which looks the reported key up in kNotify. The do/while form of
  // the macro lets it stand as the body of an if without braces.
  if (value.isValid()) LARKSPUR_SET(put_BackColor(toOleColor(value)));
}

QString ButtonWidget::caption() const {
  return QString::fromStdU16String(Of(*this).get_Caption());
}
void ButtonWidget::setCaption(const QString& value) {
  // Converted into a local before the button is called, so the text passed on doesn't depend on
  // the caller's QString while slots run.
  const std::u16string text = value.toStdU16String();
  // When the button reports "Caption", the site updates the accessible name and, as the key's hint
  // flag is set, calls updateGeometry before captionChanged goes out.
  LARKSPUR_SET(put_Caption(text));
}

QColor ButtonWidget::foreColor() const {
  return toQColor(Of(*this).get_ForeColor());
}
void ButtonWidget::setForeColor(const QColor& value) {
  if (value.isValid()) LARKSPUR_SET(put_ForeColor(toOleColor(value)));
}

ButtonWidget::Appearance ButtonWidget::appearance() const {
  // A plain cast with no range check, as in the other enum getters, so the enumerators must keep
  // the same numbers as the button's values.
  return Appearance(Of(*this).get_Appearance());
}
void ButtonWidget::setAppearance(Appearance value) {
  // The number goes on as it is, even one that has no enumerator; whatever checking there is
  // belongs to put_Appearance.
  LARKSPUR_SET(put_Appearance(int32_t(value)));
}

bool ButtonWidget::beTransparent() const {
  return IsTrue(Of(*this).get_BeTransparent());
}
void ButtonWidget::setBeTransparent(bool value) {
  LARKSPUR_SET(put_BeTransparent(value));
}

QColor ButtonWidget::beTransparentColor() const {
  return toQColor(Of(*this).get_BeTransparentColor());
}
void ButtonWidget::setBeTransparentColor(const QColor& value) {
  if (value.isValid()) LARKSPUR_SET(put_BeTransparentColor(toOleColor(value)));
}

QColor ButtonWidget::maskColor() const {
  return toQColor(Of(*this).get_MaskColor());
}
void ButtonWidget::setMaskColor(const QColor& value) {
  // When the site hears of a new MaskColor as a host property it reapplies the window mask.
  // ApplyMask sets a mask only while BackStyle is 0 and the surface has a size, and otherwise
  // clears it.
  if (value.isValid()) LARKSPUR_SET(put_MaskColor(toOleColor(value)));
}

QPixmap ButtonWidget::mouseIcon() const {
  // Read from the properties the host holds, not from the Button, though the setter still goes
  // through the button. mousePointer and rightToLeft are split the same way.
  return toQPixmap(hostProperties().mouseIcon);
}
void ButtonWidget::setMouseIcon(const QPixmap& value) {
  // ApplyCursor uses this picture only while MousePointer selects the custom cursor, so setting
  // the icon alone may leave the shown cursor as it was. Calling setCursor with a bitmap cursor
  // sets both, the picture first and then 99.
  LARKSPUR_SET(putref_MouseIcon(toPicture(value)));
}

int ButtonWidget::mousePointer() const {
  return hostProperties().mousePointer;
}
void ButtonWidget::setMousePointer(int value) {
  LARKSPUR_SET(put_MousePointer(Int16(value)));
}

QPixmap ButtonWidget::picture() const {
  return toQPixmap(Of(*this).get_Picture());
}
void ButtonWidget::setPicture(const QPixmap& value) {
  // Bound to a local because the widget may be deleted during the calls below: site_ would then be
  // read through a dead object, while the Hold lets the site itself still be asked whether it is
  // detached.
  ButtonSite& site = *site_;
  const SiteBase::Hold hold(site);
  // A new button's empty state pictures would hide the picture in their states.
  Button& b = site.button();
  // Empty means a picture object that is present but of type PICTYPE_NONE. A null reference
  // doesn't count, so a single null state picture makes the whole test below fail.
  const auto empty = [](const PictureRef& p) { return p && p->Type() == PICTYPE_NONE; };
  // The state pictures are cleared only when all four are empty and a real pixmap is being set. If
  // PictureOver holds a bitmap and the other three are empty, nothing is cleared. A null pixmap
  // skips the step and just replaces the picture.
  if (!value.isNull() && empty(b.get_PictureOver()) && empty(b.get_PictureDown()) &&
      empty(b.get_PictureFocus()) && empty(b.get_PictureDisabled()))
    b.ClearStatePictures();
  // Clearing may have run slots, and one of them may have deleted the widget; the button must not
  // be called after that.
  if (site.Detached()) return;
  b.putref_Picture(toPicture(value));
}

bool ButtonWidget::rightToLeft() const {
  return IsTrue(hostProperties().rightToLeft);
}
void ButtonWidget::setRightToLeft(bool value) {
  // This is the button's own property: neither accessor reads or sets QWidget's layoutDirection.
  LARKSPUR_SET(put_RightToLeft(value));
}

QColor ButtonWidget::backOver() const {
  return toQColor(Of(*this).get_BackOver());
}
void ButtonWidget::setBackOver(const QColor& value) {
  if (value.isValid()) LARKSPUR_SET(put_BackOver(toOleColor(value)));
}

QColor ButtonWidget::borderColor() const {
  return toQColor(Of(*this).get_BorderColor());
}
void ButtonWidget::setBorderColor(const QColor& value) {
  if (value.isValid()) LARKSPUR_SET(put_BorderColor(toOleColor(value)));
}

QColor ButtonWidget::borderColorDark() const {
  return toQColor(Of(*this).get_BorderColorDark());
}
void ButtonWidget::setBorderColorDark(const QColor& value) {
  if (value.isValid()) LARKSPUR_SET(put_BorderColorDark(toOleColor(value)));
}

QColor ButtonWidget::borderColorMedium() const {
  return toQColor(Of(*this).get_BorderColorMedium());
}
void ButtonWidget::setBorderColorMedium(const QColor& value) {
  if (value.isValid()) LARKSPUR_SET(put_BorderColorMedium(toOleColor(value)));
}

QColor ButtonWidget::borderColorLight() const {
  return toQColor(Of(*this).get_BorderColorLight());
}
void ButtonWidget::setBorderColorLight(const QColor& value) {
  if (value.isValid()) LARKSPUR_SET(put_BorderColorLight(toOleColor(value)));
}

ButtonWidget::Events ButtonWidget::borderDrawEvent() const {
  // Events is shared by the border, caption effect, drop and highlight properties, so renumbering
  // an enumerator affects all of them. FadeEvent has a separate type, FadeEvents.
  return Events(Of(*this).get_BorderDrawEvent());
}
void ButtonWidget::setBorderDrawEvent(Events value) {
  LARKSPUR_SET(put_BorderDrawEvent(int32_t(value)));
}

int ButtonWidget::borderWidth() const {
  return Of(*this).get_BorderWidth();
}
void ButtonWidget::setBorderWidth(int value) {
  // 100000 reaches the button as 32767 and -5 as -5, since Int16 only enforces the storage range.
  // A reported change also updates the layout, because BorderWidth has the hint flag in kNotify.
  LARKSPUR_SET(put_BorderWidth(Int16(value)));
}

ButtonWidget::Alignment ButtonWidget::captionAlign() const {
  // The same Alignment type serves picturePosition; captionPosition has an enum of its own, and
  // the two are not interchangeable.
  return Alignment(Of(*this).get_CaptionAlign());
}
void ButtonWidget::setCaptionAlign(Alignment value) {
  LARKSPUR_SET(put_CaptionAlign(int32_t(value)));
}

ButtonWidget::CaptionEffect ButtonWidget::captionEffect() const {
  return CaptionEffect(Of(*this).get_CaptionEffect());
}
void ButtonWidget::setCaptionEffect(CaptionEffect value) {
  LARKSPUR_SET(put_CaptionEffect(int32_t(value)));
}

ButtonWidget::Events ButtonWidget::captionEffectEvent() const {
  return Events(Of(*this).get_CaptionEffectEvent());
}
void ButtonWidget::setCaptionEffectEvent(Events value) {
  LARKSPUR_SET(put_CaptionEffectEvent(int32_t(value)));
}

int ButtonWidget::captionOffsetX() const {
  return Of(*this).get_CaptionOffsetX();
}
void ButtonWidget::setCaptionOffsetX(int value) {
  // Negative offsets are kept. The offsets have no hint flag in kNotify, so their reports don't
  // trigger updateGeometry.
  LARKSPUR_SET(put_CaptionOffsetX(Int16(value)));
}

int ButtonWidget::captionOffsetY() const {
  return Of(*this).get_CaptionOffsetY();
}
void ButtonWidget::setCaptionOffsetY(int value) {
  LARKSPUR_SET(put_CaptionOffsetY(Int16(value)));
}

ButtonWidget::CaptionPosition ButtonWidget::captionPosition() const {
  return CaptionPosition(Of(*this).get_CaptionPosition());
}
void ButtonWidget::setCaptionPosition(CaptionPosition value) {
  // Unlike CaptionAlign, this key carries the hint flag, so a reported change makes layouts ask
  // for the size again.
  LARKSPUR_SET(put_CaptionPosition(int32_t(value)));
}

int ButtonWidget::cornerRounded() const {
  return Of(*this).get_CornerRounded();
}
void ButtonWidget::setCornerRounded(int value) {
  LARKSPUR_SET(put_CornerRounded(Int16(value)));
}

int ButtonWidget::dropDepth() const {
  return Of(*this).get_DropDepth();
}
void ButtonWidget::setDropDepth(int value) {
  // Of the three drop properties only the depth has the hint flag; DropEvent and DropMode changes
  // leave the layout alone.
  LARKSPUR_SET(put_DropDepth(Int16(value)));
}

ButtonWidget::Events ButtonWidget::dropEvent() const {
  return Events(Of(*this).get_DropEvent());
}
void ButtonWidget::setDropEvent(Events value) {
  LARKSPUR_SET(put_DropEvent(int32_t(value)));
}

ButtonWidget::DropMode ButtonWidget::dropMode() const {
  return DropMode(Of(*this).get_DropMode());
}
void ButtonWidget::setDropMode(DropMode value) {
  LARKSPUR_SET(put_DropMode(int32_t(value)));
}

QColor ButtonWidget::fadeColorEnd() const {
  return toQColor(Of(*this).get_FadeColorEnd());
}
void ButtonWidget::setFadeColorEnd(const QColor& value) {
  if (value.isValid()) LARKSPUR_SET(put_FadeColorEnd(toOleColor(value)));
}

QColor ButtonWidget::fadeColorStart() const {
  return toQColor(Of(*this).get_FadeColorStart());
}
void ButtonWidget::setFadeColorStart(const QColor& value) {
  if (value.isValid()) LARKSPUR_SET(put_FadeColorStart(toOleColor(value)));
}

int ButtonWidget::fadeCycle() const {
  return Of(*this).get_FadeCycle();
}
void ButtonWidget::setFadeCycle(int value) {
  LARKSPUR_SET(put_FadeCycle(Int16(value)));
}

ButtonWidget::FadeEvents ButtonWidget::fadeEvent() const {
  return FadeEvents(Of(*this).get_FadeEvent());
}
void ButtonWidget::setFadeEvent(FadeEvents value) {
  LARKSPUR_SET(put_FadeEvent(int32_t(value)));
}

int ButtonWidget::fadeStep() const {
  return Of(*this).get_FadeStep();
}
void ButtonWidget::setFadeStep(int value) {
  LARKSPUR_SET(put_FadeStep(Int16(value)));
}

QColor ButtonWidget::foreHighlight() const {
  return toQColor(Of(*this).get_ForeHighlight());
}
void ButtonWidget::setForeHighlight(const QColor& value) {
  if (value.isValid()) LARKSPUR_SET(put_ForeHighlight(toOleColor(value)));
}

ButtonWidget::Events ButtonWidget::foreHighlightEvent() const {
  return Events(Of(*this).get_ForeHighlightEvent());
}
void ButtonWidget::setForeHighlightEvent(Events value) {
  LARKSPUR_SET(put_ForeHighlightEvent(int32_t(value)));
}

QColor ButtonWidget::foreDisable() const {
  return toQColor(Of(*this).get_ForeDisable());
}
void ButtonWidget::setForeDisable(const QColor& value) {
  if (value.isValid()) LARKSPUR_SET(put_ForeDisable(toOleColor(value)));
}

bool ButtonWidget::showFocus() const {
  return IsTrue(Of(*this).get_ShowFocus());
}
void ButtonWidget::setShowFocus(bool value) {
  LARKSPUR_SET(put_ShowFocus(value));
}

QPixmap ButtonWidget::pictureDisabled() const {
  return toQPixmap(Of(*this).get_PictureDisabled());
}
void ButtonWidget::setPictureDisabled(const QPixmap& value) {
  // Once a real picture is set here, setPicture no longer finds all four state pictures empty and
  // so leaves them as they are. The same holds for the down, focus and over pictures.
  LARKSPUR_SET(putref_PictureDisabled(toPicture(value)));
}

QPixmap ButtonWidget::pictureDown() const {
  return toQPixmap(Of(*this).get_PictureDown());
}
void ButtonWidget::setPictureDown(const QPixmap& value) {
  LARKSPUR_SET(putref_PictureDown(toPicture(value)));
}

QPixmap ButtonWidget::pictureFocus() const {
  return toQPixmap(Of(*this).get_PictureFocus());
}
void ButtonWidget::setPictureFocus(const QPixmap& value) {
  LARKSPUR_SET(putref_PictureFocus(toPicture(value)));
}

QPixmap ButtonWidget::pictureOver() const {
  return toQPixmap(Of(*this).get_PictureOver());
}
void ButtonWidget::setPictureOver(const QPixmap& value) {
  LARKSPUR_SET(putref_PictureOver(toPicture(value)));
}

ButtonWidget::Alignment ButtonWidget::picturePosition() const {
  return Alignment(Of(*this).get_PicturePosition());
}
void ButtonWidget::setPicturePosition(Alignment value) {
  LARKSPUR_SET(put_PicturePosition(int32_t(value)));
}

int ButtonWidget::pictureOffsetX() const {
  return Of(*this).get_PictureOffsetX();
}
void ButtonWidget::setPictureOffsetX(int value) {
  LARKSPUR_SET(put_PictureOffsetX(Int16(value)));
}

int ButtonWidget::pictureOffsetY() const {
  return Of(*this).get_PictureOffsetY();
}
void ButtonWidget::setPictureOffsetY(int value) {
  LARKSPUR_SET(put_PictureOffsetY(Int16(value)));
}

bool ButtonWidget::toggleMode() const {
  return IsTrue(Of(*this).get_ToggleMode());
}
void ButtonWidget::setToggleMode(bool value) {
  LARKSPUR_SET(put_ToggleMode(value));
}

bool ButtonWidget::toggleValue() const {
  return IsTrue(Of(*this).get_ToggleValue());
}
void ButtonWidget::setToggleValue(bool value) {
  // Set whatever toggleMode says; setChecked is the one that asks. ToggleValue is not in kNotify:
  // the site's FollowToggle compares it with the last value it announced and, on a difference,
  // emits toggleValueChanged and then toggled.
  LARKSPUR_SET(put_ToggleValue(value));
}

bool ButtonWidget::autoColor() const {
  return IsTrue(Of(*this).get_AutoColor());
}
void ButtonWidget::setAutoColor(bool value) {
  LARKSPUR_SET(put_AutoColor(value));
}

int ButtonWidget::hwnd() const {
  // The site gives the button a handle from its own WindowHandles table, so don't expect this to
  // be QWidget::winId. ButtonWidget::widgetOf goes from such a handle back to the widget.
  return int(handle().value);
}

#undef LARKSPUR_SET

// =============================================================================================
// A QAbstractButton's names
// =============================================================================================
QString ButtonWidget::text() const {
  return caption();
}
void ButtonWidget::setText(const QString& text) {
  // Goes through setCaption, so text and caption are one value and the change is announced by
  // captionChanged.
  setCaption(text);
}

QIcon ButtonWidget::icon() const {
  // Held in a local so that the picture is converted only once.
  const QPixmap p = picture();
  return p.isNull() ? QIcon() : QIcon(p);
}

void ButtonWidget::setIcon(const QIcon& icon) {
  // A default QSize is -1 by -1, whose product is 1, so an ordinary first size beats it. With
  // 16x16, 48x48 and 32x32 the areas are 256, 2304 and 1024, and 48x48 is kept. On equal areas the
  // earlier one stays.
  QSize largest;
  for (const QSize& s : icon.availableSizes())
    if (s.width() * s.height() > largest.width() * largest.height()) largest = s;
  if (!largest.isValid()) largest = QSize(32, 32);  // a scalable icon: the platform's icon size
  // Only this one pixmap is kept, so icon() won't return the other sizes or modes of the icon
  // given here. A null icon removes the picture, and setPicture then leaves the state pictures
  // alone.
  setPicture(icon.isNull() ? QPixmap() : icon.pixmap(largest));
}

bool ButtonWidget::isCheckable() const {
  return toggleMode();
}
void ButtonWidget::setCheckable(bool checkable) {
  // Only the mode changes here; the toggle value is not reset by this call.
  setToggleMode(checkable);
}
bool ButtonWidget::isChecked() const {
  // Reports the value even while the button is not checkable. The site also passes it as the
  // argument of clicked().
  return toggleValue();
}
void ButtonWidget::setChecked(bool checked) {
  // Ignored on a button that isn't checkable. An equal value is dropped too, so the button is not
  // called without need.
  if (isCheckable() && checked != isChecked()) setToggleValue(checked);
}

}  // namespace larkspur::qt
