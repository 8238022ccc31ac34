#pragma once
// printf-style formatting into std::string, for the system's fixed formats
// ("Page_%f.jpg", "%@/%@/%@" written as "%s/%s/%s").

#include <string>

namespace platform {

std::string stringWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace platform
