#pragma once
// The terminal side of the user interface: lines and progress bars on a stream (stderr by
// default), and Ctrl-C taken as the Cancel button while a guard is alive.

#include <cstdio>
#include <string>

namespace ui {

// "label [#####     ]  50%": the bar is `width` cells wide; a position outside the range is
// clamped and an empty or inverted range shows an empty bar.
std::wstring ProgressBarText(const std::wstring& label, int rangeMin, int rangeMax, int position, int width = 30);

class CTerminalOutput {
public:
    explicit CTerminalOutput(std::FILE* stream = stderr);
    // Whether the stream is a terminal: progress is drawn only there.
    bool IsTerminal() const { return m_isTerminal; }
    void SetTerminal(bool isTerminal) { m_isTerminal = isTerminal; }

    // A whole line (UTF-8; the bytes of a name that are not UTF-8 show as "\xFF"); ends a
    // progress display first.
    void WriteLine(const std::wstring& text);
    // Redraws the progress lines in place (terminals only).
    void ShowProgress(const std::wstring& lines);
    // Leaves the progress display so later output starts on a fresh line.
    void EndProgress();

private:
    std::FILE* m_stream;
    bool m_isTerminal;
    int m_progressLines = 0;
};

// While alive, Ctrl-C (SIGINT), SIGTERM, SIGHUP and SIGQUIT set a flag instead of ending the
// process: the running export takes it as its Cancel, cleans up and returns. A signal that was
// ignored when the guard began (nohup, a background job) stays ignored. The four are unblocked
// while the guard lives, so one that a parent blocked, or that arrived blocked before the guard,
// cancels all the same (tests use this to cancel at a known point). When the guard ends, the
// earlier handling and signal mask come back, and a signal that cancelled is raised again under
// that earlier handling: a program that does not handle it ends by it, after the clean-up.
// The signal also raises the process's cancel request (base/system/Cancel.h), which the renderer
// and the compiler read in their long loops; the outermost guard clears it as it begins and ends.
// Guards nest; only the outermost one acts.
class CInterruptGuard {
public:
    CInterruptGuard();
    ~CInterruptGuard();
    CInterruptGuard(const CInterruptGuard&) = delete;
    CInterruptGuard& operator=(const CInterruptGuard&) = delete;

    // True once per signal: the flag is cleared by reading it.
    static bool TakeInterrupt();
    // Raises the flag as a Ctrl-C would, without a signal (tests, and callers that cancel for
    // their own reasons).
    static void RaiseInterrupt();
    // The signal that raised the flag last, or 0 (none, or RaiseInterrupt).
    static int LastSignal();
};

}  // namespace ui
