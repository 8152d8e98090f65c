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
/// as the access-key notification 13 or 27. Alt + a button's access key is a shortcut of the
/// window (Qt's shortcut machinery), so it works wherever the focus is in the window, beside
/// other widgets' mnemonics; a key two widgets hold moves the focus between them instead, as
/// Qt's own buttons do.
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

#include <QColor>
#include <QString>
#include <QWidget>

#include <larkspur/formfile/description.h>
#include <larkspur/qt/button_widget.h>

namespace larkspur::qt {

/// A form of ButtonWidgets: z-order and tab order, the default and cancel buttons, access keys,
/// the ambient font and the background.
class LARKSPUR_API FormWidget : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor)

 public:
  /// An empty form of 240 x 80 pixels with the default font ("MS Sans Serif" 8.25 pt) and the
  /// button-face background.
  explicit FormWidget(QWidget* parent = nullptr);
  /// Loads a form file; throws formfile::FormFileError (one line naming the file, the control
  /// and the key) when it cannot, before any widget exists.
  ///@{
  explicit FormWidget(const std::filesystem::path& file, QWidget* parent = nullptr);
  explicit FormWidget(const QString& file, QWidget* parent = nullptr);
  explicit FormWidget(const char* file, QWidget* parent = nullptr);
  ///@}
  /// A form built from a form file already read (larkspur/formfile/description.h), each button
  /// made once, its geometry scaled to the screen's logical resolution.
  explicit FormWidget(const formfile::FormDescription& description, QWidget* parent = nullptr);
  ~FormWidget() override;

  // ---- Filling the form ----------------------------------------------------------------------
  /// A button on top of the z-order and last in the tab order, with its defaults or the
  /// properties of `store`; shown with the form. (A ButtonWidget made with the form as its
  /// parent joins it the same way.)
  ///@{
  ButtonWidget& addButton(const std::string& name, int left, int top, int width, int height,
                          PropertyBag* store = nullptr);
  ButtonWidget& addButton(const QString& name, int left, int top, int width, int height,
                          PropertyBag* store = nullptr);
  ButtonWidget& addButton(const char* name, int left, int top, int width, int height,
                          PropertyBag* store = nullptr);
  ///@}
  /// The button of that name: find gives null when there is none, at throws std::out_of_range
  /// (as std::map's find and at).
  ///@{
  ButtonWidget* find(std::string_view name) const;
  ButtonWidget* find(const QString& name) const;
  ButtonWidget* find(const char* name) const;
  ButtonWidget& at(std::string_view name) const;
  ButtonWidget& at(const QString& name) const;
  ButtonWidget& at(const char* name) const;
  ///@}
  /// In z-order, bottom first (a form file's order), and in tab order.
  ///@{
  const std::vector<ButtonWidget*>& buttons() const;
  const std::vector<ButtonWidget*>& tabOrder() const;
  ///@}

  // ---- Form properties -----------------------------------------------------------------------
  /// The default button (Enter) and the cancel button (Escape); null for none. Changing the
  /// default sends the ambient change "DisplayAsDefault" to the old and the new one.
  ///@{
  void setDefaultButton(ButtonWidget* button);
  void setCancelButton(ButtonWidget* button);
  ButtonWidget* defaultButton() const;
  ButtonWidget* cancelButton() const;
  ///@}
  /// The ambient font is QWidget's font of the form: setFont sends the ambient change "Font" to
  /// every button (which repaints; a button keeps its own Font) and a new button takes it.
  /// ambientFont gives it as the buttons see it, the form file's character set kept.
  FontRef ambientFont() const;
  /// The background colour (a system colour as larkspur/qt/conversions.h writes it; default
  /// the button face).
  ///@{
  void setBackColor(const QColor& color);
  QColor backColor() const;
  ///@}

  /// The form's own size (a form file's, 240 x 80 for an empty form): what a layout gives it
  /// when it can.
  QSize sizeHint() const override;
  /// Enough to show every button whole.
  QSize minimumSizeHint() const override;

 protected:
  /// Qt's event handlers: the background, the keys the form takes, the ambient font.
  ///@{
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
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
