// The load handler: the start sequence from the empty workspace to the
// window with its menu bitmaps, paced by ten one-second waits on the splash.
#include <QtWidgets/QProgressBar>

#include "workbench/window/main/matrix_box.h"
#include "workbench/window/main/splash.h"
#include "workbench/window/main/velna.h"
#include "workbench/window/platform/platform_layer.h"
#include "workbench/window/platform/twips.h"
#include "workbench/window/platform/wait.h"

namespace velna::ui {

void Velna::Load() {
  InitWorkspace(ws_);  // before the window can first be seen
  txtAMatrix->setReadOnly(true);
  txtBMatrix->setReadOnly(true);
  txtXMatrix->setReadOnly(true);
  CentreOnScreen(*this);

  Splash* splash = LoadSplash();
  splash->setEnabled(false);
  splash->show();
  SetWindowOwner(splash, this);
  for (int i = 1; i <= 100; i += 10) {  // 1, 11, ... 91: the bar never reaches 100
    if (splash_) splash_->Progress()->setValue(i);
    WaitSeconds(1, *clock_, splash_, yield_);
  }

  show();
  // The window manager links the splash to its owner only once the owner is
  // mapped; until then the shown main window would stack above the splash.
  SetWindowOwner(splash_, this);
  WaitSeconds(1, *clock_, splash_, yield_);
  UnloadSplash();
  SetMenuBitmaps();
}

}  // namespace velna::ui
