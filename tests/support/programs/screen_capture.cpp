#include "screen_capture.h"

#include "program_run.h"

namespace {

// The screen's device context, released with its object.
class ScreenContext {
public:
    ScreenContext() : m_hDC(::GetDC(nullptr)) {}
    ScreenContext(const ScreenContext&) = delete;
    ScreenContext& operator=(const ScreenContext&) = delete;
    ~ScreenContext() {
        if (m_hDC)
            ::ReleaseDC(nullptr, m_hDC);
    }
    HDC Get() const { return m_hDC; }

private:
    HDC m_hDC;
};

// A 32-bit top-down DIB selected into a memory context, both freed with it.
class Canvas {
public:
    Canvas(HDC compatible, int width, int height) : m_hDC(::CreateCompatibleDC(compatible)) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_hBitmap = ::CreateDIBSection(compatible, &info, DIB_RGB_COLORS, &m_pBits, nullptr, 0);
        if (m_hDC && m_hBitmap)
            m_hOld = ::SelectObject(m_hDC, m_hBitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() {
        if (m_hOld)
            ::SelectObject(m_hDC, m_hOld);
        if (m_hBitmap)
            ::DeleteObject(m_hBitmap);
        if (m_hDC)
            ::DeleteDC(m_hDC);
    }
    bool IsValid() const { return m_hOld != nullptr; }
    HDC Get() const { return m_hDC; }
    const std::uint8_t* Bits() const { return static_cast<const std::uint8_t*>(m_pBits); }

private:
    HDC m_hDC;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
    void* m_pBits = nullptr;
};

} // namespace

RgbImage CaptureWindow(HWND window) {
    RgbImage image;
    RECT rect;
    const ScreenContext screen;
    if (!screen.Get() || !::GetWindowRect(window, &rect))
        return image;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const Canvas canvas(screen.Get(), width, height);
    if (!canvas.IsValid() ||
        !::BitBlt(canvas.Get(), 0, 0, width, height, screen.Get(), rect.left, rect.top, SRCCOPY))
        return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t(width) * height * 3);
    const std::uint8_t* bgra = canvas.Bits();
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        image.pixels[i * 3 + 0] = bgra[i * 4 + 2];
        image.pixels[i * 3 + 1] = bgra[i * 4 + 1];
        image.pixels[i * 3 + 2] = bgra[i * 4 + 0];
    }
    return image;
}

RgbImage CaptureWhenDrawn(HWND window, const std::function<bool(const RgbImage&)>& drawn) {
    RgbImage capture;
    const DWORD start = ::GetTickCount();
    do {
        HandlePendingMessages();
        capture = CaptureWindow(window);
        if (capture.width > 0 && drawn(capture)) {
            ::Sleep(500);
            return CaptureWindow(window);
        }
        ::Sleep(50);
    } while (::GetTickCount() - start < 10000);
    return capture;
}

bool HasDetail(const RgbImage& image) {
    for (std::size_t i = 3; i < image.pixels.size(); ++i) {
        if (image.pixels[i] != image.pixels[i % 3])
            return true;
    }
    return false;
}
