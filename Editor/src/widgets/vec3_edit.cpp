/*
 * Edits a glm::vec3 with three DoubleEdit fields in a row. A change in one field updates one float
 * component of the stored vector and passes the whole vector on through value_changed_. OnSetValue
 * shows a vector set from elsewhere in all three fields and fires redraw_.
 */
#include "widgets/vec3_edit.h"

#include <QHBoxLayout>
#include <QSizePolicy>

#include "widgets/double_edit.h"
#include "widgets/number_text.h"

Vec3Edit::Vec3Edit(glm::vec3 value, QWidget* parent)
    : QWidget(parent),
      x_(new DoubleEdit(0.0, 5)),
      y_(new DoubleEdit(0.0, 5)),
      z_(new DoubleEdit(0.0, 5)),
      value_(value) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setAlignment(Qt::AlignCenter);
  QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Keeps a hidden field's space in the row, so the other two fields stay in place.
  policy.setRetainSizeWhenHidden(true);
  for (DoubleEdit* edit : {x_, y_, z_}) {
    // A typed number is rounded once, to the component's float.
    edit->SetPrecision(NumberPrecision::kFloat);
    edit->setSizePolicy(policy);
    layout->addWidget(edit);
  }
  // The spin boxes are children of this widget and die with it: no removal needed.
  x_->value_changed_.Add(this, &Vec3Edit::OnXChanged);
  y_->value_changed_.Add(this, &Vec3Edit::OnYChanged);
  z_->value_changed_.Add(this, &Vec3Edit::OnZChanged);
  x_->setToolTip("X");
  y_->setToolTip("Y");
  z_->setToolTip("Z");
  OnSetValue(value);
}

void Vec3Edit::SetFieldName(const QString& name) {
  x_->SetFieldName(name + " X");
  y_->SetFieldName(name + " Y");
  z_->SetFieldName(name + " Z");
}

void Vec3Edit::setDisabled(bool disabled) {
  x_->setDisabled(disabled);
  y_->setDisabled(disabled);
  z_->setDisabled(disabled);
}

void Vec3Edit::OnXChanged(double value) {
  // Narrowed to float. The other two components keep their last values, so listeners get the full
  // vector: with (1, 2, 3), typing 5 into Y sends (1, 5, 3).
  value_.x = static_cast<float>(value);
  value_changed_.Invoke(value_);
}

void Vec3Edit::OnYChanged(double value) {
  value_.y = static_cast<float>(value);
  value_changed_.Invoke(value_);
}

void Vec3Edit::OnZChanged(double value) {
  value_.z = static_cast<float>(value);
  value_changed_.Invoke(value_);
}

void Vec3Edit::OnSetValue(glm::vec3 value) {
  value_ = value;
  x_->OnSetValue(value.x);
  y_->OnSetValue(value.y);
  z_->OnSetValue(value.z);
  redraw_.Invoke();
}
