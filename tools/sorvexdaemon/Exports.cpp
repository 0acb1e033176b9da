// The library's exported entry points; everything else stays inside (see the version script).

#include "tools/sorvexdaemon/SorvexDaemonObject.h"

#include "platform/com/ComRegistry.h"
#include "search/SorvexDaemon.h"

#include <QFileInfo>

#include <dlfcn.h>

#include <mutex>

using zar::CLSID;
using zar::HRESULT;
using zar::IID;

namespace {

// Finds the file of the loaded library by asking dladdr about an address inside it (this
// function). It returns an empty string when dladdr fails or gives no file name, and an absolute
// path otherwise.
QString ModulePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModulePath), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

// The module path comes from ModulePath and may be empty.
zar::ClassRegistration Registration() {
    zar::ClassRegistration r;
    r.clsid = zar::CLSID_SorvexDaemon;
    r.description = QStringLiteral("SorvexDaemon Class");
    r.progId = QString::fromLatin1(zar::kSorvexDaemonProgId);
    r.versionIndependentProgId = QString::fromLatin1(zar::kSorvexDaemonIndependentProgId);
    r.modulePath = ModulePath();
    r.threadingModel = QStringLiteral("Apartment");
    return r;
}

// The one class factory, made on first request and kept until the library ends.
std::mutex gFactoryMutex;
// Guarded by gFactoryMutex and filled by DllGetClassObject on first request.
zar::ComPtr<zar::ClassFactory> gFactory;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    // Unloading is allowed only when the daemon module's lock count is zero; each live
    // CSorvexDaemonObject holds a ModuleLock on that module.
    return zar::SorvexDaemonModule().GetLockCount() == 0 ? zar::S_OK : zar::S_FALSE;
}

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid,
                                                                 void** object) {
    // *object is cleared before the other checks, so the caller sees null on every failure path.
    if (!object) return zar::E_POINTER;
    *object = nullptr;
    if (!clsid || !iid) return zar::E_INVALIDARG;
    if (!(*clsid == zar::CLSID_SorvexDaemon)) return zar::CLASS_E_CLASSNOTAVAILABLE;
    // The lock makes concurrent first requests build a single factory; every request is then
    // answered by that factory for the wanted interface.
    std::lock_guard lock(gFactoryMutex);
    if (!gFactory)
        gFactory =
            zar::ClassFactory::Make(zar::SorvexDaemonModule(), &zar::CSorvexDaemonObject::Create);
    return gFactory->QueryInterface(*iid, object);
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
    const zar::ClassRegistration r = Registration();
    // Registration is refused when the library's own path cannot be found, since the entries would
    // name no module.
    if (r.modulePath.isEmpty()) return zar::E_UNEXPECTED;
    return zar::RegisterClassEntries(r);
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
    return zar::UnregisterClassEntries(Registration());
}

}  // extern "C"
