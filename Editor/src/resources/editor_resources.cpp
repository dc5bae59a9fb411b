#include "resources/editor_resources.h"

#include <QtGlobal>

void EditorResources::Register() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Declares the registration function of icons.qrc at namespace scope and calls it.
  Q_INIT_RESOURCE(icons);
}
