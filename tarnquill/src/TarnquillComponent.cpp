// The COM shell over the compiler core.
#include "tarnquill/Tarnquill.h"

#include "tarnquill/Compiler.h"

#include "base/encodings/TextEncoding.h"
#include "base/files/Paths.h"
#include "com/ComPtr.h"

#include <cstring>
#include <new>

namespace {

// Paths from the driver may use either separator; the bytes a name holds (base/encodings' file
// names: a backslash, a byte that is not UTF-8) reach the file system as they were.
std::string PathFromBstr(BSTR text) { return base::files::NativePath(WStringFromBstr(text)); }

// Declared before the class because its constructor and destructor call Module before its
// definition below.
com::CComServerModule& Module();

// Thrown through the compiler core when the caller's progress sink asks to stop.
struct CompileStopped {
    // The failing HRESULT the sink returned, which Compile hands back unchanged.
    HRESULT code;
};

// Each instance holds a lock on the server module from construction to destruction. Options set
// through the put_ methods persist across compiles, while each Compile replaces the movie, the
// warnings and the error text.
class TarnquillCompilerObject : public com::CComObjectImpl<ITarnquillCompiler, ITarnquillCompileReports> {
public:
    TarnquillCompilerObject() { Module().Lock(); }
    ~TarnquillCompilerObject() override { Module().Unlock(); }

    HRESULT put_IgnoreErrors(VARIANT_BOOL ignore) override {
        options_.ignoreErrors = ignore != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT put_BaseFolder(BSTR folder) override {
        options_.baseFolder = PathFromBstr(folder);
        return S_OK;
    }
    HRESULT put_SchemaPath(BSTR path) override {
        options_.schemaPath = PathFromBstr(path);
        return S_OK;
    }
    // The previous movie and error are cleared first, so a failed compile never leaves an earlier
    // movie readable.
    HRESULT Compile(BSTR xmlPath) override {
        swf_.clear();
        compiled_ = false;
        lastError_.clear();
        if (!xmlPath || SysStringLen(xmlPath) == 0) {
            lastError_ = L"no description path given";
            return E_INVALIDARG;
        }
        warnings_.clear();
        // Works on a copy of the options, so the progress callback set here never lands in
        // options_.
        tarnquill::CompileOptions options = options_;
        if (progress_) {
            // The lambda holds its own reference to the sink, so replacing it through put_Progress
            // during a compile does not release it.
            CComPtr<ITarnquillProgress> sink = progress_;
            options.progress = [sink](std::uint64_t done, std::uint64_t total) {
                // Scaled into LONG; the ratio is what a bar shows.
                while (total > 0x7fffffff) {
                    total /= 2;
                    done /= 2;
                }
                const HRESULT hr = sink->OnProgress(static_cast<LONG>(done), static_cast<LONG>(total));
                // A failing HRESULT from the sink is thrown out through the core and caught below
                // as CompileStopped.
                if (FAILED(hr)) throw CompileStopped{hr};
            };
        }
        try {
            tarnquill::CompileResult result = tarnquill::CompileFile(PathFromBstr(xmlPath), options);
            // Movies above 0x7fffffff bytes are refused because GetSwfSize reports the size as a
            // LONG.
            if (result.swf.size() > 0x7fffffff) throw tarnquill::CompileError("the movie is too large");
            swf_ = std::move(result.swf);
            for (const std::string& warning : result.warnings)
                warnings_.push_back(base::encodings::WideFromUtf8(warning));
            compiled_ = true;
            return S_OK;
        } catch (const CompileStopped& stopped) {
            lastError_ = L"the compile was stopped";
            return stopped.code;
        } catch (const tarnquill::CompileCancelled& e) {
            lastError_ = base::encodings::WideFromUtf8(e.what());
            return E_ABORT;
        } catch (const tarnquill::CompileError& e) {
            lastError_ = base::encodings::WideFromUtf8(e.what());
            // A file the file system would not give back keeps its reason for the caller.
            return e.FileError() ? HResultFromErrno(e.FileError()) : E_FAIL;
        } catch (const std::bad_alloc&) {
            lastError_ = L"out of memory";
            return E_OUTOFMEMORY;
        } catch (const std::exception& e) {
            lastError_ = base::encodings::WideFromUtf8(e.what());
            return E_FAIL;
        }
    }
    // The variant is emptied before any check, so a failing call leaves it empty. On success the
    // caller owns the SAFEARRAY.
    HRESULT GetSwfData(VARIANT* data) override {
        if (!data) return E_POINTER;
        VariantInit(data);
        if (!compiled_) return E_UNEXPECTED;
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(swf_.size()));
        if (!array) return E_OUTOFMEMORY;
        void* bytes = nullptr;
        if (FAILED(SafeArrayAccessData(array, &bytes))) {
            SafeArrayDestroy(array);
            return E_FAIL;
        }
        if (!swf_.empty()) std::memcpy(bytes, swf_.data(), swf_.size());
        SafeArrayUnaccessData(array);
        data->vt = VT_ARRAY | VT_UI1;
        data->parray = array;
        return S_OK;
    }
    HRESULT GetSwfSize(LONG* size) override {
        if (!size) return E_POINTER;
        *size = static_cast<LONG>(swf_.size());
        return S_OK;
    }
    HRESULT GetLastErrorText(BSTR* text) override {
        if (!text) return E_POINTER;
        *text = BstrFromWString(lastError_);
        // A null string counts as success only when the error text is empty; otherwise it is
        // reported as out of memory.
        return *text || lastError_.empty() ? S_OK : E_OUTOFMEMORY;
    }

    // A null progress pointer clears the sink; the sink is read at the start of each Compile.
    HRESULT put_Progress(ITarnquillProgress* progress) override {
        progress_ = progress;
        return S_OK;
    }
    HRESULT get_WarningCount(LONG* count) override {
        if (!count) return E_POINTER;
        *count = static_cast<LONG>(warnings_.size());
        return S_OK;
    }
    HRESULT GetWarningText(LONG index, BSTR* text) override {
        if (!text) return E_POINTER;
        *text = nullptr;
        // index is zero-based and must be below the count get_WarningCount gives.
        if (index < 0 || static_cast<std::size_t>(index) >= warnings_.size()) return E_INVALIDARG;
        *text = BstrFromWString(warnings_[static_cast<std::size_t>(index)]);
        return *text ? S_OK : E_OUTOFMEMORY;
    }

private:
    tarnquill::CompileOptions options_;
    CComPtr<ITarnquillProgress> progress_;
    std::vector<std::wstring> warnings_;
    std::vector<std::uint8_t> swf_;
    bool compiled_ = false;
    std::wstring lastError_;
};

HRESULT CreateCompiler(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Created without throwing. QueryInterface's result is what the caller gets, and Release gives
    // up the reference held here.
    auto* object = new (std::nothrow) TarnquillCompilerObject();
    if (!object) return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

com::CComServerModule& Module() {
    // Built once, on first use, and registers one class with the Apartment threading model.
    static com::CComServerModule module({{CLSID_TarnquillCompiler,
                                          kTarnquillProgId,
                                          L"Tarnquill.Compiler",
                                          L"Tarnquill XML-to-SWF compiler",
                                          &CreateCompiler,
                                          L"Apartment",
                                          {}}});
    return module;
}

}  // namespace

// Exports the server's entry points built over this module.
BC_COM_SERVER_EXPORTS(Module())
