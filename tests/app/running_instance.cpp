#include "running_instance.h"

#include "instance_names.h"
#include "text.h"

namespace {

// One view of a mapping, unmapped with it.
class MappedView {
public:
    MappedView(HANDLE mapping, DWORD bytes) : m_view(::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, bytes)) {}
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;
    ~MappedView() {
        if (m_view)
            ::UnmapViewOfFile(m_view);
    }
    void* Get() const { return m_view; }

private:
    void* m_view;
};

} // namespace

RunningInstance::RunningInstance() {
    m_mutex.Reset(::CreateMutexW(nullptr, FALSE, Widen(kInstanceMutexName).c_str()));
    const bool mutexIsNew = m_mutex.IsValid() && ::GetLastError() != ERROR_ALREADY_EXISTS;
    m_mapping.Reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD),
                                         Widen(kWindowMappingName).c_str()));
    m_valid = mutexIsNew && m_mapping.IsValid() && ::GetLastError() != ERROR_ALREADY_EXISTS;
}

bool RunningInstance::Publish(HWND window) const {
    const MappedView view(m_mapping.Get(), sizeof(DWORD));
    if (!view.Get())
        return false;
    *static_cast<DWORD*>(view.Get()) = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(window));
    return true;
}
