#pragma once
// The exception family every layer of the conversion throws. Thrown by value, caught by
// constant reference; the receiver tells the classes apart by catching derived ones first.
// The family is a std::exception whose what() is the message in UTF-8, so that a host which
// knows none of the project's classes still reports what failed.

#include <exception>
#include <string>

namespace genswf {

class CBaseException : public std::exception {
public:
    CBaseException(int code, std::wstring message);
    ~CBaseException() override;
    CBaseException(const CBaseException&) = default;
    CBaseException& operator=(const CBaseException&) = default;

    int GetCode() const { return m_code; }
    const std::wstring& GetMessage() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    int m_code;
    std::wstring m_message;
    std::string m_utf8;
};

// A PowerPoint object-model call failed.
class CPPTException : public CBaseException {
public:
    CPPTException() : CBaseException(0, std::wstring()) {}
    explicit CPPTException(std::wstring message) : CBaseException(1, std::move(message)) {}
};

// The user pressed Cancel; raised by the progress sink.
class CInterruptedException : public CBaseException {
public:
    CInterruptedException() : CBaseException(1, std::wstring()) {}
};

// The XML-to-SWF compiler could not be created, configured or located.
class CXml2SwfException : public CBaseException {
public:
    explicit CXml2SwfException(std::wstring message) : CBaseException(1, std::move(message)) {}
};

// An embedded Flash movie could not be taken out of an OLE shape.
class CSwfExtractionException : public CBaseException {
public:
    CSwfExtractionException() : CBaseException(1, std::wstring()) {}
};

// A file of the export's temporary folder could not be written (the disk is full, a quota or a
// file size limit is reached) or, by the compiler, read back (it went away). The converter says it
// as a failure of the temporary folder with the system's reason, not of the presentation.
class CTempFileException : public CBaseException {
public:
    // `what` names the file ("Cannot save font file /t/fnt0.ttf"); the reason and the source
    // place follow it in the message.
    CTempFileException(const std::wstring& what, std::wstring path, int error, const char* sourceFile, int line,
                       int code = 1, bool read = false);
    const std::wstring& GetPath() const { return m_path; }
    int GetError() const { return m_error; }  // errno
    bool IsRead() const { return m_read; }

private:
    std::wstring m_path;
    int m_error;
    bool m_read;
};

// " in file <source path> at line <n>", appended to messages that name their place.
std::wstring SourceLocationSuffix(const char* sourceFile, int line);

// text + SourceLocationSuffix(sourceFile, line).
std::wstring LocatedMessage(const std::wstring& text, const char* sourceFile, int line);

// "PPT Exception in file <source path> at line <n>".
std::wstring PPTExceptionMessage(const char* sourceFile, int line);

}  // namespace genswf

// The converter's own failure; lives in the global namespace.
class CConvertException : public genswf::CBaseException {
public:
    explicit CConvertException(std::wstring message) : CBaseException(1, std::move(message)) {}
    // `brief`: the same in one line, for a command line: what went wrong and with which file
    // ("cannot write '/proc/x.swf': No such file or directory").
    CConvertException(std::wstring message, std::wstring brief)
        : CBaseException(1, std::move(message)), m_brief(std::move(brief)) {}
    // Empty when the failure has no such line.
    const std::wstring& GetBrief() const { return m_brief; }

private:
    std::wstring m_brief;
};

// Throws the PowerPoint failure for the current source line.
#define THROW_PPT_EXCEPTION() throw ::genswf::CPPTException(::genswf::PPTExceptionMessage(__FILE__, __LINE__))

// Tests an HRESULT from the object model and throws the PowerPoint failure when it is negative.
#define CHECK_PPT_HR(expr)                     \
    do {                                       \
        if ((expr) < 0) THROW_PPT_EXCEPTION(); \
    } while (0)
