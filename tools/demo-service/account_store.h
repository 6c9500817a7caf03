#pragma once
// The accounts created at run time, kept as JSON in the data directory so they survive a
// restart.

#include <filesystem>
#include <string>
#include <vector>

namespace demo {

// The registration form, field for field.
struct Registration {
    std::string name, country, area, adress, phone, gender, email, password, newsletter;
};

// No file gives no accounts; an unreadable one throws std::runtime_error.
std::vector<Registration> loadAccounts(const std::filesystem::path& file);
// Replaces the file whole (written aside, then renamed); throws std::runtime_error.
void saveAccounts(const std::filesystem::path& file, const std::vector<Registration>& accounts);

}  // namespace demo
