#include "library_state.h"

#include <memory>
#include <new>

#include "drv_check_dev_io_ctrl.h"

namespace {

LibraryState g_library;

} // namespace

LibraryState& Library() {
    return g_library;
}

void ScanSDDrives() {
    // Without memory for a checker the table stays as the last scan left it.
    const std::unique_ptr<CDrvCheck_DevIoCtrl> checker(new (std::nothrow) CDrvCheck_DevIoCtrl);
    if (checker)
        g_library.drives.Scan(*checker);
}
