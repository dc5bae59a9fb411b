// Uses one symbol of every library, so that each of them is really linked.
#include <QApplication>
#include <QOpenGLFunctions_4_0_Core>
#include <QTest>
#include <QtColorWidgets/ColorPreview>
#include <SOIL/SOIL.h>
#include <assimp/cimport.h>
#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <qcustomplot.h>
#include <yaml-cpp/yaml.h>
#include <yaml.h>

int main(int argc, char** argv) {
  if (argc > 100) {
    QApplication app(argc, argv);
    QCustomPlot plot;
    color_widgets::ColorPreview preview;
    QTest::qWait(0);
    aiReleaseImport(aiImportFile(argv[1], 0));
    SOIL_free_image_data(nullptr);
    yaml_get_version_string();
    benchmark::Initialize(&argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return YAML::Load("1").as<int>() + static_cast<int>(glm::length(glm::vec3(1.0f)));
  }
  return 0;
}
