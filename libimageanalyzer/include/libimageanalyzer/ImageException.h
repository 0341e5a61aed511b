#pragma once
// The one failure of the image library: a message naming what went wrong and, where there is
// one, the file. A std::exception whose what() is the message in UTF-8, as the project's other
// exception families are.

#include <exception>
#include <string>

namespace libimageanalyzer {

class CBaseException : public std::exception {
public:
    explicit CBaseException(std::wstring message);
    ~CBaseException() override;
    CBaseException(const CBaseException&) = default;
    CBaseException& operator=(const CBaseException&) = default;

    const std::wstring& GetMessage() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    std::wstring m_message;
    std::string m_utf8;
};

// A picture file that cannot be written, with the system's errno for the caller to say why.
class CFileWriteException : public CBaseException {
public:
    CFileWriteException(std::wstring message, int error) : CBaseException(std::move(message)), m_error(error) {}
    int GetError() const { return m_error; }

private:
    int m_error;
};

}  // namespace libimageanalyzer
