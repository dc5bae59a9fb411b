#pragma once

// Registers the editor's compiled-in resources (icons) with Qt. The resources live in the
// static editor library, whose object files a linker may drop unless something names them.
class EditorResources {
 public:
  // Safe to call any number of times; registers once.
  static void Register();
};
