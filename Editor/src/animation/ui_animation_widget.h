#pragma once

class CurvesPlot;
class QHBoxLayout;
class QPushButton;
class QSlider;
class QSpinBox;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

// The animation panel's form: the property tree beside the curve plot, and the playback row
// below them. Every widget belongs to its Qt parent; the holder only keeps pointers.
class Ui_AnimationWidget {
 public:
  QVBoxLayout* animation_layout = nullptr;
  QHBoxLayout* curves_layout = nullptr;
  QTreeWidget* properties_view = nullptr;
  CurvesPlot* curves_plot = nullptr;
  QHBoxLayout* playback_layout = nullptr;
  QPushButton* start_button = nullptr;
  QPushButton* play_button = nullptr;
  QPushButton* end_button = nullptr;
  QSlider* seekbar = nullptr;
  QSpinBox* frame_display = nullptr;

  void setupUi(QWidget* form);
  void retranslateUi(QWidget* form);
};
