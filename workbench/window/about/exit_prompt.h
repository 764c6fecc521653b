// The exit sequence of the main window, run on every close request: the save
// prompt when there are unsaved edits, then the other windows unloaded and the
// tray icon removed. A save chosen at the prompt that does not happen (an
// error, or its dialog cancelled) asks whether to exit anyway, so no edit is
// lost by accident.
//
//   ExitSteps steps{&ws.isDirty, ask, [&] { return w.Save_File() == SaveOutcome::Saved; },
//                   [&] { help.Unload(); }, [&] { tray.Delete_Icon(); }};
//   if (!RunExitSequence(steps)) event->ignore();
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <functional>

namespace velna::ui {

struct ExitSteps {
  std::int16_t* isDirty;  // the workspace's flag: 1 means unsaved edits
  // A message box by style number; returns the button pressed (IDYES ...).
  std::function<int(const QString& text, int style, const QString& title)> messageBox;
  std::function<bool()> saveFile;  // true when the file was written
  std::function<void()> unloadWindows;
  std::function<void()> deleteIcon;
};

inline constexpr char kSaveChangesText[] = "Do you want to save changes ?";
inline constexpr char kSaveChangesTitle[] = "Save Changes";
inline constexpr char kNotSavedText[] = "The changes have not been saved. Exit without saving ?";

// True when the window may close; false to stay in the workbench.
bool RunExitSequence(const ExitSteps& steps);

}  // namespace velna::ui
