#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// A buffer on a page boundary, as transfers past the page cache (O_DIRECT)
// demand; it grows to the largest size asked for and keeps that.
class AlignedBuffer {
public:
    static constexpr std::size_t kAlignment = 4096;

    // At least bytes long; throws std::bad_alloc.
    std::uint8_t* Get(std::size_t bytes) {
        if (bytes > m_size) {
            void* memory = nullptr;
            if (::posix_memalign(&memory, kAlignment, bytes) != 0)
                throw std::bad_alloc();
            m_data.reset(static_cast<std::uint8_t*>(memory));
            m_size = bytes;
        }
        return m_data.get();
    }

private:
    struct Free {
        void operator()(std::uint8_t* data) const { std::free(data); }
    };

    std::unique_ptr<std::uint8_t, Free> m_data;
    std::size_t m_size = 0;
};
