#include "NotKept.h"

#include "addin/language/LanguageManager.h"
#include "base/encodings/TextEncoding.h"

namespace addin {

std::wstring NotKeptMessage(const wchar_t* name, const CSettings::SaveFailure& failure) {
    std::wstring text;
    if (!GetLanguageManager()->GetMessage(name, text) || text.empty())
        text = L"The choices cannot be kept: the registry file '{file}' cannot be written: {reason}.";
    // The line is one line: the names in it (the reason may quote a folder) show their control
    // characters as bytes. Filled in one pass: a name may hold "{reason}" itself.
    const struct {
        const wchar_t* placeholder;
        std::wstring value;
    } fills[] = {{L"{file}", base::encodings::ShownName(failure.file)},
                 {L"{reason}", base::encodings::ShownName(failure.reason)}};
    std::wstring out;
    for (std::size_t at = 0; at < text.size();) {
        bool filled = false;
        for (const auto& fill : fills) {
            const std::wstring placeholder = fill.placeholder;
            if (text.compare(at, placeholder.size(), placeholder) != 0) continue;
            out += fill.value;
            at += placeholder.size();
            filled = true;
            break;
        }
        if (!filled) out += text[at++];
    }
    return out;
}

}  // namespace addin
