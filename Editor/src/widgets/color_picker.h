#pragma once

#include <QColor>
#include <QWidget>

#include <glm/vec4.hpp>

#include <memory>

#include "callback_set.h"
#include "widgets/inspectable_widget.h"

class QHBoxLayout;
class QPushButton;

namespace color_widgets {
class ColorDialog;
class ColorPreview;
}  // namespace color_widgets

// Editor of a colour property: a preview swatch and an edit button that opens a colour dialog.
//
// The dialog updates the property live while the user picks; Cancel sends back the exact colour
// the property had when the dialog opened, and only if the dialog changed it. OK without a
// change sends nothing, so a colour is never rounded to the dialog's channels unless the user
// picked a new one. The dialog is made once, without parent, owned here, and
// always shows the property's current colour.
class ColorPicker : public QWidget, public InspectableWidget {
  Q_OBJECT

 public:
  ColorPicker(bool alpha, const glm::vec4& color, QWidget* parent = nullptr);
  ~ColorPicker() override;

  color_widgets::ColorPreview* GetPreview() const { return preview_; }
  color_widgets::ColorDialog* GetDialog() const { return dialog_.get(); }
  QPushButton* GetEditButton() const { return edit_button_; }

  // 0..1 floats to 0..255 channels (each truncated, then kept within 0..255), and a colour's
  // channels back to 0..1 floats at the colour's own precision.
  static QColor ToQColor(const glm::vec4& color);
  static glm::vec4 FromQColor(const QColor& color);

  // Fired with the colour the user picked (live while the dialog is open).
  CallbackSet<glm::vec4> value_changed_;

 public slots:
  // Runs the colour dialog modally.
  void OnEdit();
  // Shows c in the preview and the dialog (its signals blocked), then fires the redraw set.
  void OnSetValue(glm::vec4 color);

 private slots:
  void OnDialogColorChanged(const QColor& color);

 private:
  QHBoxLayout* layout_;
  color_widgets::ColorPreview* preview_;
  std::unique_ptr<color_widgets::ColorDialog> dialog_;
  QPushButton* edit_button_;
  bool alpha_;
  // The exact colour last shown; and, while the dialog runs, the dialog's colour when it opened
  // and whether the user changed it since.
  glm::vec4 shown_;
  bool editing_ = false;
  bool edited_ = false;
  QColor opened_with_;
};
