// parseJson against RapidJSON's own Document::Parse as the reference: the same tree for every
// whole JSON text, and a clean refusal, with an offset, of broken, NUL-holding and deeply
// nested ones.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "engine/services/json_reader.h"

namespace {

class SameTreeAsRapidJson : public testing::TestWithParam<std::string> {};

TEST_P(SameTreeAsRapidJson, ForEveryWholeText) {
    rapidjson::Document reference;
    reference.Parse(GetParam().c_str());
    ASSERT_FALSE(reference.HasParseError());
    rapidjson::Document document;
    eng::JsonError error;
    ASSERT_TRUE(eng::parseJson(GetParam(), document, &error)) << error.reason;
    EXPECT_TRUE(document == reference);
    // A document that held something before holds only the new value.
    ASSERT_TRUE(eng::parseJson(GetParam(), document));
    EXPECT_TRUE(document == reference);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SameTreeAsRapidJson,
    testing::Values(
        R"([{"day":1,"prop":[{"id":3,"num":1},{"id":6,"num":2}]},{"day":2}])",
        R"({"a":{"b":{"c":[1,[2,[3,{"d":null}]]]}},"e":[],"f":{}})",
        R"([true,false,null,0,-1,2147483648,-2147483649,18446744073709551615,1.5e300,-0.0])",
        R"(["esc\"aped\\\n\u00e9\ud83c\udf49", "", "a\u0000b"])", R"(  "just a string"  )", "42"));

struct BadText {
    const char* name;
    std::string text;
    size_t offset;
    const char* reason;  // part of the reason
};

void PrintTo(const BadText& c, std::ostream* os) {
    *os << c.name;
}

class Refused : public testing::TestWithParam<BadText> {};

TEST_P(Refused, WithTheOffsetAndWhy) {
    const BadText& c = GetParam();
    rapidjson::Document document;
    document.SetObject();
    eng::JsonError error;
    EXPECT_FALSE(eng::parseJson(c.text, document, &error));
    EXPECT_TRUE(document.IsNull());
    EXPECT_EQ(error.offset, c.offset);
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Refused,
    testing::Values(BadText{"Empty", "", 0, "empty"}, BadText{"Cut", R"([{"day":1,)", 10, ""},
                    BadText{"TwoRoots", "[] []", 3, "root"},
                    BadText{"NulByte", std::string("[1]\0[2]", 7), 3, "NUL"},
                    BadText{"DeepArrays", std::string(100000, '['), 65, "deeper than 64"},
                    BadText{"DeepObjects",
                            [] {
                                std::string t;
                                for (int i = 0; i < 70; ++i) t += "{\"a\":";
                                return t;
                            }(),
                            64 * 5 + 1, "deeper than 64"}),
    [](const testing::TestParamInfo<BadText>& info) { return info.param.name; });

// Value comparison finds members by name, so a repeated key is checked by hand: both are kept,
// in file order, and a lookup finds the first (as the tables' first-match rule expects).
TEST(ParseJson, RepeatedKeysAreKeptInOrder) {
    rapidjson::Document document;
    ASSERT_TRUE(eng::parseJson(R"({"dup":1,"x":0,"dup":2})", document));
    ASSERT_EQ(document.MemberCount(), 3u);
    EXPECT_EQ(document.MemberBegin()->value.GetInt(), 1);
    EXPECT_EQ((document.MemberBegin() + 2)->value.GetInt(), 2);
    EXPECT_EQ(document["dup"].GetInt(), 1);
}

TEST(ParseJson, SixtyFourLevelsAreFine) {
    rapidjson::Document document;
    EXPECT_TRUE(eng::parseJson(std::string(64, '[') + std::string(64, ']'), document));
    EXPECT_TRUE(document.IsArray());
}

}  // namespace
