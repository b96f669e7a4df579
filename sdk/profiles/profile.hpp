#pragma once
// A player's public profile on the games service, and the signed-in player's own.

#include <string>

namespace vindle::sdk {

struct Profile {
    std::string Handle;
    std::string PlayerID;

    bool operator==(const Profile&) const = default;
};

struct CurrentProfile : Profile {
    /// A language code ("en", "pt-BR").
    std::string PreferredLanguage;

    bool operator==(const CurrentProfile&) const = default;
};

}  // namespace vindle::sdk
