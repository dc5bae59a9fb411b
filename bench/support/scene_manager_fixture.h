#pragma once

#include <cstdio>
#include <cstdlib>

#include "curve_sampler.h"
#include "opengl/glsl_shader_factory.h"
#include "scene/scenemanager/scene_manager.h"

// The benchmarks' scene files hold no keyframes, so no curve is ever made.
class NoCurves : public CurveSamplerFactory {
 public:
  CurveSampler* CreateCurveSampler() override {
    std::fprintf(stderr, "the benchmark scene holds no curves\n");
    std::abort();
  }
};

// A scene manager with the real shader factory, made once per run (it needs a current context).
struct SceneManagerFixture {
  GLSLShaderFactory shaders;
  NoCurves curves;
  SceneManager manager{shaders, curves};
};

inline SceneManagerFixture& TheFixture() {
  static SceneManagerFixture fixture;
  return fixture;
}
