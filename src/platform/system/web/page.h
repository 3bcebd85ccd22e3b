// The page's one thread, shared by the game and its workers (system/web/worker.cpp). Every wait of
// the game hands control back to the page, so that the browser can show the frame, take in
// events and play the sound, and gives the workers the time it has to spare first.
// Internal to the browser's platform files.
#pragma once
#include <cstdint>

namespace platform::page {

// Milliseconds of the page's clock (performance.now()).
double Now();
// Runs the workers, each for a short slice in turn, until `untilMs` on the page's clock or
// until none is left.
void RunWorkersUntil(double untilMs);
// Until the page's next animation frame, or `timeoutMs` (when 0 or more) if that comes first;
// the workers run in the time before the frame is due.
void AwaitFrame(double timeoutMs);
// For `ms`: the workers run, then the page has the rest.
void Sleep(double ms);
// Hands control back to the page for a moment when the game has kept it for longer than a
// frame should take (long work at start-up, between its steps).
void KeepResponsive();

}  // namespace platform::page
