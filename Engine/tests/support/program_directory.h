#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

// Makes the folder beside the test program, where the built-in assets are, the working
// directory, and puts the previous one back on Restore() (or at destruction) if it was entered.
class ProgramDirectory {
 public:
  ~ProgramDirectory() { Restore(); }

  void Enter() {
    if (previous_.isEmpty()) previous_ = QDir::currentPath();
    QDir::setCurrent(QCoreApplication::applicationDirPath());
  }

  void Restore() {
    if (previous_.isEmpty()) return;
    QDir::setCurrent(previous_);
    previous_.clear();
  }

 private:
  QString previous_;
};
