#pragma once
// A file system mounted for one test, and unmounted when the test ends: a
// small tmpfs that fills up, or a second view of a folder (a bind mount).
// Only root may mount; elsewhere the test says why it cannot and skips.

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

class TestMount {
  public:
    /// A tmpfs of `size` (as its size= option, "16k") at `where`.
    static TestMount Tmpfs(const std::filesystem::path& where, const std::string& size) {
        std::filesystem::create_directories(where);
        const std::string options = "size=" + size + ",mode=0755";
        return TestMount(where, ::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()));
    }
    /// `from` seen a second time at `where`.
    static TestMount Bind(const std::filesystem::path& from, const std::filesystem::path& where) {
        std::filesystem::create_directories(where);
        return TestMount(where, ::mount(from.c_str(), where.c_str(), nullptr, MS_BIND, nullptr));
    }
    ~TestMount() {
        if (m_why.empty()) ::umount2(m_where.c_str(), MNT_DETACH);
    }
    TestMount(TestMount&& other) noexcept : m_where(other.m_where), m_why(other.m_why) {
        other.m_why = "moved";
    }
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;

    /// Empty when mounted; else why not, for the skip.
    const std::string& Why() const { return m_why; }

    /// Takes every page left in the mounted file system with the file
    /// `name` in it, so that the next write that needs a page finds none.
    void FillUp(const std::string& name) const {
        std::ofstream filler(m_where / name, std::ios::binary);
        const std::string page(4096, 'f');
        while (filler.write(page.data(), page.size()) && filler.flush()) {
        }
    }

  private:
    TestMount(std::filesystem::path where, int result) : m_where(std::move(where)) {
        if (::geteuid() != 0)
            m_why = "only root may mount a file system for the test";
        else if (result != 0)
            m_why =
                std::string("the test's file system cannot be mounted: ") + std::strerror(errno);
    }

    std::filesystem::path m_where;
    std::string m_why;
};

}  // namespace testing_support
