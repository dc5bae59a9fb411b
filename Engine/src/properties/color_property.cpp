/*
 * Keeps an RGBA value and four DoubleProperty children in step. Set writes the whole colour and
 * pushes each component into its child silently. An edit to a child comes back through that
 * child's callback and SetComponent into Set, so both directions end in the same place. Without
 * alpha, every path forces alpha to 1.0.
 */
#include "properties/color_property.h"

#include "properties/double_property.h"

ColorProperty::ColorProperty(const std::string& name, bool uses_alpha, const glm::vec4& value)
    : GroupProperty(name, "", {}), uses_alpha_(uses_alpha) {
  r_ = new DoubleProperty("R", 0.0);
  g_ = new DoubleProperty("G", 0.0);
  b_ = new DoubleProperty("B", 0.0);
  a_ = new DoubleProperty("A", 0.0);
  SetProperties({r_, g_, b_, a_});
  r_->value_changed_.Add(this, &ColorProperty::OnRChanged);
  g_->value_changed_.Add(this, &ColorProperty::OnGChanged);
  b_->value_changed_.Add(this, &ColorProperty::OnBChanged);
  a_->value_changed_.Add(this, &ColorProperty::OnAChanged);
  // Gives the children, created at 0.0, the starting colour.
  Set(value);
}

void ColorProperty::Set(glm::vec4 value) {
  value_ = uses_alpha_ ? value : glm::vec4(value.r, value.g, value.b, 1.0f);
  DoubleProperty* children[] = {r_, g_, b_, a_};
  for (int i = 0; i < 4; ++i) {
    // Muting each child keeps its callback from re-entering Set mid-loop.
    children[i]->SetNotify(false);
    children[i]->Set(static_cast<double>(value_[i]));
    children[i]->SetNotify(true);
  }
  if (IsNotifying()) value_changed_.Invoke(value_);
}

void ColorProperty::Set(glm::vec3 rgb) { Set(glm::vec4(rgb, 1.0f)); }

void ColorProperty::CopyFrom(Property* other) {
  auto* source = dynamic_cast<ColorProperty*>(other);
  if (source == nullptr) return;
  CopyFlagsFrom(*source);
  value_ = source->value_;
  uses_alpha_ = source->uses_alpha_;
  r_->CopyFrom(source->r_);
  g_->CopyFrom(source->g_);
  b_->CopyFrom(source->b_);
  a_->CopyFrom(source->a_);
}

void ColorProperty::OnRChanged(double r) { SetComponent(0, r); }
void ColorProperty::OnGChanged(double g) { SetComponent(1, g); }
void ColorProperty::OnBChanged(double b) { SetComponent(2, b); }
void ColorProperty::OnAChanged(double a) { SetComponent(3, a); }

// For example, colour (0.2, 0.4, 0.6, 1) with R edited to 0.5 stores (0.5, 0.4, 0.6, 1).
void ColorProperty::SetComponent(int index, double component) {
  glm::vec4 value = value_;
  value[index] = static_cast<float>(component);
  Set(value);
}
