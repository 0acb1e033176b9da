/*
 * Tests the COM-style layer: GUID text conversion, BSTR lengths, HRESULT exceptions, connection
 * points delivering events to sinks, a dispatch table calling interface members by id, class
 * factory locking, and registry lookup by ProgID. Source is a minimal reference-counted connection
 * point container; its single ConnectionPoint fires events to the sinks that EventConnection
 * advises on it. Calc implements ICalc directly, so DispatchTable can call its members with
 * arguments converted from VARIANTs. Each test builds its own objects. The registry test runs
 * against a scoped configuration directory and resets the registry cache before and after its
 * lookups.
 */
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"

#include "platform/registry/RegKey.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zar;

namespace {

// Serves as the event interface id for Source and the sinks; the registry test also uses it as a
// class id that is unregistered at first.
constexpr IID kTestEvents{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};

// A small event source: an object with one connection point.
class Source final : public IConnectionPointContainer {
  public:
    // The connection point is given this container and the event interface id it serves.
    Source() : point_(*this, kTestEvents) {}
    // Answers only for IUnknown and IConnectionPointContainer; any other id clears the out pointer
    // and returns E_NOINTERFACE.
    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IConnectionPointContainer)
            return ProvideInterface(this, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return refs_.increment(); }
    // Deletes the object when the count reaches zero. The destructor is private, so a Source can
    // only be released, never deleted directly or placed on the stack.
    ULONG Release() override {
        const ULONG left = refs_.decrement();
        if (left == 0) delete this;
        return left;
    }
    // Hands out the embedded point with an added reference. Only kTestEvents is known; any other
    // id returns CONNECT_E_NOCONNECTION without writing the out pointer.
    HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) override {
        if (!(iid == kTestEvents)) return CONNECT_E_NOCONNECTION;
        *point = &point_;
        point_.AddRef();
        return S_OK;
    }
    // Lets the tests fire events and count sinks without going through FindConnectionPoint.
    ConnectionPoint& point() { return point_; }

  private:
    ~Source() = default;
    RefCount refs_;
    ConnectionPoint point_;
};

}  // namespace

// Formatting gives upper-case hex in braces, and parsing accepts lower case back to the same GUID.
// Each malformed string must fail and leave the output GUID as it was: empty, unbraced, too short,
// or holding a non-hex digit.
TEST(ComTypesTest, GuidTextRoundTrip) {
    const GUID g{0x0123ABCD, 0x4567, 0x89EF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
    EXPECT_EQ(GuidToString(g), QStringLiteral("{0123ABCD-4567-89EF-FEDC-BA9876543210}"));
    GUID back;
    ASSERT_TRUE(GuidFromString(QStringLiteral("{0123abcd-4567-89ef-fedc-ba9876543210}"), back));
    EXPECT_EQ(back, g);
    for (const char* bad : {"", "0123ABCD-4567-89EF-FEDC-BA9876543210", "{0123ABCD-4567}",
                            "{0123ABCD-4567-89EF-FEDC-BA987654321G}"}) {
        GUID untouched = g;
        EXPECT_FALSE(GuidFromString(QString::fromLatin1(bad), untouched)) << bad;
        EXPECT_EQ(untouched, g);
    }
}

// SysAllocStringLen copies exactly five characters, so the embedded null is kept and counted. A
// null BSTR has length zero and converts to an empty QString.
TEST(ComTypesTest, BstrKeepsLengthAndEmbeddedNulls) {
    const char16_t text[] = u"ab\0cd";
    BSTR b = SysAllocStringLen(text, 5);
    EXPECT_EQ(SysStringLen(b), 5u);
    EXPECT_EQ(FromBstr(b).size(), 5);
    SysFreeString(b);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_TRUE(FromBstr(nullptr).isEmpty());
    BStr owned(QStringLiteral("Zar_Plot"));
    EXPECT_EQ(owned.toQString(), QStringLiteral("Zar_Plot"));
}

// CheckHr throws CComError carrying the failing code and its message text. It returns a success
// code such as S_FALSE unchanged.
TEST(ComErrorTest, CarriesResultCode) {
    try {
        CheckHr(E_INVALIDARG);
        FAIL() << "no exception";
    } catch (const CComError& e) {
        EXPECT_EQ(e.Error(), E_INVALIDARG);
        EXPECT_EQ(e.ErrorMessage(), QStringLiteral("The parameter is incorrect"));
    }
    EXPECT_EQ(CheckHr(S_FALSE), S_FALSE);
    EXPECT_EQ(static_cast<std::uint32_t>(E_FAIL), 0x80004005u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_POINTER), 0x80004003u);
    EXPECT_EQ(static_cast<std::uint32_t>(CLASS_E_CLASSNOTAVAILABLE), 0x80040111u);
}

