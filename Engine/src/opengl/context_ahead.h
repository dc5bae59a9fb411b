#pragma once

#include <memory>
#include <thread>

class QOpenGLContext;
class QThread;

// Makes an OpenGL context in the group of the process's shared context on a thread of its own,
// from its construction on: a driver takes a good part of a second's tenth to set up a new
// context, which so goes on while the caller builds other things. Take hands the context over.
// Where the platform cannot make a context on another thread, Take makes it on the caller's.
// Needs the application object; made and taken on the GUI thread.
class ContextAhead {
 public:
  ContextAhead();
  // Waits for the thread; a context not taken goes with it.
  ~ContextAhead();
  ContextAhead(const ContextAhead&) = delete;
  ContextAhead& operator=(const ContextAhead&) = delete;

  // The context, made (create() succeeded) and living on the calling thread, not current
  // anywhere; null when it could not be made. Once only.
  std::unique_ptr<QOpenGLContext> Take();

 private:
  QThread* caller_;
  std::unique_ptr<QOpenGLContext> context_;  // the thread's until it is joined
  std::thread thread_;
};
