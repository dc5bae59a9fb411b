#pragma once

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>

#include "mainwindow/main_window.h"
#include "scenewindow/scene_window.h"

// Delivers the window's pending repaints and waits for the GPU work they queued.
inline void FlushViews(MainWindow& window) {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  for (SceneWindow* view : window.GetSceneWindows()) {
    if (view->context() == nullptr) continue;
    view->makeCurrent();
    view->context()->versionFunctions<QOpenGLFunctions_4_0_Core>()->glFinish();
  }
}
