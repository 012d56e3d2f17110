/*
 * Serialises JSON and gives the form a byte string has after a round trip through it.
 */
#include "tessaly/driver/JsonText.h"

namespace tessaly {

std::string jsonText(const nlohmann::ordered_json& json, int indent)
{
    // The false leaves characters beyond ASCII unescaped; the default error handler would throw on
    // invalid UTF-8.
    return json.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string asJsonWrites(const std::string& bytes)
{
    return nlohmann::ordered_json::parse(jsonText(nlohmann::ordered_json(bytes))).get<std::string>();
}

} // namespace tessaly
