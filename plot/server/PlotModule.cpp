/*
 * Holds the server's module: the lock count, the object map of five creatable controls, the
 * library's own path, and the class and type-library registration built from each coclass's
 * description. GetClassObject makes one class factory per CLSID on first request and caches it
 * under a mutex. TerminateModule, run from a static destructor when the library ends, empties that
 * cache. CanUnloadNow says no while any module lock is held or drawing threads have been started.
 */
#include "plot/server/PlotModule.h"

#include "platform/com/ComRegistry.h"
#include "plot/controls/CaliCurveControl.h"
#include "plot/controls/ChroControl.h"
#include "plot/controls/DenovoPlotControl.h"
#include "plot/controls/SpecControl.h"
#include "plot/controls/XAxisControl.h"
#include "plot/elements/PartRunner.h"

#include <QFileInfo>

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace zar::plot {

using namespace ZAR_PLOTLib;

namespace {

// Class factories are made on first request and kept until the library ends.
struct FactoryCache {
    // Guards `factories`. A linear search is enough for five classes.
    std::mutex mutex;
    std::vector<std::pair<CLSID, ComPtr<ClassFactory>>> factories;
};

FactoryCache& factoryCache() {
    // Exports.cpp calls TerminateModule from a static destructor, and the cache must still exist
    // at that point.
    static FactoryCache* cache = new FactoryCache;  // outlives every static destructor
    return *cache;
}

template <class T>
HRESULT createControl(const IID& iid, void** object) {
    return CreateComObject<T>(iid, object);
}

ClassRegistration registrationOf(const CoclassInfo& info, const QString& module) {
    ClassRegistration r;
    r.clsid = info.clsid;
    r.description = QString::fromLatin1(info.description);
    r.progId = QString::fromUtf16(info.progId);
    r.versionIndependentProgId = QString::fromUtf16(info.versionIndependentProgId);
    r.modulePath = module;
    r.threadingModel = QStringLiteral("Apartment");
    r.control = true;
    // The toolbox bitmap is written as "path, resource id".
    r.toolboxBitmap = QStringLiteral("%1, %2").arg(module).arg(info.toolboxBitmap);
    r.miscStatus = QStringLiteral("0");
    r.miscStatusAspect1 = QStringLiteral("131473");
    r.typeLib = LIBID_ZAR_PLOTLib;
    r.version = QString::fromLatin1(kLibraryVersion);
    return r;
}

TypeLibRegistration typeLibRegistration(const QString& module) {
    TypeLibRegistration r;
    r.libid = LIBID_ZAR_PLOTLib;
    r.version = QString::fromLatin1(kLibraryVersion);
    r.helpString = QString::fromLatin1(kLibraryHelpString);
    r.modulePath = module;
    return r;
}

}  // namespace

ComModule& PlotModule() {
    static ComModule module;
    return module;
}

// The index of each kCoclasses entry must match its control type here, or a CLSID would create the
// wrong control.
const std::vector<ObjectMapEntry>& ObjectMap() {
    static const std::vector<ObjectMapEntry> map = {
        {kCoclasses[0], &createControl<CChroControl>},
        {kCoclasses[1], &createControl<CSpecControl>},
        {kCoclasses[2], &createControl<CCaliCurveControl>},
        {kCoclasses[3], &createControl<CXAxisControl>},
        {kCoclasses[4], &createControl<CDenovoPlotControl>},
    };
    return map;
}

QString ModulePath() {
    Dl_info info{};
    // dladdr on a function of this library names the shared object that holds it. On failure the
    // path is empty, and RegisterServer refuses to go on.
    if (dladdr(reinterpret_cast<void*>(&ModulePath), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    for (const ObjectMapEntry& entry : ObjectMap()) {
        // The object map is searched without the lock. Only the factory cache needs it.
        if (!(entry.info.clsid == clsid)) continue;
        FactoryCache& cache = factoryCache();
        std::lock_guard lock(cache.mutex);
        for (auto& [id, factory] : cache.factories) {
            if (id == clsid) return factory->QueryInterface(iid, object);
        }
        // The factory is kept even when the QueryInterface below fails, so later requests reuse
        // it.
        ComPtr<ClassFactory> factory = ClassFactory::Make(PlotModule(), entry.create);
        cache.factories.emplace_back(clsid, factory);
        return factory->QueryInterface(iid, object);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CanUnloadNow() {
    // Threads kept for drawing long traces sleep in this library's code until the process ends.
    return PlotModule().GetLockCount() == 0 && !PartThreadsStarted() ? S_OK : S_FALSE;
}

HRESULT RegisterServer() {
    const QString module = ModulePath();
    if (module.isEmpty()) return E_UNEXPECTED;
    for (const ObjectMapEntry& entry : ObjectMap()) {
        const HRESULT hr = RegisterClassEntries(registrationOf(entry.info, module));
        // Stops at the first failure. Classes already registered stay, and the type library is not
        // registered.
        if (FAILED(hr)) return hr;
    }
    return RegisterTypeLibEntries(typeLibRegistration(module));
}

HRESULT UnregisterServer() {
    const QString module = ModulePath();
    HRESULT result = S_OK;
    for (const ObjectMapEntry& entry : ObjectMap()) {
        const HRESULT hr = UnregisterClassEntries(registrationOf(entry.info, module));
        // Carries on past failures. A type-library failure wins, otherwise the last class failure
        // is returned.
        if (FAILED(hr)) result = hr;
    }
    const HRESULT hr = UnregisterTypeLibEntries(typeLibRegistration(module));
    return FAILED(hr) ? hr : result;
}

void TerminateModule() {
    FactoryCache& cache = factoryCache();
    std::vector<std::pair<CLSID, ComPtr<ClassFactory>>> released;
    {
        std::lock_guard lock(cache.mutex);
        // The swap happens under the lock and the release happens when `released` leaves scope.
        // This way the factories' destructors run without the cache mutex held.
        released.swap(cache.factories);
    }
}

}  // namespace zar::plot
