/*
 * Lays out the animation panel: the property tree beside the curve plot on top, and the playback
 * row below. setupUi builds every widget before retranslateUi sets their texts, then connects the
 * form's slots by object name.
 */
#include "animation/ui_animation_widget.h"

#include "animation/curves_plot.h"
#include "widgets/whole_number_spin_box.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

void Ui_AnimationWidget::setupUi(QWidget* form) {
  // A name the caller already gave the form is kept.
  if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("AnimationWidget"));
  form->resize(1073, 745);

  animation_layout = new QVBoxLayout(form);
  animation_layout->setObjectName(QStringLiteral("animation_layout"));
  animation_layout->setContentsMargins(0, 0, 0, 0);

  curves_layout = new QHBoxLayout();
  curves_layout->setSpacing(0);
  curves_layout->setObjectName(QStringLiteral("curves_layout"));
  properties_view = new QTreeWidget(form);
  properties_view->setObjectName(QStringLiteral("properties_view"));
  properties_view->setMinimumWidth(150);
  properties_view->setColumnCount(1);
  curves_layout->addWidget(properties_view);
  curves_plot = new CurvesPlot(form);
  curves_plot->setObjectName(QStringLiteral("curves_plot"));
  // Stretch 1 gives the plot all spare width; the tree keeps at least 150 pixels.
  curves_layout->addWidget(curves_plot, 1);
  // Only the curves row stretches; the playback row keeps its natural height.
  animation_layout->addLayout(curves_layout, 1);

  playback_layout = new QHBoxLayout();
  playback_layout->setObjectName(QStringLiteral("playback_layout"));
  start_button = new QPushButton(form);
  start_button->setObjectName(QStringLiteral("start_button"));
  playback_layout->addWidget(start_button);
  play_button = new QPushButton(form);
  play_button->setObjectName(QStringLiteral("play_button"));
  // Checkable, so the button holds a pressed state while playing.
  play_button->setCheckable(true);
  playback_layout->addWidget(play_button);
  end_button = new QPushButton(form);
  end_button->setObjectName(QStringLiteral("end_button"));
  playback_layout->addWidget(end_button);
  seekbar = new QSlider(form);
  seekbar->setObjectName(QStringLiteral("seekbar"));
  seekbar->setOrientation(Qt::Horizontal);
  seekbar->setTickPosition(QSlider::TicksAbove);
  playback_layout->addWidget(seekbar);
  frame_display = new WholeNumberSpinBox(form);
  frame_display->setObjectName(QStringLiteral("frame_display"));
  // Disabled and without buttons, so the field only displays the frame.
  frame_display->setEnabled(false);
  frame_display->setButtonSymbols(QAbstractSpinBox::NoButtons);
  frame_display->setMaximum(1000000);
  playback_layout->addWidget(frame_display);
  animation_layout->addLayout(playback_layout);

  // Needs the buttons created above, since it sets their texts.
  retranslateUi(form);
  // Slots named after the object names set above get connected here.
  QMetaObject::connectSlotsByName(form);
}

void Ui_AnimationWidget::retranslateUi(QWidget* form) {
  form->setWindowTitle(QCoreApplication::translate("AnimationWidget", "Form", nullptr));
  start_button->setText(QCoreApplication::translate("AnimationWidget", "Start", nullptr));
  play_button->setText(QCoreApplication::translate("AnimationWidget", "Play", nullptr));
  end_button->setText(QCoreApplication::translate("AnimationWidget", "End", nullptr));
}
