#pragma once
// Switches the whole process (C and C++ locales) to a named locale for one test, the way a
// phone set to another language would run the game.

#include <clocale>
#include <locale>
#include <string>

namespace vindle::test {

class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
        if (!std::setlocale(LC_ALL, name))
            return;
        std::locale::global(std::locale(name));
        active_ = true;
    }
    ~ScopedLocale() {
        if (active_)
            std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, saved_.c_str());
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    /// False when the locale is not installed (generate it with localedef).
    bool Active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

}  // namespace vindle::test
