#include "instance_window.h"

#include <string>

#include "error_object.h"
#include "instance_names.h"
#include "unique_handle.h"

namespace {

enum : std::int32_t {
    kLocCreateMapping = 249,
    kLocMapView = 252,
    kLocUnmapView = 257,
};

// Open as long as the process runs: a second instance reads the handle from it.
UniqueHandle g_windowMapping;

} // namespace

void PublishInstanceWindow(HWND window) {
    g_windowMapping.Reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD),
                                               WidenInstanceName(kWindowMappingName).c_str()));
    if (!g_windowMapping.IsValid())
        throw ErrorObject(kOriginDialog, kLocCreateMapping, kErrGeneral);
    void* view = ::MapViewOfFile(g_windowMapping.Get(), FILE_MAP_WRITE, 0, 0, sizeof(DWORD));
    if (!view)
        throw ErrorObject(kOriginDialog, kLocMapView, kErrGeneral);
    *static_cast<DWORD*>(view) = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(window));
    if (!::UnmapViewOfFile(view))
        throw ErrorObject(kOriginDialog, kLocUnmapView, kErrGeneral);
}
