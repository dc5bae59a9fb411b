/*
 * Edits a colour property through a swatch and a colour dialog that this widget owns. Float
 * colours become 8-bit QColor channels on the way in and 0..1 floats on the way out. OnEdit runs
 * the dialog modally. While it runs, OnDialogColorChanged sends live edits, and the editing_,
 * edited_ and opened_with_ flags decide whether OK or Cancel sends anything afterwards. OnSetValue
 * updates the swatch and the dialog without producing edits.
 */
#include "widgets/color_picker.h"

#include <QColor>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QSignalBlocker>
#include <QtColorWidgets/ColorDialog>
#include <QtColorWidgets/ColorPreview>

#include <algorithm>

#include "resources/editor_resources.h"

namespace {

// Truncates after scaling: 0.5 becomes 127.5 and then 127, 1.2 becomes 255, and a negative value
// or NaN becomes 0.
int ToChannel(float component) {
  const float scaled = component * 255.0f;
  // NaN and values beyond the channel range would make an invalid colour.
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<int>(scaled);
}

}  // namespace

ColorPicker::ColorPicker(bool alpha, const glm::vec4& color, QWidget* parent)
    : QWidget(parent),
      layout_(new QHBoxLayout(this)),
      preview_(new color_widgets::ColorPreview()),
      dialog_(std::make_unique<color_widgets::ColorDialog>()),
      edit_button_(new QPushButton()),
      alpha_(alpha),
      shown_(color) {
  EditorResources::Register();
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->addWidget(preview_);
  layout_->addWidget(edit_button_);

  preview_->setDisplayMode(alpha_ ? color_widgets::ColorPreview::AllAlpha
                                  : color_widgets::ColorPreview::NoAlpha);
  const QColor initial = ToQColor(color);
  preview_->setColor(initial);
  dialog_->setColor(initial);
  dialog_->setPreviewDisplayMode(color_widgets::ColorPreview::AllAlpha);

  edit_button_->setMaximumWidth(25);
  edit_button_->setIcon(QIcon(":/images/icons/edit.png"));
  edit_button_->setFlat(true);

  connect(dialog_.get(), &color_widgets::ColorDialog::colorChanged, this,
          &ColorPicker::OnDialogColorChanged);
  connect(edit_button_, &QPushButton::clicked, this, &ColorPicker::OnEdit);
}

ColorPicker::~ColorPicker() = default;

QColor ColorPicker::ToQColor(const glm::vec4& color) {
  QColor result;
  result.setRgb(ToChannel(color.r), ToChannel(color.g), ToChannel(color.b), ToChannel(color.a));
  return result;
}

glm::vec4 ColorPicker::FromQColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return glm::vec4(static_cast<float>(rgb.redF()), static_cast<float>(rgb.greenF()),
                   static_cast<float>(rgb.blueF()), static_cast<float>(rgb.alphaF()));
}

void ColorPicker::OnDialogColorChanged(const QColor& color) {
  // While the dialog runs, only a colour other than the one it opened with is an edit.
  if (editing_ && !edited_ && color == opened_with_) return;
  if (editing_) edited_ = true;
  value_changed_.Invoke(FromQColor(color));
}

void ColorPicker::OnEdit() {
  const glm::vec4 original = shown_;
  const QColor old_color = dialog_->color();
  editing_ = true;
  edited_ = false;
  opened_with_ = old_color;
  const bool accepted = dialog_->exec() == QDialog::Accepted;
  // A change is counted even if the live signal never marked one, by comparing against the colour
  // the dialog opened with.
  const bool changed = edited_ || dialog_->color() != old_color;
  editing_ = false;
  if (accepted) {
    if (changed) value_changed_.Invoke(FromQColor(dialog_->color()));
    return;
  }
  // On cancel, the exact float colour from before is restored, only if a live edit already went
  // out. The dialog is then put back without signals.
  if (edited_) value_changed_.Invoke(original);
  const QSignalBlocker blocker(dialog_.get());
  dialog_->setColor(old_color);
}

void ColorPicker::OnSetValue(glm::vec4 color) {
  shown_ = color;
  QColor shown = ToQColor(color);
  // Only the swatch drops alpha when alpha is off; the dialog still gets the full colour.
  if (!alpha_) shown.setAlpha(255);
  preview_->setColor(shown);
  {
    const QSignalBlocker blocker(dialog_.get());
    dialog_->setColor(ToQColor(color));
  }
  redraw_.Invoke();
}
