/*
 * Draws progress bars and lines on a stream, redraws multi-line progress in place with ANSI
 * escapes, and turns termination signals into a cancel flag while a guard lives. CTerminalOutput
 * remembers how many progress lines it last drew, so the next drawing moves back over them and
 * WriteLine or EndProgress moves past them. The guard's state is held in namespace globals shared
 * by every guard: a nesting count, the flag and last signal read by the static methods, and the
 * earlier handlers and mask that the outermost guard saves and restores.
 */
#include "ui/Terminal.h"

#include "base/encodings/TextEncoding.h"
#include "base/system/Cancel.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <csignal>

#include <pthread.h>

namespace ui {

std::wstring ProgressBarText(const std::wstring& label, int rangeMin, int rangeMax, int position, int width) {
    if (width < 1) width = 1;
    long long filled = 0;
    int percent = 0;
    if (rangeMax > rangeMin) {
        const long long span = static_cast<long long>(rangeMax) - rangeMin;
        long long pos = static_cast<long long>(position) - rangeMin;
        if (pos < 0) pos = 0;
        if (pos > span) pos = span;
        // Example: with range 0..200, position 50 and width 30, the span is 200, filled is
        // 50*30/200 = 7 and percent is 25. long long keeps the span between two extreme ints from
        // overflowing.
        filled = pos * width / span;
        percent = static_cast<int>(pos * 100 / span);
    }
    std::wstring bar = label;
    if (!bar.empty()) bar += L' ';
    bar += L'[';
    bar.append(static_cast<std::size_t>(filled), L'#');
    bar.append(static_cast<std::size_t>(width - filled), L' ');
    bar += L"] ";
    const std::wstring number = std::to_wstring(percent);
    // The percent is padded on the left to three columns, so 5 shows as "  5%" and 100 as "100%".
    bar.append(3 - std::min<std::size_t>(3, number.size()), L' ');
    bar += number + L'%';
    return bar;
}

CTerminalOutput::CTerminalOutput(std::FILE* stream)
    : m_stream(stream), m_isTerminal(stream && ::isatty(::fileno(stream)) == 1) {}

void CTerminalOutput::WriteLine(const std::wstring& text) {
    if (!m_stream) return;
    EndProgress();
    std::fputs((base::encodings::ShownUtf8(text) + "\n").c_str(), m_stream);
    std::fflush(m_stream);
}

void CTerminalOutput::ShowProgress(const std::wstring& lines) {
    if (!m_stream || !m_isTerminal) return;
    std::string out;
    // Back to the first line of the previous drawing, then overwrite each line.
    for (int i = 1; i < m_progressLines; ++i) out += "\x1b[1A";
    if (m_progressLines > 0) out += "\r";
    int count = 1;
    std::string text = base::encodings::ShownUtf8(lines);
    std::string line;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            // Each line is erased whole before it is written, so a shorter line leaves no tail of
            // the one before.
            out += "\x1b[2K" + line;
            if (i != text.size()) {
                out += "\n";
                ++count;
            }
            line.clear();
        } else if (static_cast<unsigned char>(text[i]) >= 0x20 || text[i] == '\t' || (text[i] & 0x80)) {
            line += text[i];  // no control characters from texts reach the terminal
        }
    }
    // One more than the newlines written: the cursor stays on the last line, with no newline after
    // it.
    m_progressLines = count;
    std::fputs(out.c_str(), m_stream);
    std::fflush(m_stream);
}

void CTerminalOutput::EndProgress() {
    if (m_progressLines > 0 && m_stream) {
        // The cursor is at the end of the last progress line; this newline lets later output start
        // below it.
        std::fputs("\n", m_stream);
        std::fflush(m_stream);
    }
    m_progressLines = 0;
}

namespace {

constexpr int kCancellingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kSignalCount = sizeof kCancellingSignals / sizeof kCancellingSignals[0];

std::atomic<bool> g_interrupted{false};
std::atomic<int> g_lastSignal{0};
std::atomic<int> g_guards{0};
struct sigaction g_previous[kSignalCount];
bool g_handled[kSignalCount];
sigset_t g_previousMask;

extern "C" void OnInterrupt(int signal) {
    g_lastSignal.store(signal);
    g_interrupted.store(true);
    base::system::RequestCancel();  // so that a picture's drawing or the compile stops too
}

}  // namespace

CInterruptGuard::CInterruptGuard() {
    // Only the first guard, which moves the count from 0 to 1, installs handlers; nested guards
    // only count.
    if (g_guards.fetch_add(1) != 0) return;
    g_interrupted.store(false);
    g_lastSignal.store(0);
    base::system::ClearCancel();
    sigset_t handled;
    sigemptyset(&handled);
    for (int i = 0; i < kSignalCount; ++i) {
        g_handled[i] = false;
        // A signal whose handling cannot be read or replaced is left as it was, and it is neither
        // unblocked nor restored later.
        if (::sigaction(kCancellingSignals[i], nullptr, &g_previous[i]) != 0) continue;
        if (g_previous[i].sa_handler == SIG_IGN) continue;  // the caller chose not to be stopped by it
        struct sigaction action {};
        action.sa_handler = &OnInterrupt;
        sigemptyset(&action.sa_mask);
        // With SA_RESTART, reads and writes interrupted by the signal resume instead of failing
        // with EINTR.
        action.sa_flags = SA_RESTART;
        if (::sigaction(kCancellingSignals[i], &action, nullptr) != 0) continue;
        g_handled[i] = true;
        sigaddset(&handled, kCancellingSignals[i]);
    }
    // A pending one is delivered here, to the handler just installed.
    ::pthread_sigmask(SIG_UNBLOCK, &handled, &g_previousMask);
}

CInterruptGuard::~CInterruptGuard() {
    // Only the last guard to end, which moves the count from 1 to 0, restores anything.
    if (g_guards.fetch_sub(1) != 1) return;
    base::system::ClearCancel();
    for (int i = 0; i < kSignalCount; ++i)
        if (g_handled[i]) ::sigaction(kCancellingSignals[i], &g_previous[i], nullptr);
    // Raised again before the mask comes back, so that the earlier handling sees it now.
    const int signal = g_lastSignal.load();
    // A cancel from RaiseInterrupt leaves the signal at 0, so nothing is raised again.
    if (signal != 0) ::raise(signal);
    ::pthread_sigmask(SIG_SETMASK, &g_previousMask, nullptr);
}

// exchange reads and clears the flag in one step, so two callers never both see the same
// interrupt.
bool CInterruptGuard::TakeInterrupt() { return g_interrupted.exchange(false); }

void CInterruptGuard::RaiseInterrupt() {
    g_lastSignal.store(0);
    g_interrupted.store(true);
    base::system::RequestCancel();
}

int CInterruptGuard::LastSignal() { return g_lastSignal.load(); }

}  // namespace ui
