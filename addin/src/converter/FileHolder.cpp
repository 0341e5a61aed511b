/*
 * Buffers the output's bytes in memory and hands them whole to WriteOutput on Commit; Create sets
 * the target, Write appends until a Commit succeeds, and Close empties the holder for reuse.
 */
#include "FileHolder.h"

#include <cerrno>

namespace addin {

bool CFileHolder::Create(const COutputTarget& target, bool replaceExisting) {
    // Reusing a holder drops the bytes and committed state of an earlier target.
    Close();
    if (!target.Writable()) return false;
    m_target = target;
    m_replaceExisting = replaceExisting;
    return true;
}

bool CFileHolder::Write(const void* data, std::size_t size) {
    if (!m_target.Writable() || m_committed) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    return true;
}

int CFileHolder::Commit(const std::function<void()>& waitCheck) {
    // After one successful Commit, another returns EINVAL, so the bytes reach the target only
    // once.
    if (!m_target.Writable() || m_committed) return EINVAL;
    const int err = WriteOutput(m_target, m_bytes, m_replaceExisting, waitCheck);
    if (err == 0) m_committed = true;
    return err;
}

void CFileHolder::Close() {
    m_committed = false;
    m_bytes.clear();
    m_target = COutputTarget();
}

}  // namespace addin
