#include "ui/WindowSystem.h"

#include "base/encodings/TextEncoding.h"

#include <dlfcn.h>

namespace ui {

namespace {

// The module's one entry point: its window system with the display open, or null and why not.
using OpenFunction = IWindowSystem* (*)(std::wstring* reason);
constexpr const char* kOpenFunctionName = "BcOpenWindowSystem";

}  // namespace

IWindowSystem* OpenWindowSystem(const std::wstring& folder, std::wstring* reason) {
    std::wstring why;
    IWindowSystem* system = nullptr;
    // The folder's own bytes (base/encodings: FileNameFromWide).
    std::string path = base::encodings::FileNameFromWide(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    path += kWindowModuleName;
    // Never unloaded: a toolkit cannot be taken out of a process once it ran.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module) {
        const char* error = ::dlerror();
        why = L"the windows cannot be loaded: " + base::encodings::WideFromFileName(error ? error : path.c_str());
    } else if (auto open = reinterpret_cast<OpenFunction>(::dlsym(module, kOpenFunctionName))) {
        system = open(&why);
    } else {
        why = base::encodings::WideFromFileName(path) + L" is not the windows module";
    }
    if (!system && reason) *reason = why;
    return system;
}

}  // namespace ui
