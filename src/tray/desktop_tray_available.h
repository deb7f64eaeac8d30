#pragma once

namespace quillmere {

// Whether the desktop offers a tray now, asked of the desktop itself at every call. Qt answers
// its first question about a status-notifier tray for the whole run, so it is asked only once
// this says a tray is there: a panel that comes up after the start then still gets the icon.
// On platforms whose tray Qt finds otherwise (not X11 or Wayland), Qt's own answer stands.
bool desktop_tray_available();

// A status-notifier tray is up: the watcher, with a host behind it, as Qt asks before it puts an
// icon there.
bool status_notifier_host_up();

}  // namespace quillmere
