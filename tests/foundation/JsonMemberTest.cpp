// Members read from outside JSON as the type expected: every other type is
// left out with a log line, never thrown.
#include "platform/foundation/JsonMember.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform;
using Json = nlohmann::json;

// Every kind against a member of every type (the texts "1" and "" among them,
// and numbers that are no finite number or no whole number).
TEST(JsonMemberTest, OnlyAMemberOfTheKindIsRead) {
    const struct {
        Json member;
        const char* kinds; // the kinds it reads as: Text, Number, Whole, Boolean, Object, Array
    } cases[] = {
        {"x", "T"},
        {"1", "T"},
        {"", "T"},
        {1, "NW"},
        {-7, "NW"},
        {18446744073709551615u, "NW"},
        {1.5, "N"},
        // Not from a parser (it refuses numbers past a double's range), but from code.
        {std::numeric_limits<double>::infinity(), ""},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {true, "B"},
        {false, "B"},
        {nullptr, ""},
        {Json::array(), "A"},
        {Json::array({"x"}), "A"},
        {Json::object(), "O"},
        {Json::object({{"x", 1}}), "O"},
    };
    const struct {
        JsonKind kind;
        char letter;
    } kinds[] = {{JsonKind::Text, 'T'},    {JsonKind::Number, 'N'}, {JsonKind::WholeNumber, 'W'},
                 {JsonKind::Boolean, 'B'}, {JsonKind::Object, 'O'}, {JsonKind::Array, 'A'}};
    for (const auto& c : cases) {
        const Json object = {{"m", c.member}};
        for (const auto& k : kinds) {
            SCOPED_TRACE(c.member.dump() + " as " + k.letter);
            const bool expected = std::string(c.kinds).find(k.letter) != std::string::npos;
            LogCapture log;
            const Json* member = jsonMember(object, "m", k.kind, "Test: the object's");
            EXPECT_EQ(member != nullptr, expected);
            if (member) {
                EXPECT_EQ(member, &object["m"]);
                EXPECT_TRUE(log.lines().empty());
            } else {
                EXPECT_EQ(log.lines(),
                          std::vector<std::string>{std::string("Test: the object's \"m\" is not ") +
                                                   jsonKindName(k.kind) + "; left out"});
            }
        }
        EXPECT_EQ(jsonText(object, "m", "Test").has_value(),
                  std::string(c.kinds).find('T') != std::string::npos);
        EXPECT_EQ(jsonNumber(object, "m", "Test").has_value(),
                  std::string(c.kinds).find('N') != std::string::npos);
    }
}

TEST(JsonMemberTest, AMissingMemberOrNoObjectIsNoneWithoutALogLine) {
    LogCapture log;
    for (const char* text : {"{}", R"({"n": "x"})", "[]", "null", R"("m")", "1"}) {
        SCOPED_TRACE(text);
        const Json json = Json::parse(text);
        EXPECT_EQ(jsonMember(json, "m", JsonKind::Text, "Test"), nullptr);
        EXPECT_EQ(jsonText(json, "m", "Test"), std::nullopt);
        EXPECT_EQ(jsonNumber(json, "m", "Test"), std::nullopt);
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST(JsonMemberTest, ReadsTheValues) {
    const Json object = Json::parse(R"({"t": "text", "n": 2.5, "w": 3})");
    EXPECT_EQ(jsonText(object, "t", "Test"), "text");
    EXPECT_EQ(jsonNumber(object, "n", "Test"), 2.5);
    EXPECT_EQ(jsonNumber(object, "w", "Test"), 3.0);
    // Ordered objects too.
    const auto ordered = nlohmann::ordered_json::parse(R"({"t": "text"})");
    EXPECT_EQ(jsonText(ordered, "t", "Test"), "text");
}
