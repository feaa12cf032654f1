#pragma once

// An environment variable as a test sets it, as bytes (nullopt: unset), put back as it was when the
// scope ends. Child processes started meanwhile inherit it. Plain POSIX; header only.

#include <cstdlib>
#include <optional>
#include <string>

namespace scopedVariable
{
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name(name)
    {
        if (const char* const before = std::getenv(name))
            saved = before;
        set(value);
    }
    ~ScopedVariable() { set(saved); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::optional<std::string>& value) const
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    const char* name;
    std::optional<std::string> saved;
};
} // namespace scopedVariable
