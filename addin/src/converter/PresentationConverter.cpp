#include "addin/converter/PresentationConverter.h"

#include "FileHolder.h"
#include "addin/settings/Settings.h"
#include "base/encodings/TextEncoding.h"
#include "base/files/Paths.h"
#include "genswf/movie/LogFile.h"
#include "genswf/movie/Movie.h"
#include "genswf/utils/Exceptions.h"
#include "genswf/utils/Utils.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace genswf;

namespace addin {

CPresentationConverter::CPresentationConverter(PowerPoint::_Presentation* presentation, const CSettings* settings,
                                               PowerPoint::SlideRange* slideRange, CProgressSink* progressSink)
    : m_settings(settings), m_progressSink(progressSink), m_presentation(presentation), m_slideRange(slideRange) {}

CPresentationConverter::~CPresentationConverter() {
    Cleanup();
    m_movie.reset();
    m_slideRange = nullptr;
    m_presentation = nullptr;
}

void CPresentationConverter::SetSlideRange(PowerPoint::SlideRange* range) { m_slideRange.Attach(range); }

void CPresentationConverter::Convert() {
    try {
        ApplyExportMode();
        PrepareFolders();
        ExportMovie();
    } catch (const CTempFileException& e) {
        // A full disk is the temporary folder's failure, said as the user's file errors are.
        const CConvertException failure = TemporaryFileFailure(e);
        Abandon();
        throw failure;
    } catch (...) {
        Abandon();
        throw;
    }
    m_movie.reset();
    m_log.reset();
    Cleanup();
}

void CPresentationConverter::Abandon() {
    LogFailure();
    // Nothing of this export may stay open in the temporary folder while it is removed.
    m_movie.reset();
    m_log.reset();
    Cleanup();
}

void CPresentationConverter::ApplyExportMode() {
    m_outputFilePath = m_settings->OutputFilePath;
    switch (m_settings->ExportMode) {
    case 0:
        SetSlideRange(nullptr);
        break;
    case 1:
        break;
    case 2:
        SetSlideRange(GetCurrentSlideRange(m_presentation));
        break;
    default:
        throw CConvertException(L"Invalid export mode!!");
    }
}

namespace {

// " Folder name is: '<folder>': <reason>": the place and the system's reason, set apart from the
// sentence before.
std::wstring NamedPlace(const wchar_t* label, const std::wstring& path, const std::string& reason) {
    std::wstring text = L" " + std::wstring(label) + L" is: '" + base::encodings::ShownName(path) + L"'";
    // The reason is shown text already: any name in it has its bytes escaped.
    if (!reason.empty()) text += L": " + base::encodings::WideFromUtf8(reason);
    return text;
}

// The one line a command line shows for an output that cannot be written.
std::wstring CannotWrite(const std::wstring& path, const std::string& reason) {
    const std::wstring what =
        path == L"/dev/stdout" ? L"the movie to standard output" : L"'" + base::encodings::ShownName(path) + L"'";
    return L"cannot write " + what + L": " + base::encodings::WideFromUtf8(reason);
}

// Why a folder tree cannot be made: the first level on the way down that is not a folder or
// cannot take a new folder.
std::string FolderProblem(const std::wstring& folder) {
    const std::string native = base::files::NativePath(folder);
    if (native.empty() || native[0] != '/') return "it is not a whole path";
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = native.find('/', pos + 1);
        const std::string level = native.substr(0, pos);
        if (level.empty() || level == "/") continue;
        struct stat info {};
        if (::stat(level.c_str(), &info) != 0) {
            if (errno != ENOENT) return "'" + base::encodings::ShownName(level) + "': " + std::strerror(errno);
            // The system's own answer for the first missing level.
            if (::mkdir(level.c_str(), 0777) != 0)
                return "'" + base::encodings::ShownName(level) + "': " + std::strerror(errno);
            continue;
        }
        if (!S_ISDIR(info.st_mode)) return "'" + base::encodings::ShownName(level) + "' is not a folder";
    }
    return std::string();
}

// The folder that holds the temporary folders as a person reads it, quoted, and "(TMPDIR)" when
// that named it.
std::string NamedBase(const std::string& base) {
    const char* tmp = std::getenv("TMPDIR");
    return "'" + base::encodings::ShownName(base) + "'" + (tmp && *tmp ? " (TMPDIR)" : "");
}

// The folder that holds the temporary folders: TMPDIR (a relative one from the working
// folder), else /tmp. Empty with the reason when it cannot take them.
std::string TemporaryBase(std::string& problem) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    if (base[0] != '/') {
        std::vector<char> buffer(4096);
        while (!::getcwd(buffer.data(), buffer.size())) {
            if (errno != ERANGE || buffer.size() > (1u << 20)) {
                problem = "'" + base::encodings::ShownName(base) +
                          "' (TMPDIR) is relative and the working folder is unknown: " + std::strerror(errno);
                return std::string();
            }
            buffer.resize(buffer.size() * 2);
        }
        base = std::string(buffer.data()) + "/" + base;
    }
    const std::string named = NamedBase(base);
    struct stat info {};
    if (::stat(base.c_str(), &info) != 0) {
        problem = named + ": " + std::strerror(errno);
        return std::string();
    }
    if (!S_ISDIR(info.st_mode)) {
        problem = named + ": " + std::strerror(ENOTDIR);
        return std::string();
    }
    if (::access(base.c_str(), W_OK | X_OK) != 0) {
        problem = named + ": " + std::strerror(errno);
        return std::string();
    }
    return base;
}

