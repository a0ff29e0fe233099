#pragma once
// Checks of command line values, shared by every command group so that a
// port, a month or an address is refused with the same words everywhere.
// A refused value is a usage error (exit 2) found before anything is done.

#include <CLI/CLI.hpp>

#include <string>

namespace quorva::cli {

namespace detail {

// Whole decimal number within [lo, hi]; no sign, no blanks, no leading '+'.
inline bool wholeNumberIn(const std::string& s, long long lo, long long hi) {
    if (s.empty() || s.size() > 12) return false;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return v >= lo && v <= hi;
}

inline CLI::Validator numberIn(long long lo, long long hi, const std::string& what) {
    return CLI::Validator(
        [lo, hi, what](std::string& s) -> std::string {
            if (wholeNumberIn(s, lo, hi)) return {};
            return what + " must be a whole number from " + std::to_string(lo) + " to " +
                   std::to_string(hi) + ", not '" + s + "'";
        },
        std::string());
}

}  // namespace detail

// A picture file whose suffix chooses the format: ".png" or ".svg", in any
// letter case.
inline const CLI::Validator kPictureFile = CLI::Validator(
    [](std::string& s) -> std::string {
        std::string lower = s;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (lower.ends_with(".png") || lower.ends_with(".svg")) return {};
        return "the picture must end in .png or .svg, not '" + s + "'";
    },
    std::string());

// A TCP or UDP port to reach a device on: 1..65535.
inline const CLI::Validator kDevicePort = detail::numberIn(1, 65535, "a port");
// A port value inside a device record: 0..65535.
inline const CLI::Validator kRecordPort = detail::numberIn(0, 65535, "a port");
inline const CLI::Validator kMonth = detail::numberIn(1, 12, "a month");
// An SD picture slot.
inline const CLI::Validator kSlot = detail::numberIn(0, 7499, "a slot");

// A dotted IPv4 address: four decimal octets 0..255.
inline const CLI::Validator kIpv4Address(
    [](std::string& s) -> std::string {
        int parts = 0;
        std::string octet;
        for (size_t i = 0; i <= s.size(); ++i) {
            if (i == s.size() || s[i] == '.') {
                if (!detail::wholeNumberIn(octet, 0, 255) || octet.size() > 3) break;
                ++parts;
                octet.clear();
                if (i == s.size()) {
                    if (parts == 4) return {};
                    break;
                }
            } else {
                octet += s[i];
            }
        }
        return "'" + s + "' is no IPv4 address (four numbers 0..255 separated by dots)";
    },
    std::string());

// KEY=VALUE with a non-empty key; the command checks the key and its value.
inline const CLI::Validator kKeyValue(
    [](std::string& s) -> std::string {
        const auto eq = s.find('=');
        if (eq == std::string::npos || eq == 0) return "'" + s + "' is not of the form KEY=VALUE";
        return {};
    },
    std::string());

}  // namespace quorva::cli
