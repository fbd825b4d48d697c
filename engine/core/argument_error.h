#pragma once

#include <stdexcept>
#include <string>

namespace cascade {

/// An argument outside the values an operation accepts; names the parameter.
class ArgumentOutOfRangeError : public std::out_of_range {
public:
    ArgumentOutOfRangeError(std::string paramName, const std::string& detail)
        : std::out_of_range(paramName + ": " + detail), _paramName(std::move(paramName)) {}
    const std::string& ParamName() const { return _paramName; }

private:
    std::string _paramName;
};

}  // namespace cascade