// longAt, doubleAt and at all index by declared position, so index 0 is the long 7 and indices 1
// and 2 are the doubles. Disconnecting leaves the point with no sinks.
TEST(ConnectionPointTest, DeliversArgumentsInDeclarationOrder) {
    ComPtr<Source> source(new Source);
    ComPtr<EventSink> sink = EventSink::Create(kTestEvents);
    std::vector<double> seen;
    std::int32_t first = 0;
    sink->on(4, [&](const DispArgs& a) {
        ASSERT_EQ(a.count(), 3u);
        first = a.longAt(0);
        seen = {a.doubleAt(1), a.doubleAt(2)};
        // On the wire the last argument comes first.
        EXPECT_EQ(a.at(0).vt, VT_I4);
    });
    EventConnection connection;
    ASSERT_EQ(connection.connect(source.get(), kTestEvents, sink.get()), S_OK);
    source->point().Fire(4, {VariantLong(7), VariantDouble(1.5), VariantDouble(2.5)});
    EXPECT_EQ(first, 7);
    EXPECT_EQ(seen, (std::vector<double>{1.5, 2.5}));
    connection.disconnect();
    EXPECT_EQ(source->point().sinkCount(), 0u);
}

// The first sink's handler destroys both EventConnection objects during delivery. By then the
// local ComPtrs to the sinks are out of scope. The point must cope with its sink list shrinking
// mid-Fire: the second sink is skipped, and a later Fire reaches no one.
TEST(ConnectionPointTest, UnadviseInsideHandlerIsSafe) {
    ComPtr<Source> source(new Source);
    int calls1 = 0, calls2 = 0;
    auto connection1 = std::make_unique<EventConnection>();
    auto connection2 = std::make_unique<EventConnection>();
    {
        ComPtr<EventSink> sink1 = EventSink::Create(kTestEvents);
        ComPtr<EventSink> sink2 = EventSink::Create(kTestEvents);
        // The first sink drops both connections (and with them the last references to both
        // sinks) while the event is being delivered.
        sink1->on(1, [&](const DispArgs&) {
            ++calls1;
            // The handler captures the unique_ptrs by reference, so resetting them here ends both
            // connections inside delivery.
            connection1.reset();
            connection2.reset();
        });
        sink2->on(1, [&](const DispArgs&) { ++calls2; });
        ASSERT_EQ(connection1->connect(source.get(), kTestEvents, sink1.get()), S_OK);
        ASSERT_EQ(connection2->connect(source.get(), kTestEvents, sink2.get()), S_OK);
    }
    source->point().Fire(1, {});
    EXPECT_EQ(calls1, 1);
    EXPECT_EQ(calls2, 0);  // unadvised before its turn
    EXPECT_EQ(source->point().sinkCount(), 0u);
    source->point().Fire(1, {});
    EXPECT_EQ(calls1, 1);
}

