/*
 * Implements the server's class factory. QueryInterface hands out the factory itself, and Release
 * deletes it when the count reaches zero. CreateInstance refuses aggregation and passes the
 * request to the stored creator, while LockServer moves the module's lock count.
 */
#include "platform/com/ComObject.h"

namespace zar {

HRESULT ClassFactory::QueryInterface(const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) return ProvideInterface(this, object);
    return E_NOINTERFACE;
}

ULONG ClassFactory::Release() {
    const ULONG left = refs_.decrement();
    if (left == 0) delete this;
    return left;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return creator_(iid, object);
}

HRESULT ClassFactory::LockServer(std::int32_t lock) {
    // A nonzero argument adds one to the module's count and zero takes one away, so calls must
    // pair up.
    if (lock)
        module_.Lock();
    else
        module_.Unlock();
    return S_OK;
}

ComPtr<ClassFactory> ClassFactory::Make(ComModule& module, Creator creator) {
    return ComPtr<ClassFactory>(new ClassFactory(module, std::move(creator)));
}

}  // namespace zar
