#pragma once
// A converter whose movie step runs the test's code instead of the movie export, and whose
// compiler gives three bytes: the progress window's tests drive it.

#include "addin/converter/PresentationConverter.h"
#include "genswf/utils/ProgressSink.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CFakeConverter : public addin::CPresentationConverter {
public:
    CFakeConverter(const addin::CSettings* settings, genswf::CProgressSink* sink,
                   std::function<void(genswf::CProgressSink&)> step)
        : CPresentationConverter(nullptr, settings, nullptr, sink), m_step(std::move(step)) {}

protected:
    void ExportMovieDescription(const std::wstring&) override { m_step(*m_progressSink); }
    void CompileSwf(const std::wstring&, std::vector<std::uint8_t>& bytes) override { bytes = {'F', 'W', 'S'}; }

private:
    std::function<void(genswf::CProgressSink&)> m_step;
};
