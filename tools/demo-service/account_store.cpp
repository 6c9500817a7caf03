/*
 * Turns registration forms into stored accounts and moves the account list to and from a JSON
 * file. storedAccount replaces the password with hashPassword's result. The macros give nlohmann's
 * JSON conversion for both types; loadAccounts parses the file as an array of accounts, and
 * saveAccounts dumps one indented by two spaces.
 */
#include "tools/demo-service/account_store.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace demo {

// Each listed member maps to a JSON key of the same name, so renaming a field changes the file
// format, and a file lacking a key makes get throw.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PasswordHash, salt, hash)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(StoredAccount, name, country, area, adress, phone, gender, email,
                                   newsletter, password)

StoredAccount storedAccount(const Registration& form) {
    return {form.name,   form.country,    form.area,
            form.adress, form.phone,      form.gender,
            form.email,  form.newsletter, hashPassword(form.password)};
}

std::vector<StoredAccount> loadAccounts(const std::filesystem::path& file) {
    std::ifstream in(file);
    // Any file that cannot be opened, whether absent or not readable, gives an empty list rather
    // than an error.
    if (!in)
        return {};
    try {
        return nlohmann::json::parse(in).get<std::vector<StoredAccount>>();
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(file.string() + ": " + error.what());
    }
}

void saveAccounts(const std::filesystem::path& file, const std::vector<StoredAccount>& accounts) {
    auto aside = file;
    aside += ".new";
    {
        std::ofstream out(aside, std::ios::trunc);
        out << nlohmann::json(accounts).dump(2) << '\n';
        // The stream's state carries a failed open or failed writes through to this check as well.
        if (!out.flush())
            throw std::runtime_error("cannot write " + aside.string());
    }
    std::error_code error;
    std::filesystem::rename(aside, file, error);
    if (error)
        throw std::runtime_error("cannot replace " + file.string() + ": " + error.message());
}

}  // namespace demo
