// The process's ends on Windows (session.h). A logoff or a shutdown asks every window whether
// the session may end (WM_QUERYENDSESSION, which SDL's window answers yes) and then says that
// it ends (WM_ENDSESSION): once that message has been answered, the process may be ended at
// any moment, so the save runs while it is handled. SDL handles neither message and sends
// them to no hook of its own (its message hook sees only posted messages; these are sent), so
// a hook on the thread's window procedures watches for them.
#include "platform/system/session.h"

#include <windows.h>

namespace platform {
namespace {

// Windows' hook takes no context of its own.
HHOOK g_hook = nullptr;

LRESULT CALLBACK BeforeTheWindow(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && message != nullptr && message->message == WM_ENDSESSION &&
      message->wParam != FALSE)
    EndTheSession();
  return CallNextHookEx(g_hook, code, wParam, lParam);
}

}  // namespace

void PrepareProcess() {}

void AskToQuitWhenTheSessionEnds() {}

void WatchForTheSessionsEnd(bool on) {
  if (on && g_hook == nullptr)
    g_hook = SetWindowsHookExW(WH_CALLWNDPROC, &BeforeTheWindow, nullptr, GetCurrentThreadId());
}

bool KeepEachChangeAtOnce() { return false; }

}  // namespace platform
