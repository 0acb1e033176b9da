/*
 * Drives the daemon's automation object late-bound. Create gets its IDispatch by ProgID and wraps
 * it in a driver that owns that one reference. Submit packs the seven texts as BSTR arguments and
 * invokes the Submit dispatch id. EnsureSorvexDaemonRegistered registers the library only when the
 * registry does not already point at that same file.
 */
#include "search/SorvexDaemon.h"

#include "platform/com/ComRegistry.h"

#include <QFileInfo>

#include <deque>
#include <vector>

namespace zar {

std::unique_ptr<CSorvexDaemonDriver> CSorvexDaemonDriver::Create() {
    void* object = nullptr;
    // A failed HRESULT and a success that still yields no object both give null, so a driver never
    // wraps a null dispatch.
    if (FAILED(CreateInstanceByProgID(QString::fromLatin1(kSorvexDaemonProgId), IID_IDispatch,
                                      &object)) ||
        !object)
        return nullptr;
    return std::unique_ptr<CSorvexDaemonDriver>(
        new CSorvexDaemonDriver(static_cast<IDispatch*>(object)));
}

CSorvexDaemonDriver::~CSorvexDaemonDriver() {
    if (dispatch_) dispatch_->Release();
}

HRESULT CSorvexDaemonDriver::Submit(const QString& rawFile, const QString& databasePath,
                                    const QString& resultsDirectory, const QString& callerDirectory,
                                    const QString& command, const QString& commandNoList,
                                    const QString& priority, QString* error) {
    const QString texts[] = {rawFile, databasePath,  resultsDirectory, callerDirectory,
                             command, commandNoList, priority};
    // The BStr objects live here until the function returns, so the VARIANTs built from their
    // pointers below stay valid through Invoke.
    std::deque<BStr> strings;
    for (const QString& text : texts) strings.emplace_back(text);
    // Arguments travel last one first.
    std::vector<VARIANT> arguments;
    // Reversed, so the first text (the raw file) is the last element of rgvarg and the priority is
    // the first.
    for (auto it = strings.rbegin(); it != strings.rend(); ++it)
        arguments.push_back(VariantBstr(it->get()));
    DISPPARAMS params;
    params.rgvarg = arguments.data();
    params.cArgs = static_cast<std::uint32_t>(arguments.size());
    VARIANT result;
    EXCEPINFO exception;
    const HRESULT hr = dispatch_->Invoke(kDispidSubmit, IID_NULL, LOCALE_USER_DEFAULT,
                                         DISPATCH_METHOD, &params, &result, &exception, nullptr);
    // Only a text result is read: it becomes the error text, when one is asked for, and is freed
    // here either way.
    if (result.vt == VT_BSTR) {
        if (error) *error = FromBstr(result.bstrVal);
        SysFreeString(result.bstrVal);
    }
    return hr;
}

bool EnsureSorvexDaemonRegistered(const QString& libraryPath) {
    // Both sides are compared as canonical paths, so links or relative forms of the same file
    // match. A library that does not exist has no canonical path and fails at once.
    const QString wanted = QFileInfo(libraryPath).canonicalFilePath();
    if (wanted.isEmpty()) return false;
    CLSID clsid;
    if (SUCCEEDED(CLSIDFromProgID(QString::fromLatin1(kSorvexDaemonProgId), &clsid)) &&
        QFileInfo(InprocServerPath(clsid)).canonicalFilePath() == wanted)
        return true;
    return SUCCEEDED(RegisterServerLibrary(wanted, false));
}

}  // namespace zar
