// The report's JSON written piece by piece is the document the library
// writes whole, byte for byte.

#include "cli/json_stream.h"
#include "tests/case_name.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using cli::Json;
using cli::JsonStream;

// Writes `document` through the stream: every object and array begun and
// ended by hand when `byHand`, else those below the top given whole.
void Stream(JsonStream& stream, const Json& document, bool byHand, bool top = true)
{
    if (!document.is_structured() || (!byHand && !top)) {
        stream.value(document);
        return;
    }
    if (document.is_object()) {
        stream.beginObject();
        for (const auto& [key, member] : document.items()) {
            stream.key(key);
            Stream(stream, member, byHand, false);
        }
    } else {
        stream.beginArray();
        for (const Json& element : document)
            Stream(stream, element, byHand, false);
    }
    stream.end();
}

struct StreamCase {
    std::string name;
    Json document;
};

class JsonStreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(JsonStreamTest, WritesWhatTheLibraryWritesWhole)
{
    const Json& document = GetParam().document;
    const std::string whole = document.dump(2, ' ', false, Json::error_handler_t::replace);
    for (const bool byHand : {true, false}) {
        SCOPED_TRACE(byHand ? "every container by hand" : "members given whole");
        std::ostringstream out;
        JsonStream stream(out);
        Stream(stream, document, byHand);
        EXPECT_EQ(out.str(), whole);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, JsonStreamTest,
    testing::Values(
        StreamCase{"EmptyObject", Json::object()}, StreamCase{"EmptyArray", Json::array()},
        StreamCase{"Scalar", Json(1.5)},
        StreamCase{"EmptyContainersInside",
                   Json{{"rows", Json::array()}, {"none", Json::object()}, {"nested", {Json::array()}}}},
        StreamCase{"TablesOfTexts",
                   Json{{"observations", {{"1", "100", "100,5"}, {"2", "", "x"}}}, {"fit", Json::array()}}},
        // Texts with line ends, quotes and a byte that is not UTF-8: line
        // ends inside texts are escaped and indent nothing.
        StreamCase{"TextsThatNeedEscaping", Json{{"line\nend", "a\nb\"c\\"},
                                                 {"bad", std::string("\xff"
                                                                     "ok")},
                                                 {"ru", "Расчёт"}}},
        StreamCase{"NumbersAndNulls", Json{{"small", 1e-05},
                                           {"int", -3},
                                           {"big", 1.7976931348623157e308},
                                           {"null", nullptr},
                                           {"flag", true}}},
        StreamCase{
            "DeepNesting",
            Json{{"a", {{"b", {{"c", {1, {{"d", Json::array({Json::object(), Json::array({2})})}}}}}}}}}},
        StreamCase{"ArrayOfObjects",
                   Json::array({Json{{"year", "1"}, {"residual", 0.5}}, Json{{"year", "2"}}})}),
    CaseName());

}  // namespace
