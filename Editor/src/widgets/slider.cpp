#include "widgets/slider.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSizePolicy>
#include <QSlider>

#include <algorithm>
#include <cmath>

#include "widgets/double_edit.h"

namespace {

// More positions than this make no difference on a screen, and keep the position an int.
constexpr double kMaxSteps = 1000000.0;

}  // namespace

Slider::Slider(double min, double max, double value, double step, QWidget* parent)
    : QWidget(parent),
      spin_box_(new DoubleEdit(value, 5)),
      slider_(new QSlider(Qt::Horizontal)),
      value_(value),
      min_(min) {
  const double top = std::max(min, max);
  double shown = value;
  if (min > value) {
    shown = min;
  } else if (value > top) {
    shown = top;
  }

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setAlignment(Qt::AlignCenter);
  slider_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  layout->addWidget(slider_);
  spin_box_->setMaximumWidth(50);
  layout->addWidget(spin_box_);

  range_ = top - min;
  // A step that is not positive (or a range that is not finite) would give no usable count:
  // such a slider gets 100 positions.
  double steps = std::ceil(range_ / step);
  if (range_ == 0.0) {
    steps = 0.0;
  } else if (!(step > 0.0) || !std::isfinite(steps)) {
    steps = 100.0;
  }
  steps_ = std::trunc(std::min(steps, kMaxSteps));

  slider_->setRange(0, static_cast<int>(steps_));
  slider_->setSingleStep(1);
  spin_box_->setSingleStep(step);

  connect(slider_, &QSlider::valueChanged, this, &Slider::OnSliderMoved);
  // The spin box is a child of this widget and dies with it: no removal needed.
  spin_box_->value_changed_.Add(this, &Slider::OnChanged);
  OnSetValue(shown);
}

void Slider::OnSliderMoved(int position) {
  // Without steps the handle cannot move; stay at the bottom of the (empty) range.
  const double value = steps_ > 0.0 ? position / steps_ * range_ + min_ : min_;
  value_changed_.Invoke(value);
}

void Slider::OnChanged(double value) { value_changed_.Invoke(value); }

void Slider::OnSetValue(double value) {
  const QSignalBlocker slider_blocker(slider_);
  const QSignalBlocker spin_blocker(spin_box_);
  // Clamped into [0, steps] before the conversion, which must not see a value beyond int (or a
  // NaN from an empty range).
  double position = range_ > 0.0 ? (value - min_) / range_ * steps_ : 0.0;
  if (!(position >= 0.0)) position = 0.0;
  if (position > steps_) position = steps_;
  slider_->setValue(static_cast<int>(std::trunc(position)));
  spin_box_->OnSetValue(value);
  value_ = value;
  redraw_.Invoke();
}
