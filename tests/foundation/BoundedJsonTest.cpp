// JSON from outside read with a bound on its nesting: texts up to the bound
// read as they are, deeper ones as discarded (however deep, without using
// the stack for their depth), for both kinds of JSON value the system uses.

#include "platform/foundation/BoundedJson.h"

#include <gtest/gtest.h>

#include <string>

using platform::kMaxJsonDepth;
using platform::parseBoundedJson;

namespace {

std::string nested(int depth, const std::string& open = "[", const std::string& close = "]",
                   const std::string& inside = "") {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += open;
    }
    text += inside;
    for (int i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

template <typename Json> void checkBound() {
    struct Case {
        std::string text;
        bool reads;
    };
    const Case cases[] = {
        {R"({"a": [1, {"b": null}], "c": "d"})", true},
        {nested(kMaxJsonDepth), true},
        {nested(kMaxJsonDepth, "{\"k\":", "}", "1"), true},
        {nested(kMaxJsonDepth + 1), false},
        {nested(kMaxJsonDepth + 1, "{\"k\":", "}", "1"), false},
        // The first key's value too deep, then a key that would move it.
        {R"({"x": )" + nested(100000) + R"(, "error": "e"})", false},
        {"[" + nested(500000) + ", 1]", false},
        {nested(kMaxJsonDepth + 1).substr(0, kMaxJsonDepth + 1), false}, // also unfinished
        {"not json", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        const Json parsed = parseBoundedJson<Json>(c.text);
        EXPECT_EQ(!parsed.is_discarded(), c.reads);
        if (c.reads) {
            EXPECT_EQ(parsed, Json::parse(c.text));
        }
        const Json fromBytes = parseBoundedJson<Json>(c.text.begin(), c.text.end());
        EXPECT_EQ(fromBytes.is_discarded(), parsed.is_discarded());
    }
}

} // namespace

TEST(BoundedJsonTest, TextsDeeperThanTheBoundAreRefused) {
    checkBound<nlohmann::json>();
    checkBound<nlohmann::ordered_json>();
}

TEST(BoundedJsonTest, CommentsAreReadOnlyWhenAsked) {
    const std::string text = "{\"a\": 1 // one\n}";
    EXPECT_TRUE(parseBoundedJson<nlohmann::json>(text).is_discarded());
    EXPECT_EQ(parseBoundedJson<nlohmann::json>(text, true), nlohmann::json({{"a", 1}}));
    // The bound holds with comments too.
    EXPECT_TRUE(
        parseBoundedJson<nlohmann::json>("// deep\n" + nested(kMaxJsonDepth + 1), true).is_discarded());
}
