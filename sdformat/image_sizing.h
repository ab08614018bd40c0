#pragma once

#include <cstdint>
#include <string>

// Creates the image as a sparse file, or resizes it, to the given sectors.
// Holds the formatters' lock while it does, so that an image another
// formatter has locked is left as it is. Throws CliError.
void SizeImage(const std::string& path, std::uint32_t sectors);
