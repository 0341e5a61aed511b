#pragma once
// Holds the bytes of the output to be written; they reach it whole when committed, and nothing
// is left behind when they do not.

#include "addin/converter/OutputFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace addin {

class CFileHolder {
public:
    CFileHolder() = default;
    ~CFileHolder() { Close(); }
    CFileHolder(const CFileHolder&) = delete;
    CFileHolder& operator=(const CFileHolder&) = delete;

    // Where the output goes; it is not touched before Commit. replaceExisting false keeps a file
    // that is found at the name by then.
    bool Create(const COutputTarget& target, bool replaceExisting);
    bool Write(const void* data, std::size_t size);
    // Writes the bytes to the target (WriteOutput): 0, or the errno of the step that failed,
    // with the target as it was and nothing left beside it.
    int Commit(const std::function<void()>& waitCheck = nullptr);
    void Close();

private:
    bool m_committed = false;
    bool m_replaceExisting = true;
    std::vector<std::uint8_t> m_bytes;
    COutputTarget m_target;
};

}  // namespace addin
