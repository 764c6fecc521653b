// Registers the pictures compiled into this library; a static library's
// resources are otherwise dropped by the linker.
#include <QtCore/QtGlobal>

#include "workbench/window/platform/resources.h"

static void InitVelnaResources() {
  Q_INIT_RESOURCE(velna);
}

namespace velna::ui {

void InitResources() {
  static const bool done = (InitVelnaResources(), true);
  (void)done;
}

}  // namespace velna::ui
