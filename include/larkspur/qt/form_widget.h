/// @file
/// A form of Larkspur buttons in a Qt widget: loaded from a form file or filled in code.
///
/// @code{.cpp}
///   larkspur::qt::FormWidget form("examples/dialog.json");
///   form.show();
/// @endcode
///
/// The form holds its ButtonWidgets in the file's order, which is also the z-order (later on
/// top), and in the file's tab order. It gives each button the ambient properties of a form:
/// DisplayName is the button's name, Font the form's font, DisplayAsDefault true for the default
/// button. Its keys go through the keyboard router every host shares (larkspur/form_keys.h):
/// Enter reaches the default button (unless it has the focus) and Escape the cancel button, each
/// as the access-key notification 13 or 27; Alt+character reaches the first button in tab order
/// whose access keys hold the character.
///
/// Geometry is in pixels of the form; a form file's positions and sizes are pixels at 96 dpi.
#pragma once

#include <larkspur/export.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QWidget>

#include <larkspur/formfile/description.h>
#include <larkspur/qt/button_widget.h>

namespace larkspur::qt {

/// A form of ButtonWidgets: z-order and tab order, the default and cancel buttons, access keys,
/// the ambient font and the background.
class LARKSPUR_API FormWidget : public QWidget {
  Q_OBJECT

 public:
  /// An empty form of 240 x 80 pixels with the default font ("MS Sans Serif" 8.25 pt) and the
  /// button-face background.
  explicit FormWidget(QWidget* parent = nullptr);
  /// Loads a form file; throws formfile::FormFileError (one line naming the file, the control
  /// and the key) when it cannot, before any widget exists.
  explicit FormWidget(const std::filesystem::path& file, QWidget* parent = nullptr);
  /// A form built from a form file already read (larkspur/formfile/description.h), each button
  /// made once, its geometry scaled to the screen's logical resolution.
  explicit FormWidget(const formfile::FormDescription& description, QWidget* parent = nullptr);
  ~FormWidget() override;

  // ---- Filling the form ----------------------------------------------------------------------
  /// A button on top of the z-order and last in the tab order, with its defaults or the
  /// properties of `store`; shown with the form. (A ButtonWidget made with the form as its
  /// parent joins it the same way.)
  ButtonWidget& AddButton(const std::string& name, int left, int top, int width, int height,
                          PropertyBag* store = nullptr);
  ButtonWidget* Find(std::string_view name) const;  ///< the button of that name; null if none
  /// In z-order, bottom first (a form file's order), and in tab order.
  ///@{
  const std::vector<ButtonWidget*>& Buttons() const;
  const std::vector<ButtonWidget*>& TabOrder() const;
  ///@}
  /// Button `name`'s control; throws std::out_of_range when there is none of that name.
  Button& button(std::string_view name) const;

  // ---- Form properties -----------------------------------------------------------------------
  /// The default button (Enter) and the cancel button (Escape); null for none. Changing the
  /// default sends the ambient change "DisplayAsDefault" to the old and the new one.
  ///@{
  void SetDefault(ButtonWidget* button);
  void SetCancel(ButtonWidget* button);
  ButtonWidget* Default() const;
  ButtonWidget* Cancel() const;
  ///@}
  /// The ambient font; changing it sends the ambient change "Font" to every button.
  ///@{
  void SetFont(FontRef font);
  const FontRef& Font() const;
  ///@}
  /// The background colour (OLE_COLOR, default the button face).
  ///@{
  void SetBackColor(OLE_COLOR color);
  OLE_COLOR BackColor() const;
  ///@}

  // ---- Keyboard --------------------------------------------------------------------------------
  /// Alt+character: focus and the access-key notification for the first visible, enabled
  /// button in tab order whose AccessKeys hold the character; false when none does.
  bool AltKey(char16_t character);

 protected:
  /// Qt's event handlers: the background, and the keys the form takes.
  ///@{
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  ///@}

 private:
  friend class ButtonWidget;
  class Private;
  // Tab, Enter and Escape at key-down: true when the form took the key.
  bool TakeKey(int16_t keyCode, int16_t shift);
  void Adopt(ButtonWidget& button);   // a button made with this form as its parent
  void Forget(ButtonWidget& button);  // a button going away
  int Dpi() const;  // the resolution form files' geometry is scaled to
  void Build(const formfile::FormDescription& description);

  std::unique_ptr<Private> d_;
};

}  // namespace larkspur::qt
