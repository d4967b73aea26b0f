// The main window's keyboard: its shortcuts, and zooming with Ctrl and the wheel.
#include <gtk/gtk.h>

#include "mainwindow/Form1.h"
#include "mainwindow/Shortcuts.h"

namespace velmora {

// ---- Keyboard ------------------------------------------------------------------------------

void Form1::ZoomActivePane(int step) {
  // When no pane is visible, ActivePaneControl gives null and the step is dropped. Otherwise
  // ZoomStep turns the pane's current level and the step into the level to set.
  if (BrowserControl* pane = ActivePaneControl())
    pane->SetZoomLevel(ZoomStep(pane->ZoomLevel(), step));
}

bool Form1::HandleZoomScroll(double deltaY, guint modifiers) {
  // The default modifier mask drops lock keys such as Num Lock, so Ctrl with Num Lock still zooms.
  // Ctrl+Shift, or no Ctrl, leaves the scroll to the pane.
  if ((modifiers & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) return false;
  // A wheel turned up (negative deltaY) zooms in one step. A purely sideways scroll (deltaY 0)
  // zooms nothing, but it is still taken while Ctrl is held.
  if (deltaY < 0) ZoomActivePane(1);
  if (deltaY > 0) ZoomActivePane(-1);
  return true;
}

bool Form1::HandleShortcutBeforeTextBox(guint keyval, guint modifiers) {
  const std::optional<Shortcut> shortcut = ShortcutFor(keyval, modifiers);
  Gtk::Widget* focus = get_focus();
  // The key is only taken when it is a shortcut marked to beat text boxes and an entry has the
  // focus. Otherwise the entry keeps its own editing key.
  if (!shortcut || !TakenBeforeTextBox(*shortcut) || focus == nullptr ||
      !GTK_IS_ENTRY(focus->gobj())) {
    return false;
  }
  return HandleShortcut(keyval, modifiers);
}

bool Form1::HandleShortcut(guint keyval, guint modifiers) {
  const std::optional<Shortcut> shortcut = ShortcutFor(keyval, modifiers);
  if (!shortcut) return false;
  // Looked up once before the switch. The find cases do nothing when no pane is visible.
  BrowserControl* pane = ActivePaneControl();
  switch (*shortcut) {
    case Shortcut::kAddressBox:
      txtUrl.grab_focus();
      txtUrl.select_region(0, -1);
      break;
    case Shortcut::kRefresh:
      // Refresh always reloads pane 0, whichever tab is shown.
      cmdRefresh_Click(0);
      break;
    case Shortcut::kBack:
      cmbBack_Click();
      break;
    case Shortcut::kForward:
      cmdForward_Click();
      break;
    case Shortcut::kBackDirectory:
      cmdBackDir_Click();
      break;
    case Shortcut::kStop:
      cmdStop_Click();
      break;
    case Shortcut::kOpen:
      mnuFileItem_Click(0);
      break;
    case Shortcut::kFind:
      if (pane != nullptr) findBar.Open(*pane);
      break;
    case Shortcut::kFindNext:
    case Shortcut::kFindPrevious:
      if (pane != nullptr) findBar.FindAgain(*pane, *shortcut == Shortcut::kFindPrevious);
      break;
    case Shortcut::kSourceServed:
      sourceTool.ToggleServed();
      break;
    case Shortcut::kZoomIn:
    case Shortcut::kZoomOut:
    case Shortcut::kZoomReset:
      ZoomActivePane(*shortcut == Shortcut::kZoomIn ? 1 : *shortcut == Shortcut::kZoomOut ? -1 : 0);
      break;
    case Shortcut::kTab1:
    case Shortcut::kTab2:
    case Shortcut::kTab3:
      // This relies on kTab1, kTab2 and kTab3 being consecutive, so kTab2 selects tab 1.
      SelectTab(static_cast<int>(*shortcut) - static_cast<int>(Shortcut::kTab1));
      break;
    case Shortcut::kNewWindow:
      // Window commands return what the seams answer; the default seams answer false, so the key
      // goes on to the widgets.
      return seams_->WindowCommandGiven(WindowCommand::kNewWindow, *this);
    case Shortcut::kPrivateWindow:
      return seams_->WindowCommandGiven(WindowCommand::kPrivateWindow, *this);
    case Shortcut::kCloseWindow:
      return seams_->WindowCommandGiven(WindowCommand::kCloseWindow, *this);
    case Shortcut::kHistory:
      return seams_->WindowCommandGiven(WindowCommand::kHistory, *this);
    case Shortcut::kBookmark:
      return seams_->WindowCommandGiven(WindowCommand::kBookmark, *this);
  }
  return true;
}

}  // namespace velmora
