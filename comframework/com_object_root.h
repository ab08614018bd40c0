#pragma once

#include <windows.h>

#include <cstdint>

// One line of a class's interface table: an interface and where it lies in
// the object. The table ends with a null iid; its first entry also answers
// IID_IUnknown, which makes that pointer the object's identity.
struct ComInterfaceEntry {
    const IID* iid;
    std::uintptr_t offset;
};

// Where the base Interface of Class lies in a Class object. Via names the
// base that leads to it when Interface is reached by more than one path.
template <class Class, class Interface, class Via = Interface>
std::uintptr_t ComInterfaceOffset() {
    // Any address but null works: a cast of null stays null.
    constexpr std::uintptr_t kSample = 0x1000;
    Class* object = reinterpret_cast<Class*>(kSample);
    return reinterpret_cast<std::uintptr_t>(static_cast<Interface*>(static_cast<Via*>(object))) - kSample;
}

// The root of every COM class: its reference count (plain, for
// apartment-threaded objects), the controlling outer object when it is
// aggregated, and one module lock for as long as it lives. The class itself
// leaves IUnknown to the wrapper that makes it (ComObject, ComAggObject).
class ComObjectRoot {
public:
    ComObjectRoot(const ComObjectRoot&) = delete;
    ComObjectRoot& operator=(const ComObjectRoot&) = delete;

    // Answers iid from the table of the object at object: E_POINTER without
    // out, E_NOINTERFACE (out null) when the table lacks it; the interface
    // returned has been AddRef'd through itself.
    static HRESULT QueryFromTable(void* object, const ComInterfaceEntry* table, REFIID iid, void** out) noexcept;

protected:
    ComObjectRoot();
    ~ComObjectRoot();

    ULONG InternalAddRef() noexcept { return ++m_refCount; }
    ULONG InternalRelease() noexcept { return --m_refCount; }

    // The controlling outer object when aggregated, otherwise null.
    IUnknown* OuterUnknown() const noexcept { return m_outerUnknown; }

private:
    template <class T>
    friend class ComContainedObject;

    ULONG m_refCount = 0;
    IUnknown* m_outerUnknown = nullptr;
};

// The interface table of a class, written in its declaration:
//     COM_BEGIN_INTERFACE_MAP(CMyClass)
//         COM_INTERFACE_ENTRY(IMyInterface)
//         COM_INTERFACE_ENTRY2(IDispatch, IMyInterface)
//     COM_END_INTERFACE_MAP()
#define COM_BEGIN_INTERFACE_MAP(Class) \
    using ComMapClass = Class; \
    static const ComInterfaceEntry* GetInterfaceMap() noexcept { \
        static const ComInterfaceEntry kEntries[] = {
// Interface answers its own IID, the one its declaration carries (__uuidof).
#define COM_INTERFACE_ENTRY(Interface) {&__uuidof(Interface), ComInterfaceOffset<ComMapClass, Interface>()},
// Interface answers the IID iid.
#define COM_INTERFACE_ENTRY_IID(iid, Interface) {&(iid), ComInterfaceOffset<ComMapClass, Interface>()},
// The IID of Interface answered by the base Via, which derives from it.
#define COM_INTERFACE_ENTRY2(Interface, Via) \
    {&__uuidof(Interface), ComInterfaceOffset<ComMapClass, Interface, Via>()},
#define COM_END_INTERFACE_MAP() \
            {nullptr, 0}, \
        }; \
        return kEntries; \
    }
