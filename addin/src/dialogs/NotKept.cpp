#include "NotKept.h"

#include "addin/language/LanguageManager.h"
#include "base/encodings/TextEncoding.h"
#include "genswf/utils/Utils.h"

namespace addin {

std::wstring NotKeptMessage(const wchar_t* name, const CSettings::SaveFailure& failure) {
    std::wstring text;
    if (!GetLanguageManager()->GetMessage(name, text) || text.empty())
        text = L"The choices cannot be kept: the registry file '{file}' cannot be written: {reason}.";
    // The line is one line: the names in it (the reason may quote a folder) show their control
    // characters as bytes. Filled in one pass: a name may hold "{reason}" itself.
    return genswf::ReplacePlaceholdersOnce(text, {{L"{file}", base::encodings::ShownName(failure.file)},
                                                  {L"{reason}", base::encodings::ShownName(failure.reason)}});
}

}  // namespace addin
