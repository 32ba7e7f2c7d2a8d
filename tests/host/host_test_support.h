// Helpers shared by the host layer tests.
#ifndef CORVIEL_TESTS_HOST_TEST_SUPPORT_H
#define CORVIEL_TESTS_HOST_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <mx/mx.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "corviel/corviel.h"

namespace hosttest {

// Compares bit patterns, so 0.0 and -0.0 differ, and equal NaN bit patterns match, unlike a float
// comparison.
inline bool SameBits(const MXMATRIX& a, const MXMATRIX& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A matrix with distinct entries from a fixed seed.
inline MXMATRIX RandomMatrix(unsigned seed) {
    // Seeded per call, so the same seed always yields the same matrix; tests compare against a
    // second call with that seed.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-10.0f, 10.0f);
    float v[16];
    for (float& x : v) x = dist(rng);
    MXMATRIX m;
    // The 16 values fill the matrix in memory order.
    std::memcpy(&m, v, sizeof m);
    return m;
}

// The offset goes into the fourth row of the identity, entries _41 to _43.
inline MXMATRIX Translation(float x, float y, float z) {
    MXMATRIX m = KelIdentityMatrix();
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

// A fresh directory under the system temporary directory, removed at the end.
class TempDir {
  public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Built from the suite and test names, so each test gets its own directory. Parameterized
        // names contain '/', which would otherwise make a subdirectory.
        std::string name = std::string("corviel_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        path_ = std::filesystem::temp_directory_path() / name;
        // Clears leftovers from an earlier run with the same name before creating the directory
        // afresh.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Not copyable, so only one object owns the directory and removes it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const char* name) const {
        return (path_ / name).string();
    }
    // The names in the directory, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) {
            names.push_back(e.path().filename().string());
        }
        // The directory_iterator order is unspecified, so the names are sorted before tests
        // compare them with a list.
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace hosttest

#endif
