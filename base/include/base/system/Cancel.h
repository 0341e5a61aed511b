// A cancel asked of the whole process: the interrupt guard raises it from its signal handler,
// and the long loops of the renderer and the compiler read it without reaching up the layers.
#pragma once

namespace base::system {

// Async-signal-safe: a lock-free store.
void RequestCancel() noexcept;
// Cheap enough for a loop's every block of rows or records.
bool CancelRequested() noexcept;
void ClearCancel() noexcept;

}  // namespace base::system
