/*
 * Stores settings in one map whose values remember their type. The setters replace whatever was
 * under the key, even a value of another type, and the typed getters share one lookup.
 */
#pragma once

#include <map>
#include <string>
#include <variant>

#include "SimLog.h"
#include "platform/UserDefaults.h"

namespace brindlow::sim {

// In-memory user defaults; writes are logged.
class SimUserDefaults final : public UserDefaults {
public:
    explicit SimUserDefaults(SimLog& log) : log_(log) {}

    std::optional<bool> boolean(std::string_view key) const override { return get<bool>(key); }
    std::optional<double> number(std::string_view key) const override { return get<double>(key); }
    std::optional<std::string> string(std::string_view key) const override { return get<std::string>(key); }
    void setBoolean(std::string_view key, bool value) override {
        values[std::string(key)] = value;
        log_.add("defaults.set " + std::string(key) + (value ? " true" : " false"));
    }
    void setNumber(std::string_view key, double value) override {
        values[std::string(key)] = value;
        // std::to_string writes six decimals, so 1.5 is logged as 1.500000.
        log_.add("defaults.set " + std::string(key) + " " + std::to_string(value));
    }
    void setString(std::string_view key, const std::string& value) override {
        values[std::string(key)] = value;
        log_.add("defaults.set " + std::string(key) + " " + value);
    }

    // The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, std::variant<bool, double, std::string>, std::less<>> values;

private:
    template <class T>
    std::optional<T> get(std::string_view key) const {
        auto it = values.find(key);
        // A value of another type reads as absent and is not converted: after setNumber on a key,
        // boolean for it gives nothing.
        if (it == values.end() || !std::holds_alternative<T>(it->second)) return std::nullopt;
        return std::get<T>(it->second);
    }

    SimLog& log_;
};

}  // namespace brindlow::sim
