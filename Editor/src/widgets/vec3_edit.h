#pragma once

#include <QString>
#include <QWidget>

#include <glm/vec3.hpp>

#include "callback_set.h"
#include "widgets/inspectable_widget.h"

class DoubleEdit;

// Editor of a vector property: three spin boxes X, Y, Z in a row. Each keeps its place when
// hidden, so one component can be hidden on its own.
class Vec3Edit : public QWidget, public InspectableWidget {
  Q_OBJECT

 public:
  explicit Vec3Edit(glm::vec3 value, QWidget* parent = nullptr);

  // The component spin boxes (children of this widget).
  DoubleEdit* GetX() const { return x_; }
  DoubleEdit* GetY() const { return y_; }
  DoubleEdit* GetZ() const { return z_; }

  glm::vec3 GetValue() const { return value_; }

  // Names the spin boxes in messages: `name` followed by "X", "Y" or "Z".
  void SetFieldName(const QString& name);

  // Disables or enables the three spin boxes.
  void setDisabled(bool disabled);

  // Fired with the whole vector after the user changed one component.
  CallbackSet<glm::vec3> value_changed_;

 public slots:
  void OnXChanged(double value);
  void OnYChanged(double value);
  void OnZChanged(double value);
  // Shows v in the spin boxes (their signals blocked), then fires the redraw set.
  void OnSetValue(glm::vec3 value);

 private:
  DoubleEdit* x_;
  DoubleEdit* y_;
  DoubleEdit* z_;
  glm::vec3 value_{0.0f};
};
