// The warnings the settings module logs about a hand-written file: a value
// not used as written, named by its key (e.g. "width in [window]"), a line
// not used, named by its number, and the one that keeps the file at the save.
#pragma once

#include <string>

inline const std::string SETTINGS_KEPT =
    "WARNING: [CONFIG] Not all of config/halvorn-engine.ini could be used as written; the file is kept as "
    "config/halvorn-engine.ini.bak";

inline std::string no_digits(const std::string& kind, const std::string& key) {
    return "WARNING: [CONFIG] String to " + kind + " conversion of " + key + ": No digits were found in the string.";
}

inline std::string text_after(const std::string& kind, const std::string& key, const std::string& after) {
    return "WARNING: [CONFIG] String to " + kind + " conversion of " + key +
           ": Non-numeric characters after the number: " + after;
}

inline std::string out_of_range(const std::string& key, const std::string& used) {
    return "WARNING: [CONFIG] String to long conversion of " + key + ": Number out of range, using " + used;
}

inline std::string not_a_size(const std::string& value, const std::string& key, const std::string& used) {
    return "WARNING: [CONFIG] Value \"" + value + "\" of " + key + " is not a positive size, using the default " + used;
}

inline std::string not_a_bool(const std::string& value, const std::string& key) {
    return "WARNING: [CONFIG] Value \"" + value + "\" of " + key + " is neither true nor false, using false";
}

inline std::string unused_line(int line, const std::string& why) {
    return "WARNING: [CONFIG] Line " + std::to_string(line) + " of config/halvorn-engine.ini could not be used: " + why;
}

inline const std::string LINE_TOO_LONG = "longer than 198 characters";
