#pragma once
// What keeps a presentation from being converted, said the same way by the command line and by
// --gui's windows.

#include <string>

// A path as every message of the program shows it: in single quotes, its control characters and
// the bytes that are not UTF-8 shown as "\xFF" (base::encodings::ShownName).
std::string Quoted(const std::string& path);

// "'deck.ppt' does not exist.", "... is empty.", "... is a folder, ...": empty when the file can
// be opened. `input` is the name as given, `path` the one to look at.
std::string InputProblem(const std::string& input, const std::string& path);

// The loader's refusal (it names the file itself) as one sentence after the name as given:
// "'deck.ppt' cannot be opened: it is not a PowerPoint 97-2003 presentation (...)".
std::string LoadFailure(const std::string& input, const std::wstring& message);