// The presentation's own file, when it has one.
std::string PresentationFile(PowerPoint::_Presentation* presentation) {
    if (!presentation) return std::string();
    CBstr name;
    if (FAILED(presentation->get_FullName(name.Out())) || !name.Get()) return std::string();
    return base::files::NativePath(name.ToWString());
}

}  // namespace

void CPresentationConverter::PrepareFolders() {
    // What the output is, and whether it can take the movie, is known before the export: a
    // folder, a disk or the presentation itself never can, and nothing is made for them.
    m_output = ResolveOutputTarget(base::files::NativePath(m_outputFilePath));
    if (m_output.kind == COutputTarget::kFolder) {
        throw CConvertException(GetMessageString(L"ERR_WRITE_OUTPUT_FILE_ERROR") +
                                    NamedPlace(L"File name", m_outputFilePath, m_output.refusal),
                                CannotWrite(m_outputFilePath, m_output.refusal));
    }
    const std::wstring wanted = GetFolderOfPath(m_outputFilePath);
    const std::wstring folder = CreateFolder(wanted);
    if (folder.empty()) {
        // The problem names the level of the folder that failed, where it can.
        const std::string problem = FolderProblem(wanted);
        const std::wstring named =
            !problem.empty() && problem[0] == '\'' ? L"" : L" '" + base::encodings::ShownName(wanted) + L"'";
        throw CConvertException(
            GetMessageString(L"ERR_CANNOT_CREATE_OUTPUT_FOLDER") + NamedPlace(L"Folder name", wanted, problem),
            L"cannot make the output folder" + named + L": " + base::encodings::WideFromUtf8(problem));
    }
    m_outputFolder = folder;

    m_output = ResolveOutputTarget(base::files::NativePath(m_outputFilePath));
    std::string problem = OutputProblem(m_output);
    if (problem.empty() && m_output.IsFile(PresentationFile(m_presentation)))
        problem = "it is the presentation being converted";
    if (!problem.empty()) {
        throw CConvertException(
            GetMessageString(L"ERR_WRITE_OUTPUT_FILE_ERROR") + NamedPlace(L"File name", m_outputFilePath, problem),
            CannotWrite(m_outputFilePath, problem));
    }

    const std::string base = TemporaryBase(problem);
    if (base.empty()) {
        const std::wstring where = base::encodings::WideFromUtf8(problem);
        throw CConvertException(GetMessageString(L"ERR_CANNOT_CREATE_TEMPORARY_FOLDER") + L" Folder name is: " + where,
                                L"cannot make a temporary folder in " + where);
    }
    const std::wstring temp = CreateUniqueTempFolder(L"bclite", L".tmp", base::files::WidePath(base));
    if (temp.empty()) {
        const std::string reason = std::strerror(errno);
        const std::wstring folder = base::encodings::WideFromFileName(base);
        throw CConvertException(
            GetMessageString(L"ERR_CANNOT_CREATE_TEMPORARY_FOLDER") + NamedPlace(L"Folder name", folder, reason),
            L"cannot make a temporary folder in '" + base::encodings::ShownName(folder) + L"': " +
                base::encodings::WideFromUtf8(reason));
    }
    m_tempFolder = IncludeTrailingBackslash(temp);
    // Warnings never name a file of this folder: it is gone by the time they are read.
    if (m_progressSink) m_progressSink->SetTemporaryFolder(m_tempFolder);
}

CConvertException CPresentationConverter::TemporaryFileFailure(const CTempFileException& e) {
    // The folder the user can do something about: the one the temporary folders are made in.
    std::wstring folder = m_tempFolder;
    while (folder.size() > 1 && IsPathSeparator(folder.back())) folder.pop_back();
    folder = GetFolderOfPath(folder.empty() ? e.GetPath() : folder);
    const std::string named = NamedBase(base::files::NativePath(folder));
    const std::wstring reason = base::encodings::WideFromUtf8(std::strerror(e.GetError()));
    return CConvertException(GetMessageString(L"ERR_CANNOT_CREATE_TEMPORARY_FOLDER") + L" " + e.GetMessage(),
                             (e.IsRead() ? L"cannot read temporary files in " : L"cannot write temporary files in ") +
                                 base::encodings::WideFromUtf8(named) + L": " + reason);
}