// FindConnectionPoint rejects an unknown interface, and Unadvise rejects a cookie never handed
// out. Advise with a null sink returns E_POINTER and still sets the cookie to zero.
TEST(ConnectionPointTest, RefusesUnknownInterfaceAndCookie) {
    ComPtr<Source> source(new Source);
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(source->FindConnectionPoint(IID_IDispatch, point.putTyped()), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(source->point().Unadvise(99), CONNECT_E_NOCONNECTION);
    std::uint32_t cookie = 5;
    EXPECT_EQ(source->point().Advise(nullptr, &cookie), E_POINTER);
    EXPECT_EQ(cookie, 0u);
}

namespace {

// A small dual interface to check dispatch by id.
class ICalc : public IDispatch {
  public:
    // Covers four dispatch shapes: a method taking a long and a double, a property getter, a
    // property setter taking a BSTR, and a method writing through a pointer.
    virtual HRESULT Add(std::int32_t a, double b) = 0;
    virtual HRESULT get_Total(double* value) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT Fill(std::int32_t* values, std::int32_t count) = 0;
};

// AddRef and Release return constants and never delete, so a stack Calc can be handed to the
// table. The IDispatch members all return E_NOTIMPL; the test reaches the members only through
// DispatchTable.
class Calc final : public ICalc {
  public:
    HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(std::uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(std::uint32_t, LCID, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, LPCWSTR*, std::uint32_t, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT Invoke(DISPID, const IID&, LCID, std::uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                   std::uint32_t*) override {
        return E_NOTIMPL;
    }
    HRESULT Add(std::int32_t a, double b) override {
        total += a + b;
        return S_OK;
    }
    HRESULT get_Total(double* value) override {
        *value = total;
        return S_OK;
    }
    HRESULT put_Name(BSTR n) override {
        name = FromBstr(n);
        return S_OK;
    }
    HRESULT Fill(std::int32_t* values, std::int32_t count) override {
        // Writes 1 to count into the caller's array; with count 3, the last element becomes 3.
        for (int i = 0; i < count; ++i) values[i] = i + 1;
        return S_OK;
    }
    double total = 0;
    QString name;
};

}  // namespace

TEST(DispatchTableTest, CallsMembersByIdWithConvertedArguments) {
    // Each entry ties a dispid, a name and a member. Invoking dispid 2 as a method fails below, so
    // the invocation kind must match the one recorded by method, get or put.
    const DispatchTable<ICalc> table = DispatchTable<ICalc>()
                                           .method(1, "Add", &ICalc::Add)
                                           .get(2, "Total", &ICalc::get_Total)
                                           .put(3, "Name", &ICalc::put_Name)
                                           .method(4, "Fill", &ICalc::Fill);
    Calc calc;
    // Stored last first, so Add receives a = 2 and b = 0.5, and total becomes 0 + 2 + 0.5 = 2.5.
    std::vector<VARIANT> args = {VariantDouble(0.5), VariantLong(2)};  // last first
    // Two positional arguments and no named ones.
    DISPPARAMS params{args.data(), nullptr, 2, 0};
    EXPECT_EQ(table.invoke(calc, 1, DISPATCH_METHOD, &params, nullptr), S_OK);
    EXPECT_DOUBLE_EQ(calc.total, 2.5);

    VARIANT result;
    DISPPARAMS none;
    EXPECT_EQ(table.invoke(calc, 2, DISPATCH_PROPERTYGET, &none, &result), S_OK);
    EXPECT_EQ(result.vt, VT_R8);
    EXPECT_DOUBLE_EQ(result.dblVal, 2.5);

    BStr name(QStringLiteral("spectrum"));
    std::vector<VARIANT> put = {VariantBstr(name.get())};
    DISPPARAMS putParams{put.data(), nullptr, 1, 0};
    EXPECT_EQ(table.invoke(calc, 3, DISPATCH_PROPERTYPUT, &putParams, nullptr), S_OK);
    EXPECT_EQ(calc.name, QStringLiteral("spectrum"));

    std::int32_t values[3] = {};
    // Also reversed: the pointer to values is Fill's first argument, and the long 3 is its count.
    std::vector<VARIANT> fill = {VariantLong(3), VariantPointer(values)};
    DISPPARAMS fillParams{fill.data(), nullptr, 2, 0};
    EXPECT_EQ(table.invoke(calc, 4, DISPATCH_METHOD, &fillParams, nullptr), S_OK);
    EXPECT_EQ(values[2], 3);

    // Failures: too few arguments, an unknown dispid, and a known dispid invoked as the wrong
    // kind.
    EXPECT_EQ(table.invoke(calc, 1, DISPATCH_METHOD, &none, nullptr), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(table.invoke(calc, 9, DISPATCH_METHOD, &none, nullptr), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(table.invoke(calc, 2, DISPATCH_METHOD, &none, nullptr), DISP_E_MEMBERNOTFOUND);
    // Reversed, this puts a BSTR where Add's long is expected and the double 1 in b, so the
    // conversion fails.
    std::vector<VARIANT> wrong = {VariantDouble(1), VariantBstr(name.get())};
    DISPPARAMS wrongParams{wrong.data(), nullptr, 2, 0};
    EXPECT_EQ(table.invoke(calc, 1, DISPATCH_METHOD, &wrongParams, nullptr), DISP_E_TYPEMISMATCH);
    DISPID id = 0;
    // Name lookup ignores case: "fill" finds the member registered as "Fill".
    EXPECT_EQ(table.idOfName(u"fill", &id), S_OK);
    EXPECT_EQ(id, 4);
}

// Each live object from the factory holds a ModuleLock, and LockServer(1) adds one more. The count
// returns to zero only after both the object and the server lock are released.
TEST(ClassFactoryTest, LockServerAndObjectsCountAsLocks) {
    ComModule module;
    struct Obj final : IUnknown {
        explicit Obj(ComModule& m) : lock(m) {}
        HRESULT QueryInterface(const IID& iid, void** object) override {
            if (!(iid == IID_IUnknown)) return E_NOINTERFACE;
            return ProvideInterface(this, object);
        }
        ULONG AddRef() override { return refs.increment(); }
        ULONG Release() override {
            const ULONG left = refs.decrement();
            if (left == 0) delete this;
            return left;
        }
        ModuleLock lock;
        RefCount refs;
    };
    ComPtr<ClassFactory> factory =
        ClassFactory::Make(module, [&module](const IID& iid, void** object) {
            return CreateComObject<Obj>(iid, object, module);
        });
    EXPECT_EQ(module.GetLockCount(), 0);
    ComPtr<IUnknown> obj;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, obj.put()), S_OK);
    EXPECT_EQ(module.GetLockCount(), 1);
    ComPtr<IUnknown> none;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, none.put()), E_NOINTERFACE);
    EXPECT_EQ(module.GetLockCount(), 1);  // the refused object is gone again
    // A non-null outer unknown is refused with CLASS_E_NOAGGREGATION.
    EXPECT_EQ(factory->CreateInstance(obj.get(), IID_IUnknown, none.put()), CLASS_E_NOAGGREGATION);
    factory->LockServer(1);
    EXPECT_EQ(module.GetLockCount(), 2);
    obj.reset();
    factory->LockServer(0);
    EXPECT_EQ(module.GetLockCount(), 0);
}

// An unknown ProgID gives CO_E_CLASSSTRING, and an unregistered class id gives
// REGDB_E_CLASSNOTREG. Once registered with a module path that does not exist, the ProgID resolves
// to the class id, but creation fails with CO_E_DLLNOTFOUND.
TEST(ComRegistryTest, UnknownProgIdAndClassFailWithRegistryErrors) {
    zartest::ScopedConfigDir config;
    ResetRegistryCache();
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(QStringLiteral("Nobody.Here.1"), &clsid), CO_E_CLASSSTRING);
    ComPtr<IUnknown> obj;
    EXPECT_EQ(CreateInstanceByProgID(QStringLiteral("Nobody.Here.1"), IID_IUnknown, obj.put()),
              CO_E_CLASSSTRING);
    EXPECT_EQ(CoCreateInstance(kTestEvents, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, obj.put()),
              REGDB_E_CLASSNOTREG);

    // Registered, but the library is not there.
    ClassRegistration entry;
    entry.clsid = kTestEvents;
    entry.description = QStringLiteral("Test Class");
    entry.progId = QStringLiteral("Test.Thing.1");
    entry.versionIndependentProgId = QStringLiteral("Test.Thing");
    entry.modulePath = config.path() + QStringLiteral("/missing.so");
    ASSERT_EQ(RegisterClassEntries(entry), S_OK);
    ASSERT_EQ(CLSIDFromProgID(QStringLiteral("Test.Thing.1"), &clsid), S_OK);
    EXPECT_EQ(clsid, kTestEvents);
    EXPECT_EQ(CreateInstanceByProgID(QStringLiteral("Test.Thing.1"), IID_IUnknown, obj.put()),
              CO_E_DLLNOTFOUND);
    // Unregistering removes the ProgID key but leaves the shared CLSID root in place.
    ASSERT_EQ(UnregisterClassEntries(entry), S_OK);
    EXPECT_FALSE(RegKey::keyExists(RegRoot::ClassesRoot, QStringLiteral("Test.Thing.1")));
    EXPECT_TRUE(RegKey::keyExists(RegRoot::ClassesRoot, QStringLiteral("CLSID")));
    ResetRegistryCache();
}
