#include "temp_folder.h"

#include <random>
#include <stdexcept>
#include <system_error>

namespace {

// Names drawn at random: test programs running side by side make their folders at the same time.
constexpr int kAttempts = 100;

} // namespace

TempFolder::TempFolder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::filesystem::path candidate = base / ("cardwell-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            m_path = std::move(candidate);
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made in " + base.u8string());
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
