#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "properties/property.h"
#include "value_recorder.h"

// Helpers shared by the editor widget tests: binding a widget to its property the way the
// inspector does, counting notices (the recorders), and driving modal dialogs.

// Two-way binding: the widget's value set calls target's Set overload of the set's type; the
// property's value-changed set calls the widget's show function.
template <typename Widget, typename Prop, typename Target, typename Show>
void BindWidget(Widget& widget, Prop& property, Target* target, Show show) {
  widget.AddTarget(&property, widget.value_changed_, target, &Target::Set);
  widget.Subscribe(&property, property.value_changed_, &widget, show);
}

// Runs `action` on the next modal dialog once it is shown (polling, so it also works for
// dialogs opened by static helpers such as QFileDialog::getOpenFileName). `action` is expected
// to close the dialog; one it leaves open is rejected a little later, so that a failing test
// does not hang, and `*left_open` (when given) is set.
inline void RunOnNextModal(std::function<void(QDialog&)> action, bool* left_open = nullptr) {
  auto* timer = new QTimer();
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, action = std::move(action), left_open] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    action(*dialog);
    QPointer<QDialog> guard(dialog);
    QTimer::singleShot(10000, [guard, left_open] {
      if (guard == nullptr || !guard->isVisible()) return;
      if (left_open != nullptr) *left_open = true;
      ADD_FAILURE() << "the dialog was left open";
      guard->reject();
    });
  });
  timer->start();
}
