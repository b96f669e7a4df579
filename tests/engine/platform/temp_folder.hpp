/*
 * Gives a test its own directory under the system's temporary folder and ties its lifetime to a
 * C++ object. Construction picks a unique path and creates it empty, the helpers read and write
 * beneath it with plain file streams, and destruction deletes the tree.
 */
#pragma once
// A fresh folder per test, removed afterwards.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace eng::test {

class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        // The process id keeps parallel test programs apart, and the counter keeps objects within
        // one process apart.
        path_ = std::filesystem::temp_directory_path() /
                ("vindle-platform-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // Process ids get reused, so a folder left by a crashed run could still be here.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which would end the program
        // from a destructor.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the same folder a second time, while the other object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path() const { return path_.string(); }
    std::string operator/(std::string_view name) const { return (path_ / name).string(); }

    /// Writes a file directly (creating its folders), bypassing the code under test.
    void Put(std::string_view name, std::string_view bytes) const {
        std::filesystem::path p = path_ / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    /// Exact bytes of a file, or "<missing>".
    std::string Get(std::string_view name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        if (!in)
            return "<missing>";
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    /// Names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        // Directory iteration has no specified order.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

}  // namespace eng::test
