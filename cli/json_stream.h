#pragma once

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Keys stay in the order they are written.
using Json = nlohmann::ordered_json;

// Writes one JSON document piece by piece, byte for byte as dump(2), with
// bytes that are not UTF-8 replaced, writes it whole: a long array goes out
// element by element and is never held in memory. Objects and arrays are
// begun and ended here; any other value, a small container too, is given
// whole, and the library escapes its texts and writes its numbers.
class JsonStream {
public:
    explicit JsonStream(std::ostream& out) : m_out(out) {}

    // An object or array as the next value; its members follow, then end().
    void beginObject();
    void beginArray();
    // Ends the innermost object or array begun.
    void end();

    // The next member's key, inside an object; its value comes next.
    void key(std::string_view name);
    // The next value: a member's after key(), an element inside an array.
    void value(const Json& value);

    void member(std::string_view name, const Json& memberValue)
    {
        key(name);
        value(memberValue);
    }

private:
    struct Open {
        bool object;
        bool any = false;  // whether a member or element is written yet
    };

    // Opens the innermost container at its first entry, or separates the
    // entry from the one before, then indents the entry's line.
    void startEntry();
    // Before a value: an entry of an array, or nothing right after a key.
    void startValue();
    // Text dumped at no depth, each of its lines indented to the open depth.
    void writeIndented(const std::string& dumped);
    std::string indent() const { return std::string(2 * m_open.size(), ' '); }

    std::ostream& m_out;
    std::vector<Open> m_open;
    bool m_afterKey = false;
};

}  // namespace cli
