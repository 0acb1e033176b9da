/*
 * Reads Invoke arguments in declaration order and converts variants to integer, double and string
 * values. EventSink implements an event sink whose Invoke calls handlers by dispatch id, and
 * EventConnection keeps such a sink advised on a source's connection point for as long as it
 * lives.
 */
#include "platform/com/Dispatch.h"

namespace zar {

std::int32_t DispArgs::longAt(std::uint32_t i) const {
    std::int32_t value = 0;
    // FromVariant leaves value untouched on a mismatch, so an out-of-range index or a wrong type
    // reads as 0.
    if (i < count()) FromVariant(at(i), value);
    return value;
}

double DispArgs::doubleAt(std::uint32_t i) const {
    double value = 0;
    if (i < count()) FromVariant(at(i), value);
    return value;
}

QString DispArgs::stringAt(std::uint32_t i) const {
    if (i >= count() || at(i).vt != VT_BSTR) return QString();
    return FromBstr(at(i).bstrVal);
}

VARIANT* DispArgs::variantRefAt(std::uint32_t i) const {
    // Only the by-reference variant that VariantByRef builds qualifies; anything else gives null.
    if (i >= count() || at(i).vt != (VT_BYREF | VT_VARIANT)) return nullptr;
    return at(i).pvarVal;
}

HRESULT FromVariant(const VARIANT& v, std::int32_t& out) {
    switch (v.vt) {
        case VT_I4:
        case VT_INT:
        case VT_UI4:
            out = v.lVal;
            return S_OK;
        case VT_I2:
        // VT_BOOL reads the 16-bit field, so VARIANT_TRUE arrives as -1.
        case VT_BOOL:
            out = v.iVal;
            return S_OK;
        case VT_BYREF | VT_I4:
            out = v.plVal ? *v.plVal : 0;
            return S_OK;
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

HRESULT FromVariant(const VARIANT& v, std::int16_t& out) {
    std::int32_t value = 0;
    const HRESULT hr = FromVariant(v, value);
    // Narrowing keeps the low 16 bits, so 70000 becomes 4464.
    if (SUCCEEDED(hr)) out = static_cast<std::int16_t>(value);
    return hr;
}

HRESULT FromVariant(const VARIANT& v, double& out) {
    switch (v.vt) {
        case VT_R8:
            out = v.dblVal;
            return S_OK;
        case VT_R4:
            out = v.fltVal;
            return S_OK;
        case VT_BYREF | VT_R8:
            out = v.pdblVal ? *v.pdblVal : 0;
            return S_OK;
        default:
            break;
    }
    // Any other type falls back to the integer conversion, so VT_I4 7 reads as 7.0 and a string
    // gives a type mismatch.
    std::int32_t value = 0;
    const HRESULT hr = FromVariant(v, value);
    if (SUCCEEDED(hr)) out = value;
    return hr;
}

HRESULT FromVariant(const VARIANT& v, BSTR& out) {
    if (v.vt == VT_EMPTY) {
        out = nullptr;
        return S_OK;
    }
    if (v.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    // out points at the variant's own string; nothing is copied or allocated.
    out = v.bstrVal;
    return S_OK;
}

HRESULT FromVariant(const VARIANT& v, LPCWSTR& out) {
    BSTR text = nullptr;
    const HRESULT hr = FromVariant(v, text);
    if (SUCCEEDED(hr)) out = text;
    return hr;
}

ComPtr<EventSink> EventSink::Create(const IID& eventInterface) {
    return ComPtr<EventSink>(new EventSink(eventInterface));
}

HRESULT EventSink::QueryInterface(const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Answering the event interface lets ConnectionPoint::Advise accept the sink on its first
    // query.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == iid_)
        return ProvideInterface(this, object);
    return E_NOINTERFACE;
}

ULONG EventSink::Release() {
    const ULONG left = refs_.decrement();
    if (left == 0) delete this;
    return left;
}

HRESULT EventSink::GetTypeInfoCount(std::uint32_t* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT EventSink::Invoke(DISPID id, const IID&, LCID, std::uint16_t, DISPPARAMS* params, VARIANT*,
                          EXCEPINFO*, std::uint32_t*) {
    auto it = handlers_.find(id);
    // Unhandled events report success, so the source sees no error.
    if (it == handlers_.end()) return S_OK;
    // A handler may replace the table (or release the sink); keep both alive for the call.
    ComPtr<EventSink> self(this);
    // The handler is copied, so replacing its table entry during the call does not destroy the
    // running function.
    const Handler handler = it->second;
    handler(DispArgs(params));
    return S_OK;
}

HRESULT EventConnection::connect(IUnknown* source, const IID& eventInterface, IUnknown* sink) {
    // Any earlier connection is dropped first, and point_ is set only after Advise succeeds, so a
    // failure at any step leaves the object disconnected.
    disconnect();
    if (!source || !sink) return E_POINTER;
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, container.put());
    if (FAILED(hr)) return hr;
    ComPtr<IConnectionPoint> point;
    hr = container->FindConnectionPoint(eventInterface, point.putTyped());
    if (FAILED(hr)) return hr;
    hr = point->Advise(sink, &cookie_);
    if (FAILED(hr)) return hr;
    point_ = point;
    return S_OK;
}

void EventConnection::disconnect() {
    if (!point_) return;
    // point_ is emptied before Unadvise, so a disconnect reached again from inside Unadvise finds
    // nothing and returns.
    ComPtr<IConnectionPoint> point = std::move(point_);
    point_.reset();
    point->Unadvise(cookie_);
    cookie_ = 0;
}

}  // namespace zar
