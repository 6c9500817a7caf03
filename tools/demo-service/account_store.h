#pragma once
// The accounts created at run time, kept as JSON in the data directory so they survive a
// restart.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/demo-service/password_hash.h"

namespace demo {

// The registration form, field for field.
struct Registration {
    std::string name, country, area, adress, phone, gender, email, password, newsletter;
};

// A created account as kept: the form, with a salted hash in place of the password.
struct StoredAccount {
    std::string name, country, area, adress, phone, gender, email, newsletter;
    PasswordHash password;
};

StoredAccount storedAccount(const Registration& form);

// No file gives no accounts; an unreadable one throws std::runtime_error.
std::vector<StoredAccount> loadAccounts(const std::filesystem::path& file);
// Replaces the file whole (written aside, then renamed); throws std::runtime_error.
void saveAccounts(const std::filesystem::path& file, const std::vector<StoredAccount>& accounts);

}  // namespace demo
