// A folder of the test's own, made under a parent folder with a unique name,
// on every platform (mkdtemp is POSIX only).
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

// Makes parent/<prefix><random>; an empty path when no folder could be made.
inline std::filesystem::path make_temp_dir(const std::filesystem::path& parent, const std::string& prefix) {
    static std::mt19937_64 names{std::random_device{}()};
    for (int attempt = 0; attempt < 100; attempt++) {
        const std::filesystem::path path = parent / (prefix + std::to_string(names() % 1000000000u));
        std::error_code error;
        if (std::filesystem::create_directory(path, error)) return path;
        if (error) return {};
    }
    return {};
}
