#pragma once
// The line that tells a user their choices were not kept.

#include "addin/settings/Settings.h"

#include <string>

namespace addin {

// The current language's message `name` with the registry file ({file}) and the system's reason
// ({reason}) in it, each as base::encodings::ShownName shows it; a language without the message
// still names both.
std::wstring NotKeptMessage(const wchar_t* name, const CSettings::SaveFailure& failure);

}  // namespace addin
