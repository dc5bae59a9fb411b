#include "opengl/current_functions.h"

#include <QObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions_4_0_Core>

#include <cassert>
#include <unordered_set>

namespace {

// Asking a context for its functions makes a version profile on the heap every time, so the
// functions last fetched are kept with their context and a repeat for that context is answered
// from here. Each context is watched once: when it goes, its entry goes too, before another
// context could take its address. GL work happens on the GUI thread only.
struct LastFetched {
  QOpenGLContext* context = nullptr;
  QOpenGLFunctions_4_0_Core* functions = nullptr;
};
LastFetched last_fetched;
std::unordered_set<const QOpenGLContext*> watched;

}  // namespace

QOpenGLFunctions_4_0_Core* CurrentFunctions() {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  assert(context != nullptr && "an OpenGL context must be current");
  if (context == last_fetched.context) return last_fetched.functions;
  auto* gl = context->versionFunctions<QOpenGLFunctions_4_0_Core>();
  assert(gl != nullptr && "the current context does not offer OpenGL 4.0 core");
  gl->initializeOpenGLFunctions();  // returns at once once resolved
  if (watched.insert(context).second) {
    QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, context, [context] {
      watched.erase(context);
      if (last_fetched.context == context) last_fetched = LastFetched();
    });
  }
  last_fetched = {context, gl};
  return gl;
}