void CPresentationConverter::ExportMovie() {
    const std::wstring xmlPath = m_tempFolder + L"movie.xml";
    ExportMovieDescription(GetFileNameOfPath(xmlPath));
    // The description is on disk: its document and pictures are not needed while the compiler
    // reads it back. Its own check may still be reading it through.
    if (m_movie) m_descriptionCheck = m_movie->GetDescriptionCheck();
    m_movie.reset();
    WriteOutputFile(xmlPath, m_outputFilePath);
}

void CPresentationConverter::WaitForDescriptionCheck() {
    if (!m_descriptionCheck.valid()) return;
    const std::shared_future<void> check = std::move(m_descriptionCheck);
    m_descriptionCheck = std::shared_future<void>();
    check.get();
}

void CPresentationConverter::WriteOutputFile(const std::wstring& xmlPath, const std::wstring& outputPath) {
    std::vector<std::uint8_t> bytes;
    if (m_progressSink) {
        m_progressSink->SetTask(TASK_COMPILE_SWF);
        m_progressSink->SetValue(0);
    }
    // A description that does not read back fails the export as such, whatever the compiler
    // made of it.
    try {
        CompileSwf(xmlPath, bytes);
    } catch (...) {
        WaitForDescriptionCheck();
        throw;
    }
    WaitForDescriptionCheck();
    // A compiler without progress reports cannot be stopped: a cancel asked for meanwhile is
    // honoured before the output is touched, however short the time since the last pump.
    if (m_progressSink) m_progressSink->CheckCancelNow();

    // An earlier good file is only replaced by a complete new one.
    CFileHolder holder;
    int err = bytes.empty() ? ENODATA : 0;
    if (!err &&
        (!holder.Create(m_output, m_settings->ReplaceExistingOutput) || !holder.Write(bytes.data(), bytes.size())))
        err = EINVAL;
    // A cancel is honoured until the new movie takes the output's name, and while a reader of a
    // pipe keeps the movie waiting.
    if (!err)
        err = holder.Commit([this] {
            if (m_progressSink) m_progressSink->CheckCancelNow();
        });
    if (err) {
        holder.Close();
        std::string reason = std::strerror(err);
        if (err == ENODATA) reason = "the compiler gave no movie";
        if (err == EEXIST && !m_settings->ReplaceExistingOutput)
            reason = "another program made a file of this name during the export; it is kept";
        throw CConvertException(LocatedMessage(GetMessageString(L"ERR_WRITE_OUTPUT_FILE_ERROR") +
                                                   NamedPlace(L"File name", outputPath, reason),
                                               __FILE__, __LINE__),
                                CannotWrite(outputPath, reason));
    }
    LogWarnings();
}

void CPresentationConverter::LogFailure() {
    if (!m_log) return;
    // The log keeps the whole message, where it was raised included; a cancel is no failure.
    try {
        throw;
    } catch (const CInterruptedException&) {
    } catch (const CBaseException& e) {
        m_log->WriteLine(L"The export failed: " + e.GetMessage());
    } catch (const std::exception& e) {
        m_log->WriteLine(L"The export failed: " + base::encodings::WideFromUtf8(e.what()));
    } catch (...) {
        m_log->WriteLine(L"The export failed.");
    }
}

void CPresentationConverter::LogWarnings() {
    if (!m_log || !m_progressSink) return;
    // Every warning, none folded or cut: this is where the user finds those not shown.
    const std::vector<std::wstring>& warnings = m_progressSink->GetAllWarnings();
    const int count = static_cast<int>(warnings.size()) + m_progressSink->GetWarningsNotKept();
    m_log->WriteLine(L"Movie written with " + IntToWString(count) + (count == 1 ? L" warning" : L" warnings") +
                     (count > 0 ? L":" : L"."));
    for (const std::wstring& warning : warnings) m_log->WriteLine(L"  " + warning);
    if (m_progressSink->GetWarningsNotKept() > 0)
        m_log->WriteLine(L"  and " + IntToWString(m_progressSink->GetWarningsNotKept()) + L" more, not kept");
}

void CPresentationConverter::Cleanup() {
    if (!m_tempFolder.empty() && !m_settings->DebugMode) {
        DeleteFolderTree(m_tempFolder, true);
        m_tempFolder.clear();
    }
}

}  // namespace addin
