/*
 * Builds the text of one JsonObject: each Add call turns its value into JSON text and AddMember
 * appends it, with keys and string values passed through Quoted. Quoted walks the text by UTF-8
 * sequences, copying valid multibyte ones unchanged and escaping single bytes where JSON needs it.
 */
#include "cli/json_object.h"

#include <cstdio>

#include "cli/utf8_text.h"

namespace florwash {

namespace {

// U+REPLACEMENT CHARACTER, in UTF-8.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at);
        // A length of 0 is read as a byte that begins no valid sequence; only that one byte is
        // replaced, so scanning resumes at the next byte.
        if (length == 0) {
            quoted += kReplacement;
            ++at;
            continue;
        }
        if (length > 1) {
            quoted.append(text, at, length);
            at += length;
            continue;
        }
        const char c = text[at++];
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    quoted += escaped;
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

}  // namespace

void JsonObject::AddMember(const std::string& key, const std::string& json) {
    // The separator goes before every member but the first, so Text has no leading or trailing
    // comma.
    if (!members.empty()) {
        members += ", ";
    }
    members += Quoted(key) + ": " + json;
}

void JsonObject::AddString(const std::string& key, const std::string& value) { AddMember(key, Quoted(value)); }

void JsonObject::AddNumber(const std::string& key, std::int64_t value) { AddMember(key, std::to_string(value)); }

void JsonObject::AddBool(const std::string& key, bool value) { AddMember(key, value ? "true" : "false"); }

}  // namespace florwash
