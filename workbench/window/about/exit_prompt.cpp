// The exit sequence.
#include "workbench/window/about/exit_prompt.h"

#include "workbench/window/platform/user_dialogs.h"

namespace velna::ui {

bool RunExitSequence(const ExitSteps& steps) {
  if (steps.isDirty != nullptr && *steps.isDirty == 1) {
    const int answer = steps.messageBox(kSaveChangesText, MB_YESNO + MB_ICONSTOP + MB_DEFBUTTON2,
                                        kSaveChangesTitle);
    if (answer == IDYES && !steps.saveFile()) {
      // The save has shown its own error, if any; leaving now would drop the edits.
      const int leave = steps.messageBox(
          kNotSavedText, MB_YESNO + MB_ICONEXCLAMATION + MB_DEFBUTTON2, kSaveChangesTitle);
      if (leave != IDYES) {
        *steps.isDirty = 1;
        return false;
      }
    }
  }
  if (steps.unloadWindows) steps.unloadWindows();
  if (steps.deleteIcon) steps.deleteIcon();
  return true;
}

}  // namespace velna::ui
