// The main dialog's banner along its top edge, and its icon when minimized.
#include "cardwell_dlg.h"
#include "resource.h"

namespace {

enum : std::int32_t {
    kLocMemoryContext5 = 391, // Windows before version 6
    kLocMemoryContext6 = 447, // version 6 and later
};

// BeginPaint to EndPaint.
class PaintContext {
public:
    explicit PaintContext(HWND window) : m_hWnd(window), m_hDC(::BeginPaint(window, &m_paint)) {}
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;
    ~PaintContext() { ::EndPaint(m_hWnd, &m_paint); }
    HDC Get() const { return m_hDC; }

private:
    HWND m_hWnd;
    PAINTSTRUCT m_paint = {};
    HDC m_hDC;
};

// A bitmap of the program's resources, deleted with its object.
class ResourceBitmap {
public:
    explicit ResourceBitmap(UINT id)
        : m_hBitmap(::LoadBitmapW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id))) {
        if (m_hBitmap)
            ::GetObjectW(m_hBitmap, sizeof m_info, &m_info);
    }
    ResourceBitmap(const ResourceBitmap&) = delete;
    ResourceBitmap& operator=(const ResourceBitmap&) = delete;
    ~ResourceBitmap() {
        if (m_hBitmap)
            ::DeleteObject(m_hBitmap);
    }
    explicit operator bool() const { return m_hBitmap != nullptr; }
    HBITMAP Get() const { return m_hBitmap; }
    int Width() const { return m_info.bmWidth; }
    int Height() const { return m_info.bmHeight; }

private:
    HBITMAP m_hBitmap;
    BITMAP m_info = {};
};

// A memory context whose first selected bitmap is put back when it goes.
class MemoryContext {
public:
    explicit MemoryContext(HDC compatible) : m_hDC(::CreateCompatibleDC(compatible)) {}
    MemoryContext(const MemoryContext&) = delete;
    MemoryContext& operator=(const MemoryContext&) = delete;
    ~MemoryContext() {
        if (m_hOld)
            ::SelectObject(m_hDC, m_hOld);
        if (m_hDC)
            ::DeleteDC(m_hDC);
    }
    explicit operator bool() const { return m_hDC != nullptr; }
    HDC Get() const { return m_hDC; }
    void Select(const ResourceBitmap& bitmap) {
        const HGDIOBJ old = ::SelectObject(m_hDC, bitmap.Get());
        if (!m_hOld)
            m_hOld = old;
    }

private:
    HDC m_hDC;
    HGDIOBJ m_hOld = nullptr;
};

int MajorVersion() {
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    return ::GetVersionExW(&version) ? static_cast<int>(version.dwMajorVersion) : 0;
}

void Copy(HDC target, MemoryContext& memory, const ResourceBitmap& bitmap, int x, int y, int height) {
    memory.Select(bitmap);
    ::BitBlt(target, x, y, bitmap.Width(), height, memory.Get(), 0, 0, SRCCOPY);
}

// Stretches a one-column bitmap over a width; a dialog narrower than the
// banner's pieces leaves none for it.
void Stretch(HDC target, MemoryContext& memory, const ResourceBitmap& bitmap, int x, int y, int width, int height) {
    if (width <= 0)
        return;
    memory.Select(bitmap);
    ::StretchBlt(target, x, y, width, height, memory.Get(), 0, 0, bitmap.Width(), height, SRCCOPY);
}

// The banner: the left piece at the anchor when there is one, the fill
// stretched from there to the right piece, which touches the right edge.
void PaintBanner(HDC target, POINT anchor, int width, const ResourceBitmap* left, const ResourceBitmap& fill,
                 const ResourceBitmap& right, std::int32_t contextLocation) {
    MemoryContext memory(target);
    if (!memory)
        throw ErrorObject(kOriginDialog, contextLocation, kErrGeneral);
    const int height = left ? left->Height() : fill.Height();
    int fillLeft = anchor.x;
    if (left) {
        Copy(target, memory, *left, anchor.x, anchor.y, height);
        fillLeft += left->Width();
    }
    Stretch(target, memory, fill, fillLeft, anchor.y, width - right.Width() - fillLeft, height);
    Copy(target, memory, right, width - right.Width(), anchor.y, height);
}

} // namespace

void CCardwellDlg::OnPaint() {
    PaintContext paint(m_hWnd);
    if (IsIconic()) {
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(paint.Get()));
        RECT client;
        GetClientRect(&client);
        const int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
        ::DrawIcon(paint.Get(), x, y, m_hIcon);
        return;
    }

    // The banner's anchor is the hidden static's top-left corner.
    RECT client, banner;
    GetClientRect(&client);
    m_stcBanner.GetWindowRect(&banner);
    ScreenToClient(&banner);
    const POINT anchor = {banner.left, banner.top};
    const int width = client.right - client.left;
    if (MajorVersion() >= 6) {
        const ResourceBitmap fill(IDB_BANNER_FILL6), right(IDB_BANNER_RIGHT6);
        if (fill && right)
            PaintBanner(paint.Get(), anchor, width, nullptr, fill, right, kLocMemoryContext6);
    } else {
        const ResourceBitmap left(IDB_BANNER_LEFT), fill(IDB_BANNER_FILL), right(IDB_BANNER_RIGHT);
        if (left && fill && right)
            PaintBanner(paint.Get(), anchor, width, &left, fill, right, kLocMemoryContext5);
    }
}
