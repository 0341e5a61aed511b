#include "base/system/Cancel.h"

#include <dlfcn.h>
#include <atomic>

// Every shared object with a copy of base has this flag; the program's is the one (exported, see
// base/CMakeLists.txt). A copy kept to itself (a component loaded at run time, or one linked with
// its archives hidden) finds the program's at first use. The address checker would take those
// copies for one global defined twice: it leaves the flag alone.
extern "C" __attribute__((visibility("default"), no_sanitize("address"))) std::atomic<bool>
    brindlecast_cancel_requested{false};

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler stores into the flag");

namespace base::system {

namespace {

// Looked up once, before any signal handler can use it: the interrupt guard clears the flag
// first thing.
std::atomic<bool>& Flag() {
    static std::atomic<bool>* const flag = [] {
        void* found = ::dlsym(RTLD_DEFAULT, "brindlecast_cancel_requested");
        return found ? static_cast<std::atomic<bool>*>(found) : &brindlecast_cancel_requested;
    }();
    return *flag;
}

}  // namespace

void RequestCancel() noexcept { Flag().store(true, std::memory_order_relaxed); }

bool CancelRequested() noexcept { return Flag().load(std::memory_order_relaxed); }

void ClearCancel() noexcept { Flag().store(false, std::memory_order_relaxed); }

}  // namespace base::system
