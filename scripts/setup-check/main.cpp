// Uses one symbol of every library, so that each of them is really linked, and checks that Qt
// reads the image formats the editor imports through it (JPEG and GIF from Qt's plugins; TGA and
// PSD from KDE's, whose files the image decoder loads by name; HDR is stb_image's).
#include <QApplication>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QOpenGLFunctions_4_0_Core>
#include <QTest>
#include <QtColorWidgets/ColorPreview>
#include <assimp/cimport.h>
#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <qcustomplot.h>
#include <stb_image.h>
#include <yaml-cpp/yaml.h>
#include <yaml.h>
#include <libfyaml.h>

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

int main(int argc, char** argv) {
  if (argc > 100) {
    QApplication app(argc, argv);
    QCustomPlot plot;
    color_widgets::ColorPreview preview;
    QTest::qWait(0);
    aiReleaseImport(aiImportFile(argv[1], 0));
    jpeg_std_error(nullptr);
    yaml_get_version_string();
    fy_library_version();
    stbi_failure_reason();
    benchmark::Initialize(&argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return YAML::Load("1").as<int>() + static_cast<int>(glm::length(glm::vec3(1.0f)));
  }
  const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  for (const char* format : {"png", "jpeg", "bmp", "gif", "tga", "psd"}) {
    if (!formats.contains(format)) {
      std::fprintf(stderr, "setup: Qt has no image reader for %s\n", format);
      return 1;
    }
  }
  // The plugin files the decoder loads by name, each a reader of its format.
  const struct {
    const char* file;
    const char* format;
  } plugins[] = {{"libqjpeg.so", "jpeg"}, {"libqgif.so", "gif"}, {"kimg_tga.so", "tga"},
                 {"kimg_psd.so", "psd"}};
  const QString folder = QLibraryInfo::location(QLibraryInfo::PluginsPath) + "/imageformats/";
  for (const auto& p : plugins) {
    QPluginLoader loader(folder + p.file);
    auto* plugin = qobject_cast<QImageIOPlugin*>(loader.instance());
    if (plugin == nullptr || !(plugin->capabilities(nullptr, p.format) & QImageIOPlugin::CanRead)) {
      std::fprintf(stderr, "setup: no %s reader in %s\n", p.format, qPrintable(folder + p.file));
      return 1;
    }
  }
  return 0;
}
