/*
 * Joins a glm::vec3 to three DoubleProperty children so that an edit on either side reaches the
 * other. Set writes all three children silently, then notifies if notifying is on. Each child's
 * change re-enters Set with the whole vector. When a child's hidden flag changes, the group's own
 * hidden flag is recomputed.
 */
#include "properties/vec3_property.h"

#include "properties/double_property.h"

Vec3Property::Vec3Property(const std::string& name, const glm::vec3& value)
    : GroupProperty(name, "", {}) {
  // The children start at 0 and get the real components from the Set at the end, after the
  // listeners are attached.
  x_ = new DoubleProperty("X", 0.0);
  y_ = new DoubleProperty("Y", 0.0);
  z_ = new DoubleProperty("Z", 0.0);
  SetProperties({x_, y_, z_});
  x_->value_changed_.Add(this, &Vec3Property::OnChangedX);
  y_->value_changed_.Add(this, &Vec3Property::OnChangedY);
  z_->value_changed_.Add(this, &Vec3Property::OnChangedZ);
  x_->hidden_changed_.Add(this, &Vec3Property::OnHiddenChangedX);
  y_->hidden_changed_.Add(this, &Vec3Property::OnHiddenChangedY);
  z_->hidden_changed_.Add(this, &Vec3Property::OnHiddenChangedZ);
  // Nothing listens to value_changed_ yet, so this Set only fills value_ and the children.
  Set(value);
}

void Vec3Property::Set(glm::vec3 value) {
  value_ = value;
  // Silence the children so that their echo does not come back here; afterwards they notify
  // again whatever their switch was before.
  DoubleProperty* children[] = {x_, y_, z_};
  for (int i = 0; i < 3; ++i) {
    children[i]->SetNotify(false);
    children[i]->Set(static_cast<double>(value_[i]));
    children[i]->SetNotify(true);
  }
  if (IsNotifying()) value_changed_.Invoke(value_);
}

void Vec3Property::CopyFrom(Property* other) {
  auto* source = dynamic_cast<Vec3Property*>(other);
  if (source == nullptr) return;
  CopyFlagsFrom(*source);
  value_ = source->value_;
  x_->CopyFrom(source->x_);
  y_->CopyFrom(source->y_);
  z_->CopyFrom(source->z_);
}

void Vec3Property::OnChangedX(double x) {
  glm::vec3 value = value_;
  // Example: a child set to 0.1 stores 0.1f here, and Set writes that back into the child as the
  // double 0.10000000149011612, with its notices off.
  value.x = static_cast<float>(x);
  Set(value);
}

void Vec3Property::OnChangedY(double y) {
  glm::vec3 value = value_;
  value.y = static_cast<float>(y);
  Set(value);
}

void Vec3Property::OnChangedZ(double z) {
  glm::vec3 value = value_;
  value.z = static_cast<float>(z);
  Set(value);
}

void Vec3Property::OnHiddenChangedX(bool) { UpdateHidden(); }
void Vec3Property::OnHiddenChangedY(bool) { UpdateHidden(); }
void Vec3Property::OnHiddenChangedZ(bool) { UpdateHidden(); }

void Vec3Property::UpdateHidden() {
  SetHidden(x_->IsHidden() && y_->IsHidden() && z_->IsHidden());
}
