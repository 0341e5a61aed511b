#pragma once
// What the wrapper tests share: the text of an object-model failure and how to catch it.

#include "genswf/utils/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace bctest {

// The message of the CPPTException that f throws (its code must be 1), or "(no exception)".
inline std::wstring PptFailureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const genswf::CPPTException& e) {
        EXPECT_EQ(1, e.GetCode());
        return e.GetMessage();
    }
    return L"(no exception)";
}

// The place such a message names is checked with ThrowSite.h.

}  // namespace bctest
