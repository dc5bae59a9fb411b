#include "opengl/context_ahead.h"

#include <QOpenGLContext>
#include <QThread>

#include <utility>

namespace {

// A context in the group of the process's shared context, made on the calling thread; null when
// the platform could not make it.
std::unique_ptr<QOpenGLContext> MakeContext() {
  auto context = std::make_unique<QOpenGLContext>();
  context->setShareContext(QOpenGLContext::globalShareContext());
  if (!context->create()) return nullptr;
  return context;
}

}  // namespace

ContextAhead::ContextAhead() : caller_(QThread::currentThread()) {
  thread_ = std::thread([this] {
    std::unique_ptr<QOpenGLContext> context = MakeContext();
    // Only the thread an object lives in may give it away.
    if (context != nullptr) context->moveToThread(caller_);
    context_ = std::move(context);
  });
}

ContextAhead::~ContextAhead() {
  if (thread_.joinable()) thread_.join();
}

std::unique_ptr<QOpenGLContext> ContextAhead::Take() {
  if (thread_.joinable()) thread_.join();
  // A platform that makes contexts on the GUI thread alone gets its chance there.
  if (context_ == nullptr) context_ = MakeContext();
  return std::move(context_);
}
